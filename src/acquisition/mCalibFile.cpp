/*
 * Writes and reads the .xcl calibration file. buildFile lays out the title line, the header fields
 * and one line per point, and both the byte form and the saved file come from it. ParseXcl reads
 * the same header back by field position, and ReadXcl adds the file reading and the messages.
 * AutoStem and FreeFileName build a name for a new file.
 */
#include "acquisition/mCalibFile.h"

#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mCalibFile {

using mGlobFunc::FormatAuto;

namespace {

mTextIO::LineWriter buildFile(const XclHeader& h, const std::vector<CalPointRec>& points, int32_t count)
{
    mTextIO::LineWriter out;
    out.Line(QString::fromLatin1(kTitle));
    out.Field(NumText::FormatDate(h.Date, QStringLiteral("dd/mm/yy")));
    out.Field(NumText::Format(int(h.Chan), QStringLiteral("00")));
    out.Text(h.ParamID);
    out.Field(h.Auto ? QStringLiteral("Auto") : QStringLiteral("Manual"));
    out.Field(QStringLiteral("Freq="));
    // The file holds a frequency, so a period of 0.01 is written as 100, and a period of 0 is
    // written as 0 rather than divided by.
    out.Field(FormatAuto(h.DTcur == 0 ? 0.0 : 1 / h.DTcur));
    out.Field(QStringLiteral("Q0="));
    out.Field(FormatAuto(h.Q0));
    out.Field(QStringLiteral("Q1="));
    out.Field(NumText::Format(h.Q1, QStringLiteral("0.000000000")));
    out.Field(QStringLiteral("R="));
    out.Field(FormatAuto(h.R2));
    out.Field(QStringLiteral("Lever="));
    out.Field(FormatAuto(h.Lever));
    out.Field(QStringLiteral("SensID="));
    out.Text(h.SensorID);
    out.EndLine();
    // A count beyond the list is cut to its size; a count of zero or less writes no points.
    const int32_t n = std::min<int32_t>(count, int32_t(points.size()));
    for (int32_t i = 0; i < n; ++i) {
        const CalPointRec& p = points[size_t(i)];
        out.Field(QString::number(i));
        out.Field(FormatAuto(p.Physical));
        out.Field(FormatAuto(p.Logical));
        out.EndLine();
    }
    return out;
}

double val(QStringView v) { return NumText::Val(v.toString()); }

} // namespace

QByteArray XclBytes(const XclHeader& h, const std::vector<CalPointRec>& points, int32_t count)
{
    return buildFile(h, points, count).Bytes();
}

bool WriteXcl(const QString& path, const XclHeader& h, const std::vector<CalPointRec>& points, int32_t count)
{
    return mTextIO::SaveTextFile(path, buildFile(h, points, count));
}

CalPointRec ParsePointLine(QStringView line)
{
    CalPointRec p;
    // Pieces are counted from 1: in "0\t1.5\t200\t", piece 2 is 1.5 (physical) and piece 3 is 200
    // (logical).
    int piece = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\t')
            continue;
        const QStringView text = line.mid(start, i - start);
        if (piece == 2)
            p.Physical = val(text);
        else if (piece == 3)
            p.Logical = val(text);
        ++piece;
        start = i + 1;
    }
    // Text after the last TAB overrides piece 3, so "0\t1.5\t200" also gives logical 200.
    if (start < line.size())
        p.Logical = val(line.mid(start));
    return p;
}

ReadResult ParseXcl(const QString& text, XclContents& c)
{
    mTextIO::LineReader in(text);
    if (in.AtEnd() || in.Next() != QLatin1String(kTitle))
        return ReadResult::NotCalibration;

    // Parsing works on a copy, and c is replaced in one step at the end.
    XclContents r = c;
    const std::vector<QStringView> f = mTextIO::SplitFields(in.Next());
    // A short header line leaves what it does not hold as it was.
    auto has = [&](size_t i) { return i < f.size(); };
    // The indices follow the write order, each value sitting after its label field: 1 is the
    // channel, 7 Q0, 9 Q1, 11 R and 15 the sensor ID.
    if (has(1))
        r.Chan = NumText::ToInt16(val(f[1]));
    if (has(7))
        r.Q0 = val(f[7]);
    if (has(9))
        r.Q1 = val(f[9]);
    if (has(11))
        r.R2 = val(f[11]);
    if (has(15))
        r.SensorID = f[15].toString();

    // The points are replaced, not appended; every line the reader still gives becomes one point.
    r.Points.clear();
    while (!in.AtEnd())
        r.Points.push_back(ParsePointLine(in.Next()));
    c = std::move(r);
    return ReadResult::Ok;
}

ReadResult ReadXcl(const QString& path, XclContents& c)
{
    QFile f(path);
    QByteArray bytes;
    // An empty path or a directory is reported like a file that cannot be opened.
    bool ok = !path.isEmpty() && !QFileInfo(path).isDir() && f.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = f.readAll();
        // A read error after a successful open is reported the same way.
        ok = f.error() == QFileDevice::NoError;
    }
    if (!ok) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path, Dialogs::Buttons::OK);
        return ReadResult::CantOpen;
    }
    const ReadResult r = ParseXcl(TextCodec::Decode(bytes), c);
    if (r == ReadResult::NotCalibration)
        Dialogs::MsgBox(path + QStringLiteral(" is not a Calibration Data File."), Dialogs::Buttons::OK);
    return r;
}

QString AutoStem(const QString& sessionFolder, const QString& sessionName, int16_t chan, const QString& sensorID)
{
    if (!mGlobFunc::IsPlainName(sensorID))
        return QString();
    return sessionFolder + sessionName + u'_' + NumText::Format(int(chan), QStringLiteral("00")) + u'_' + sensorID;
}

QString FreeFileName(const QString& stem)
{
    if (stem.isEmpty())
        return QString();
    QString name = stem + QStringLiteral(".xcl");
    // Counting starts at 1: stem.xcl, then stem_01.xcl, stem_02.xcl and so on, until a name is
    // free.
    for (int k = 1; mGlobFunc::FileExists(name); ++k)
        name = stem + u'_' + NumText::Format(k, QStringLiteral("00")) + QStringLiteral(".xcl");
    return name;
}

} // namespace mCalibFile
