#include "core/mTextIO.h"

#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "core/mVidDigit.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>

namespace mTextIO {

namespace {

QString cantOpenText(const QString& path) { return QStringLiteral("Can't open file: ") + path; }

void cantOpen(const QString& path) { Dialogs::MsgBox(cantOpenText(path), Dialogs::Buttons::OK); }

// Says a failure a quiet form put in its text, as the form that shows it would.
bool said(bool ok, const QString& failure)
{
    if (!ok)
        Dialogs::MsgBox(failure, Dialogs::Buttons::OK);
    return ok;
}

// A view as a QString without copying; valid while the viewed text lives.
QString asString(QStringView v)
{
    return QString::fromRawData(v.data(), v.size());
}

} // namespace

// ---- lines ----

LineReader::LineReader(QString text) : mText(std::move(text)) {}

LineReader LineReader::FromBytes(const QByteArray& bytes)
{
    // Stateless: a sequence cut off by the end of the bytes counts as an error too.
    return LineReader(TextCodec::Decode(bytes));
}

QStringView LineReader::Next()
{
    const qsizetype n = mText.size();
    if (mPos >= n)
        return {};
    const QChar* p = mText.constData();
    qsizetype e = mPos;
    while (e < n && p[e] != u'\r' && p[e] != u'\n')
        ++e;
    const QStringView line(p + mPos, e - mPos);
    if (e < n && p[e] == u'\r' && e + 1 < n && p[e + 1] == u'\n')
        mPos = e + 2;
    else
        mPos = e + 1;
    return line;
}

void LineWriter::Text(const QString& s)
{
    const qsizetype start = mOut.size();
    mOut += s.toUtf8();
    // Multi-byte UTF-8 sequences never hold these bytes, so bytewise replacement is safe.
    for (qsizetype i = start; i < mOut.size(); ++i) {
        const char c = mOut.at(i);
        if (c == '\t' || c == '\r' || c == '\n')
            mOut[i] = ' ';
    }
    mOut += '\t';
}

void LineWriter::Field(const QString& s)
{
    mOut += s.toUtf8();
    mOut += '\t';
}

void LineWriter::Auto(double v)
{
    if (!std::isfinite(v)) {
        Field(mGlobFunc::FormatAuto(v));
        return;
    }
    // The steps of NumText::Format: the value's 15 significant digits as decimal text,
    // then rounded halves away from zero at the last place of the pattern FormatAuto
    // chooses by magnitude ("0.000000" below 1 ... "0" from 10000 on).
    const double a = std::fabs(v);
    const int decimals = a < 1 ? 6 : a < 10 ? 5 : a < 100 ? 4 : a < 1000 ? 3 : a < 10000 ? 2 : 0;

    // Most values round the same way straight from their binary value: scaled to
    // the last kept place they lie far from a half, where the 15-digit text (off by
    // at most 5e-6 of a unit there, for values below 1e9) cannot tip the rounding.
    static constexpr double kScale[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (a < 1e9) {
        const double y = a * kScale[decimals];
        const double whole = std::floor(y);
        const double frac = y - whole;
        if (std::fabs(frac - 0.5) > 1e-4) {
            auto r = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
            char text[40];
            char* end = text + sizeof text;
            char* p = end;
            *--p = '\t';
            int written = 0;
            // Digits from the last, at least one before the point.
            do {
                if (decimals > 0 && written == decimals)
                    *--p = '.';
                *--p = char('0' + r % 10);
                r /= 10;
                ++written;
            } while (r > 0 || written <= decimals);
            if (v < 0)
                *--p = '-';
            mOut.append(p, end - p);
            return;
        }
    }

    char digits[24] = {'0'};
    int nd = 1;
    int exp10 = 0;
    if (a != 0) {
        // The shortest text that reads back as the value: when it has at most 15
        // digits, those digits padded with zeros are its 15-digit rounding too (the
        // value lies within half a unit of its last place, far less than half a unit
        // in the 15th digit). Only longer texts need the slower fixed-precision conversion.
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
        const char* e = std::find(buf, r.ptr, 'e');
        if (e - buf > 16) {
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
            e = std::find(buf, r.ptr, 'e');
        }
        nd = 0;
        for (const char* c = buf; c < e; ++c)
            if (*c != '.')
                digits[nd++] = *c;
        const char* x = e + 1;
        const bool neg = *x == '-';
        if (*x == '+' || *x == '-')
            ++x;
        std::from_chars(x, r.ptr, exp10);
        if (neg)
            exp10 = -exp10;
    }
    // Digit of the power of ten p.
    const auto at = [&](int p) -> char {
        const int k = exp10 - p;
        return k >= 0 && k < nd ? digits[k] : '0';
    };
    // Integer digits from the highest power down to the units, then the decimals.
    char out[400];
    int n = 0;
    const int top = std::max(exp10, 0);
    for (int p = top; p >= 0; --p)
        out[n++] = at(p);
    for (int j = 1; j <= decimals; ++j)
        out[n++] = at(-j);
    if (at(-decimals - 1) >= '5') {
        int k = n - 1;
        for (; k >= 0; --k) {
            if (out[k] == '9') {
                out[k] = '0';
            } else {
                ++out[k];
                break;
            }
        }
        if (k < 0) { // carried past the first digit
            std::memmove(out + 1, out, size_t(n));
            out[0] = '1';
            ++n;
        }
    }
    const int intEnd = n - decimals;
    int lead = 0;
    while (lead < intEnd - 1 && out[lead] == '0')
        ++lead;
    char text[420];
    int t = 0;
    if (v < 0)
        text[t++] = '-';
    std::memcpy(text + t, out + lead, size_t(intEnd - lead));
    t += intEnd - lead;
    if (decimals > 0) {
        text[t++] = '.';
        std::memcpy(text + t, out + intEnd, size_t(decimals));
        t += decimals;
    }
    text[t++] = '\t';
    mOut.append(text, t);
}

void LineWriter::EndLine()
{
    mOut += "\r\n";
}

void LineWriter::Line(const QString& s)
{
    mOut += s.toUtf8();
    mOut += "\r\n";
}

bool OpenTextFile(const QString& path, LineReader& lines)
{
    QFile f(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
        cantOpen(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        cantOpen(path);
        return false;
    }
    lines = LineReader::FromBytes(bytes);
    return true;
}

bool SaveTextFile(const QString& path, const LineWriter& out, QString& failure)
{
    if (mGlobFunc::WriteAtomic(path, out.Bytes()))
        return true;
    failure = cantOpenText(path);
    return false;
}

bool SaveTextFile(const QString& path, const LineWriter& out)
{
    QString failure;
    return said(SaveTextFile(path, out, failure), failure);
}

// ---- fields ----

QStringView FirstField(QStringView line)
{
    const qsizetype t = line.indexOf(u'\t');
    return t < 0 ? line : line.left(t);
}

bool IsEndLine(QStringView line)
{
    return FirstField(line) == u"End";
}

std::vector<QStringView> SplitFields(QStringView line)
{
    std::vector<QStringView> f;
    qsizetype start = 0;
    for (;;) {
        const qsizetype t = line.indexOf(u'\t', start);
        if (t < 0) {
            f.push_back(line.mid(start));
            return f;
        }
        f.push_back(line.mid(start, t - start));
        start = t + 1;
    }
}

double FieldVal(QStringView f)
{
    return NumText::Val(asString(f));
}

bool TakeInt16(QStringView f, int16_t& v)
{
    const double r = NumText::RoundHalfEven(FieldVal(f));
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        return false;
    v = NumText::ToInt16(r);
    return true;
}

bool TakeInt32(QStringView f, int32_t& v)
{
    const double r = NumText::RoundHalfEven(FieldVal(f));
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return false;
    v = NumText::ToInt32(r);
    return true;
}

bool TakeSingle(QStringView f, float& v)
{
    const double d = FieldVal(f);
    if (std::fabs(d) > double(FLT_MAX))
        return false;
    v = float(d);
    return true;
}

void TakeDouble(QStringView f, double& v)
{
    v = FieldVal(f);
}

bool TakeDate(QStringView f, QDate& v)
{
    const auto d = NumText::ParseDate(asString(f));
    if (!d)
        return false;
    v = *d;
    return true;
}

// ---- the file ----

bool ReadSessionFile(const QString& path, SessionRec& rec, const QString& mode, QStringList* sections)
{
    LineReader in;
    if (!OpenTextFile(path, in))
        return false;
    const bool current = &rec == &gSess;
    if (current)
        gSessionFile = path;
    gFileTitle = mGlobFunc::GetFileName(path);
    rec.Main.SysMode = 0;
    rec.Desc.assign(1, SampleRec{});
    rec.DataCols.assign(1, ColumnRec{});

    while (!in.AtEnd()) {
        const QStringView name = FirstField(in.Next());
        if (name == u"Main") {
            ReadMainSection(in, rec);
        } else if (name == u"Sess") {
            ReadSessSection(in, rec);
        } else if (name == u"Crew") {
            ReadCrewSection(in, rec.Crew);
        } else if (name == u"Calibr") {
            ReadCalibrSection(in, rec);
            // The reference tables belong to the current session only.
            if (current && gOnChannelTableRead)
                gOnChannelTableRead();
        } else if (name == u"Boat") {
            ReadBoatSection(in, rec);
        } else if (name == u"View1") {
            ReadViewSection(in, rec, 1);
        } else if (name == u"View3") {
            ReadViewSection(in, rec, 3);
        } else if (name == u"View4") {
            ReadViewSection(in, rec, 4);
        } else if (name == u"Desc") {
            ReadDescSection(in, rec, mode);
        } else if (name == u"Data" || name == u"Calc") {
            ReadDataSection(in, rec.DataCols, mode, rec);
        } else if (name == u"STD") {
            ReadDataSection(in, rec.StdCols, mode, rec);
        } else if (name == u"Models") {
            ReadDataSection(in, rec.ModelCols, mode, rec);
        } else if (name == u"VidDots") {
            mVidDigit::ReadVidDotsSection(in, rec.VidDots);
        } else if (name == u"VidSegs") {
            mVidDigit::ReadVidSegsSection(in, rec.VidSegs);
        } else if (name == u"VideoID") {
            mVidDigit::ReadVideoIDSection(in, rec.VidDigit.VideoID);
        } else if (name == u"VidCoords") {
            mVidDigit::ReadVidTrackSection(in, rec.VidDigit.VidCoords);
        } else if (name == u"VidAngles") {
            mVidDigit::ReadVidTrackSection(in, rec.VidDigit.VidAngles);
        } else {
            // Anything else ("End" of the one-line sections, "EOF", rows of unknown sections) is passed over.
            continue;
        }
        if (sections)
            sections->append(name.toString());
    }
    // A "Desc" section after the curves may have changed a sample's count: each curve
    // holds as many values as its descriptor says, as the writer writes it.
    for (auto* table : {&rec.DataCols, &rec.StdCols, &rec.ModelCols})
        for (size_t r = 1; r < table->size(); ++r) {
            ColumnRec& c = (*table)[r];
            const int16_t n = FindDescPoints(rec, c.SampleID);
            if (n > 0)
                c.Values.resize(size_t(n) + 1, 0.0);
        }
    return true;
}

namespace {

enum class SessionFileKind { Unreadable, Other, Session };

SessionFileKind sessionFileKind(const QString& path)
{
    // The names ReadSessionFile takes a section by.
    static const QStringView kSections[] = {u"Main",  u"Sess",   u"Crew",    u"Calibr",    u"Boat",     u"View1",
                                            u"View3", u"View4",  u"Desc",    u"Data",      u"Calc",     u"STD",
                                            u"Models", u"VidDots", u"VidSegs", u"VideoID", u"VidCoords", u"VidAngles"};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return SessionFileKind::Unreadable;
    LineReader in = LineReader::FromBytes(f.readAll());
    while (!in.AtEnd()) {
        const QStringView name = FirstField(in.Next());
        for (QStringView s : kSections)
            if (name == s)
                return SessionFileKind::Session;
    }
    return SessionFileKind::Other;
}

} // namespace

bool IsSessionFile(const QString& path)
{
    return sessionFileKind(path) == SessionFileKind::Session;
}

bool CheckSessionFile(const QString& path)
{
    switch (sessionFileKind(path)) {
    case SessionFileKind::Session: return true;
    case SessionFileKind::Unreadable: cantOpen(path); return false;
    case SessionFileKind::Other: break;
    }
    Dialogs::MsgBox(QStringLiteral("\"") + path +
                        QStringLiteral("\" is not a session data file: it holds none of the sections of one.\n\n"
                                       "The file was left as it is and was not opened."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

bool WriteSessionFile(const QString& path, const SessionRec& rec, const QString& mode)
{
    QString failure;
    return said(WriteSessionFile(path, rec, mode, failure), failure);
}

bool WriteSessionFile(const QString& path, const SessionRec& rec, const QString& mode, QString& failure)
{
    LineWriter out;
    // Curve rows dominate: some ten characters a value.
    qsizetype values = 0;
    for (const auto* t : {&rec.DataCols, &rec.StdCols, &rec.ModelCols})
        for (const ColumnRec& c : *t)
            values += qsizetype(c.Values.size());
    out.Reserve(values * 10 + 64 * 1024);

    const bool samples = mode != u"Non";
    WriteMainSection(out, rec);
    WriteSessSection(out, rec);
    WriteCrewSection(out, rec.Crew);
    WriteCalibrSection(out, rec);
    WriteViewSection(out, rec, 1);
    WriteViewSection(out, rec, 3);
    WriteViewSection(out, rec, 4);
    WriteBoatSection(out, rec);
    if (samples) {
        WriteDescSection(out, rec);
        WriteDataSection(out, rec.DataCols, QStringLiteral("Data"), rec);
        if (gExpSTD != 0)
            WriteDataSection(out, rec.StdCols, QStringLiteral("STD"), rec);
    }
    WriteDataSection(out, rec.ModelCols, QStringLiteral("Models"), rec);
    mVidDigit::WriteVidDotsSection(out, rec.VidDots);
    mVidDigit::WriteVidSegsSection(out, rec.VidSegs);
    mVidDigit::WriteVideoIDSection(out, rec.VidDigit.VideoID);
    mVidDigit::WriteVidTrackSection(out, QStringLiteral("VidCoords"), rec.VidDigit.VidCoords);
    mVidDigit::WriteVidTrackSection(out, QStringLiteral("VidAngles"), rec.VidDigit.VidAngles);
    out.Line(QStringLiteral("EOF"));
    if (!SaveTextFile(path, out, failure))
        return false;
    if (&rec == &gSess)
        gSessionFile = path;
    return true;
}

// ---- "Main" ----

void ReadMainSection(LineReader& in, SessionRec& rec)
{
    if (in.AtEnd())
        return;
    const std::vector<QStringView> f = SplitFields(in.Next());
    MainRec& m = rec.Main;
    // Only fields that a TAB ends are taken; a number out of its field's range ends the section.
    const size_t stored = f.size() - 1;
    for (size_t k = 1; k <= stored && k <= 10; ++k) {
        const QStringView s = f[k - 1];
        bool ok = true;
        switch (k) {
        case 1: ok = TakeInt16(s, m.SysMode); break;
        case 2: ok = TakeInt16(s, m.ChanCount); break;
        case 3: ok = TakeInt16(s, m.SampleCount); break;
        case 4: ok = TakeInt16(s, m.Slaves); break;
        case 5: TakeDouble(s, m.SamplePeriod); break;
        case 6: ok = TakeInt16(s, m.KeyMode); break;
        case 7: m.KeyChanID = s.toString(); break;
        case 8: ok = TakeSingle(s, m.Threshold); break;
        case 9: ok = TakeInt16(s, m.SlaveChans); break;
        case 10: m.Wireless = FieldVal(s) != 0; break;
        }
        if (!ok)
            return;
    }
    // The key-mode rule concerns the current session only.
    if (&rec == &gSess)
        gKeyMode = (m.KeyMode >= 0 && m.KeyMode <= 3) ? m.KeyMode
                                                       : Settings::GetInt(QStringLiteral("General"),
                                                                          QStringLiteral("gKeyMode"), 0);
}

void WriteMainSection(LineWriter& out, const SessionRec& rec)
{
    const MainRec& m = rec.Main;
    if (m.SysMode == 0)
        return;
    out.Line(QStringLiteral("Main"));
    out.Field(NumText::Format(m.SysMode, QStringLiteral("00")));
    out.Field(NumText::Format(m.ChanCount, QStringLiteral("00")));
    out.Field(NumText::Format(m.SampleCount, QStringLiteral("00")));
    out.Field(NumText::Format(m.Slaves, QStringLiteral("0")));
    out.Field(NumText::Format(m.SamplePeriod, QStringLiteral("0.00000000")));
    out.Field(NumText::Format(m.KeyMode, QStringLiteral("0")));
    out.Text(m.KeyChanID);
    out.Field(NumText::Format(m.Threshold, QStringLiteral("0.0000")));
    out.Field(NumText::Format(m.SlaveChans, QStringLiteral("0")));
    out.Field(NumText::BoolFileText(m.Wireless));
    out.EndLine();
    out.Line(QStringLiteral("End"));
}

// ---- "Sess" ----

void ReadSessSection(LineReader& in, SessionRec& rec)
{
    if (in.AtEnd())
        return;
    const std::vector<QStringView> f = SplitFields(in.Next());
    SessInfoRec& s = rec.Sess;
    const bool old = rec.Main.SysMode <= 1;
    // The oar values belong to the current session, whose old-layout writer puts them
    // back: another record's line sets up only that record's boat rows.
    float inboard = gSessInboard, oarLength = gSessOarLength, bladeLength = gSessBladeLength;
    // A number out of range leaves its field as it was; the rest of the line is read.
    const size_t stored = f.size() - 1;
    for (size_t k = 1; k <= stored; ++k) {
        const QStringView v = f[k - 1];
        switch (k) {
        case 1: s.SessName = v.toString(); break;
        case 2: TakeDate(v, s.SessDate); break;
        case 3: s.Place = v.toString(); break;
        case 4: s.Coach = v.toString(); break;
        case 5: s.Gender = v.toString(); break;
        case 6: s.BoatType = v.toString(); break;
        case 7: s.Category = v.toString(); break;
        case 8: s.AgeGroup = v.toString(); break;
        default:
            if (old && k <= 11) {
                switch (k) {
                case 9: TakeSingle(v, inboard); break;
                case 10: TakeSingle(v, oarLength); break;
                case 11: TakeSingle(v, bladeLength); break;
                }
            } else {
                // The old layout carries the session's own fields behind its oar values.
                switch (old ? k - 3 : k) {
                case 9: s.SessNum = v.toString(); break;
                case 10: TakeSingle(v, s.AirTemp); break;
                case 11: TakeSingle(v, s.WaterTemp); break;
                case 12: TakeSingle(v, s.TestDistance); break;
                case 13: s.BoatMake = v.toString(); break;
                case 14: TakeSingle(v, s.BoatMass); break;
                case 15: TakeSingle(v, s.BoatHeight); break;
                case 16: TakeSingle(v, s.BoatLength); break;
                case 17: TakeSingle(v, s.Spare1); break;
                case 18: TakeSingle(v, s.Spare2); break;
                case 19: s.Comment = v.toString(); break;
                }
            }
            break;
        }
    }
    if (&rec == &gSess) {
        gSessInboard = inboard;
        gSessOarLength = oarLength;
        gSessBladeLength = bladeLength;
    }
    // An old-layout file keeps the oar set-up on the "Sess" line: one boat row per rower
    // takes it. The crew and boat sections that follow replace these rows.
    if (rec.Main.SysMode == 0) {
        const int n = std::max<int>(gCrewN, 0);
        rec.Crew.assign(size_t(n) + 1, CrewRec{});
        rec.Boat.assign(size_t(n) + 1, BoatRec{});
        for (int r = 1; r <= n; ++r) {
            rec.Boat[size_t(r)].OarInboard = inboard;
            rec.Boat[size_t(r)].OarLength = oarLength;
            rec.Boat[size_t(r)].BladeLength = bladeLength;
        }
    }
}

void WriteSessSection(LineWriter& out, const SessionRec& rec)
{
    const SessInfoRec& s = rec.Sess;
    const int16_t mode = rec.Main.SysMode;
    out.Line(QStringLiteral("Sess"));
    out.Text(s.SessName);
    out.Field(u' ' + NumText::FormatDate(s.SessDate, QStringLiteral("dd/mm/yy")));
    out.Text(s.Place);
    out.Text(s.Coach);
    out.Text(s.Gender);
    out.Text(s.BoatType);
    out.Text(s.Category);
    out.Text(s.AgeGroup);
    // A session of no system mode yet (one made before its unit's mode was chosen) is
    // written in the old layout, whose line ends with the three oar values: the fields
    // the session dialog took follow them, so they survive a restart. Readers of the
    // old layout pass over them, and a line that holds none of them stays as it was.
    const bool info = !s.SessNum.isEmpty() || s.AirTemp != 0 || s.WaterTemp != 0 || s.TestDistance != 0
                      || !s.BoatMake.isEmpty() || s.BoatMass != 0 || s.BoatHeight != 0 || s.BoatLength != 0
                      || s.Spare1 != 0 || s.Spare2 != 0 || !s.Comment.isEmpty();
    if (mode >= 0 && mode < 2) {
        out.Field(NumText::Format(gSessInboard, QStringLiteral("0.00")));
        out.Field(NumText::Format(gSessOarLength, QStringLiteral("0.00")));
        out.Field(NumText::Format(gSessBladeLength, QStringLiteral("0.00")));
    }
    if (mode >= 2 || (mode >= 0 && info)) {
        out.Text(s.SessNum);
        out.Field(NumText::Format(s.AirTemp, QStringLiteral("0.0")));
        out.Field(NumText::Format(s.WaterTemp, QStringLiteral("0.0")));
        out.Field(NumText::Format(s.TestDistance, QStringLiteral("0.000")));
        out.Text(s.BoatMake);
        out.Field(NumText::Format(s.BoatMass, QStringLiteral("0.000")));
        out.Field(NumText::Format(s.BoatHeight, QStringLiteral("000")));
        out.Field(NumText::Format(s.BoatLength, QStringLiteral("0.00")));
        out.Field(NumText::Format(s.Spare1, QStringLiteral("0")));
        out.Field(NumText::Format(s.Spare2, QStringLiteral("0")));
        out.Text(s.Comment);
    }
    out.EndLine();
    out.Line(QStringLiteral("End"));
}

// ---- descriptor look-up ----

int16_t FindDescPoints(const SessionRec& rec, const QString& sampleID)
{
    for (const SampleRec& d : rec.Desc)
        if (d.SampleID == sampleID)
            return d.DataCount;
    return -1;
}

int16_t FindDescPoints(const QString& sampleID)
{
    return FindDescPoints(gSess, sampleID);
}

} // namespace mTextIO
