#include "core/mVidDigit.h"

#include "core/mTextIO_fields.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <limits>

namespace mVidDigit {

using namespace mTextIO;
using namespace mTextIO::fields;

namespace {

const std::vector<Col<VidDotRec>>& dotCols()
{
    static const std::vector<Col<VidDotRec>> c = {
        Txt(&VidDotRec::PointID),
        Txt(&VidDotRec::PointName),
        Num(&VidDotRec::IsAngle, u"0"),
    };
    return c;
}

const std::vector<Col<VidSegRec>>& segCols()
{
    static const std::vector<Col<VidSegRec>> c = {
        Txt(&VidSegRec::SegmentID),     Txt(&VidSegRec::SegmentName),    Txt(&VidSegRec::StartPointID),
        Txt(&VidSegRec::EndPointID),    Num(&VidSegRec::StartPointN, u"0"), Num(&VidSegRec::EndPointN, u"0"),
        Num(&VidSegRec::X1, u"0.0"),    Num(&VidSegRec::Y1, u"0.0"),     Num(&VidSegRec::X2, u"0.0"),
        Num(&VidSegRec::Y2, u"0.0"),
    };
    return c;
}

const std::vector<Col<VideoIDRec>>& videoIDCols()
{
    static const std::vector<Col<VideoIDRec>> c = {
        Txt(&VideoIDRec::SampleID),          Txt(&VideoIDRec::VideoFN),
        Num(&VideoIDRec::Reserved1, u"0"),   Num(&VideoIDRec::Saved, u"0"),
        Num(&VideoIDRec::FrameCount, u"0"),  Num(&VideoIDRec::Duration, u"0.00"),
        Num(&VideoIDRec::PointsUBound, u"0"), Num(&VideoIDRec::Reserved2, u"0"),
        Num(&VideoIDRec::Reserved3, u"0"),
    };
    return c;
}

// True when the whole field, blanks around it aside, is one number: sign, digits with
// at most one point, an optional exponent. An empty field is no number.
bool isNumber(QStringView f)
{
    f = f.trimmed();
    qsizetype i = 0;
    const qsizetype n = f.size();
    const auto digitsAt = [&] {
        const qsizetype from = i;
        while (i < n && f[i] >= u'0' && f[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (f[i] == u'+' || f[i] == u'-'))
        ++i;
    qsizetype digits = digitsAt();
    if (i < n && f[i] == u'.') {
        ++i;
        digits += digitsAt();
    }
    if (digits == 0)
        return false;
    if (i < n && (f[i] == u'e' || f[i] == u'E')) {
        ++i;
        if (i < n && (f[i] == u'+' || f[i] == u'-'))
            ++i;
        if (digitsAt() == 0)
            return false;
    }
    return i == n;
}

// Rows of a points or segments section: lines with fewer than `minFields` fields are
// passed over, the others become rows 0, 1, ... of the table, each keeping what it
// held in the fields the line does not reach. A number field that is not a number
// (an empty one too) leaves its value as well. False when no row was taken.
template <class R>
bool readTableRows(LineReader& in, std::vector<R>& table, const std::vector<Col<R>>& cols, size_t minFields)
{
    if (in.AtEnd())
        return false;
    QStringView line = in.Next();
    size_t k = 0;
    while (!IsEndLine(line) && !in.AtEnd()) {
        const std::vector<QStringView> f = SplitFields(line);
        if (f.size() >= minFields) {
            table.resize(k + 1);
            for (size_t j = 0; j < f.size() && j < cols.size(); ++j)
                if (cols[j].fmt == Fmt::Text || isNumber(f[j]))
                    ReadCol(cols[j], table[k], f[j]);
            ++k;
        }
        line = in.Next();
    }
    return k > 0;
}

template <class R>
void writeTableRows(LineWriter& out, const std::vector<R>& table, const std::vector<Col<R>>& cols)
{
    for (const R& row : table) {
        for (const Col<R>& c : cols)
            WriteCol(c, row, out);
        out.EndLine();
    }
}

} // namespace

void ReadVidDotsSection(LineReader& in, std::vector<VidDotRec>& dots)
{
    readTableRows(in, dots, dotCols(), 2);
    if (&dots == &gVidDots && !dots.empty())
        gVidDotsN = int16_t(UBound(dots));
}

void ReadVidSegsSection(LineReader& in, std::vector<VidSegRec>& segs)
{
    readTableRows(in, segs, segCols(), 6);
    if (&segs == &gVidSegs && !segs.empty())
        gVidSegsN = int16_t(UBound(segs));
}

void ReadVideoIDSection(LineReader& in, std::vector<VideoIDRec>& videoID)
{
    if (in.AtEnd())
        return;
    QStringView line = in.Next();
    size_t k = 0;
    // Only the bare line "End" closes the section: a row whose sample ID is "End"
    // still carries its TABs and must not end the table before the rows after it.
    while (line != u"End" && !in.AtEnd()) {
        const std::vector<QStringView> f = SplitFields(line);
        // Only fields that a TAB ends are taken; a line without one still counts as a row.
        const size_t ended = f.size() - 1;
        if (ended >= 1) {
            videoID.resize(k + 1);
            for (size_t j = 0; j < ended && j < videoIDCols().size(); ++j)
                ReadCol(videoIDCols()[j], videoID[k], f[j]);
        }
        ++k;
        line = in.Next();
    }
}

void ReadVidTrackSection(LineReader& in, std::vector<VidTrackRec>& tracks)
{
    if (in.AtEnd())
        return;
    size_t cur = tracks.size();
    QStringView line = in.Next();
    while (!IsEndLine(line) && !in.AtEnd()) {
        const std::vector<QStringView> f = SplitFields(line);
        if (tracks.size() <= cur)
            tracks.resize(cur + 1);
        VidTrackRec& t = tracks[cur];
        t.SampleID = f[0].toString();
        if (f.size() > 1)
            t.PointID = f[1].toString();
        const QStringView axis = f.size() > 7 ? f[7] : QStringView();
        const bool values = axis == u"X" || axis == u"Y";
        // A frame count beyond anything the line could hold would claim unbounded memory,
        // and every later save would write that many frames: a line of values is taken as
        // the values it holds, any other line leaves the count as it was.
        int32_t count = t.FrameCount;
        if (f.size() > 2)
            TakeInt32(f[2], count);
        if (qsizetype(count) >= line.size())
            count = values ? int32_t(f.size() > 8 ? f.size() - 9 : 0) : t.FrameCount;
        t.FrameCount = count;
        if (f.size() > 3)
            TakeInt32(f[3], t.LastFrame);
        const auto value = [&](int32_t k, float& v) {
            if (size_t(k) + 8 < f.size())
                TakeSingle(f[size_t(k) + 8], v);
        };
        if (axis == u"X") {
            if (t.FrameCount >= 0) {
                t.Points.assign(size_t(t.FrameCount) + 1, VidPoint{});
                for (int32_t k = 0; k <= t.FrameCount; ++k)
                    value(k, t.Points[size_t(k)].X);
            }
        } else if (axis == u"Y") {
            for (int32_t k = 0; k <= t.FrameCount && size_t(k) < t.Points.size(); ++k)
                value(k, t.Points[size_t(k)].Y);
            ++cur;
        }
        line = in.Next();
    }
}

void WriteVidDotsSection(LineWriter& out, const std::vector<VidDotRec>& dots)
{
    if (dots.empty())
        return;
    out.Line(QStringLiteral("VidDots"));
    writeTableRows(out, dots, dotCols());
    out.Line(QStringLiteral("End"));
}

void WriteVidSegsSection(LineWriter& out, const std::vector<VidSegRec>& segs)
{
    if (segs.empty())
        return;
    out.Line(QStringLiteral("VidSegs"));
    writeTableRows(out, segs, segCols());
    out.Line(QStringLiteral("End"));
}

void WriteVideoIDSection(LineWriter& out, const std::vector<VideoIDRec>& videoID)
{
    out.Line(QStringLiteral("VideoID"));
    writeTableRows(out, videoID, videoIDCols());
    out.Line(QStringLiteral("End"));
}

void WriteVidTrackSection(LineWriter& out, const QString& name, const std::vector<VidTrackRec>& tracks)
{
    if (tracks.empty())
        return;
    out.Line(name);
    for (const VidTrackRec& t : tracks)
        for (const bool x : {true, false}) {
            out.Text(t.SampleID);
            out.Text(t.PointID);
            out.Field(QString::number(t.FrameCount));
            out.Field(QString::number(t.LastFrame));
            for (int i = 0; i < 3; ++i)
                out.Field(QStringLiteral("0"));
            out.Field(x ? QStringLiteral("X") : QStringLiteral("Y"));
            // Frames the track does not hold (a count read without its values) are 0.
            for (int32_t k = 0; k <= t.FrameCount; ++k) {
                const float v = size_t(k) < t.Points.size() ? (x ? t.Points[size_t(k)].X : t.Points[size_t(k)].Y) : 0.0f;
                out.Field(NumText::ShortText(v));
            }
            out.EndLine();
        }
    out.Line(QStringLiteral("End"));
}

void LinkSegsToDots()
{
    if (!gVidDots.empty())
        gVidDotsN = int16_t(UBound(gVidDots));
    if (!gVidSegs.empty())
        gVidSegsN = int16_t(UBound(gVidSegs));
    for (VidSegRec& s : gVidSegs)
        for (size_t d = 0; d < gVidDots.size(); ++d) {
            if (gVidDots[d].PointID == s.StartPointID)
                s.StartPointN = int32_t(d);
            if (gVidDots[d].PointID == s.EndPointID)
                s.EndPointN = int32_t(d);
        }
    // The lists are built afresh, so linking again does not list a segment twice.
    for (VidDotRec& p : gVidDots) {
        p.StartSegs.clear();
        p.EndSegs.clear();
        p.StartCount = 0;
        p.EndCount = 0;
        for (size_t s = 0; s < gVidSegs.size(); ++s) {
            if (gVidSegs[s].StartPointID == p.PointID) {
                p.StartSegs.push_back(int16_t(s));
                ++p.StartCount;
            }
            if (gVidSegs[s].EndPointID == p.PointID) {
                p.EndSegs.push_back(int16_t(s));
                ++p.EndCount;
            }
        }
    }
}

int16_t AskVideoStrokeCount(int32_t proposed)
{
    const QString answer = Dialogs::InputBox(QStringLiteral("Number of strokes in the video file"),
                                             QStringLiteral("Input"), QString::number(proposed));
    if (answer.isEmpty())
        return 0;
    const double r = NumText::RoundHalfEven(NumText::Val(answer));
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        return 0;
    return int16_t(r);
}

} // namespace mVidDigit
