#include "acquisition/mRefTable.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mReg1.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mRefTable {

namespace {

constexpr int kLastIndex = 255;
constexpr int kFitPoints = 7;

// Index of a table's last point, kept inside the fixed arrays whatever N holds.
int lastIndex(const RefTableRec& t) { return std::clamp<int>(t.N, 0, kLastIndex); }

// What the path would read, for messages only: the name itself may not be usable.
QString shownPath(const QString& sensorID) { return gSessionFolder + sensorID + QStringLiteral(".ref"); }

// The table of a channel's sensor into `table`; 0 when it could not be read. An ID
// that is no plain file name is not used as a path: its table is missing.
int16_t readSensorTable(const QString& sensorID, RefTableRec& table)
{
    const QString path = RefTablePath(sensorID);
    if (path.isEmpty()) {
        Dialogs::MsgBox(QStringLiteral("Can't open reference table: ") + shownPath(sensorID), Dialogs::Buttons::OK);
        return 0;
    }
    return ReadRefTable(path, table);
}

// Lines of a text file, read one after another. Past the end the last line
// read stays current, so the remaining reads see it again.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes)
    {
        // Lines end with CR LF, LF or CR alone.
        QString text = TextCodec::Decode(bytes);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        mLines = text.split(u'\n');
        // A final line end closes the last line; it does not open another.
        if (!mLines.isEmpty() && mLines.last().isEmpty())
            mLines.removeLast();
    }

    const QString& Next()
    {
        if (mNext < mLines.size())
            mLine = mLines[mNext++];
        return mLine;
    }

private:
    QStringList mLines;
    qsizetype mNext = 0;
    QString mLine;
};

// TAB-separated fields; an empty line has none.
QStringList fieldsOf(const QString& line)
{
    return line.isEmpty() ? QStringList() : line.split(u'\t');
}

// Sets v from field k (1-based) when the line has it.
void takeNumber(const QStringList& f, qsizetype k, double& v)
{
    if (f.size() >= k)
        v = NumText::Val(f[k - 1]);
}

// Cubic c1 + c2*t + c3*t^2 + c4*t^3 through seven points of the table, lowest
// index `first`; `byX` fits Y on X, otherwise X on Y. False when the fit fails.
bool fitCubic(const RefTableRec& t, int first, bool byX, std::vector<double>& coef)
{
    std::vector<double> abscissa(kFitPoints + 1, 0.0), ordinate(kFitPoints + 1, 0.0);
    for (int k = 1; k <= kFitPoints; ++k) {
        const auto i = std::size_t(first + k - 1);
        abscissa[std::size_t(k)] = byX ? t.X[i] : t.Y[i];
        ordinate[std::size_t(k)] = byX ? t.Y[i] : t.X[i];
    }
    coef.assign(5, 0.0);
    int16_t order = 3;
    double se = 0;
    return mReg1::FitOrthoPoly(kFitPoints, abscissa, ordinate, order, se, coef);
}

double cubicAt(const std::vector<double>& c, double t) { return c[1] + c[2] * t + c[3] * t * t + c[4] * t * t * t; }

} // namespace

QString RefTablePath(const QString& sensorID)
{
    if (!mGlobFunc::IsPlainName(sensorID))
        return QString();
    return gSessionFolder + sensorID + QStringLiteral(".ref");
}

void LoadRefTables()
{
    gRefTableCnt = 0;
    gRefTable.assign(1, RefTableRec{});

    for (std::size_t r = 1; r < gSess.Calibr.size(); ++r) {
        ChannelRec& ch = gSess.Calibr[r];
        if (ch.ProcMode != 4)
            continue;
        ++gRefTableCnt;
        gRefTable.emplace_back();
        const int16_t got = readSensorTable(ch.SensorID, gRefTable.back());
        // The row always gets its own slot, empty when the file could not be
        // read, so it never goes on pointing at another sensor's table.
        ch.Threshold = gRefTableCnt;
        if (got > 0)
            ch.RefTabFN = ch.SensorID;
    }
}

int16_t ReadRefTable(const QString& path, RefTableRec& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::MsgBox(QStringLiteral("Can't open reference table: ") + path, Dialogs::Buttons::OK);
        return 0;
    }
    LineReader lines(file.readAll());
    file.close();

    lines.Next(); // title line
    const int16_t result = gRefTableCnt;

    const QStringList head = fieldsOf(lines.Next());
    if (!head.isEmpty())
        table.N = int16_t(std::clamp<int>(NumText::ValInt16(head[0]), 0, kLastIndex));
    if (head.size() >= 2)
        table.Name = head[1];

    lines.Next(); // column titles

    for (int i = 0; i <= table.N; ++i) {
        const QStringList f = fieldsOf(lines.Next());
        if (i > kLastIndex)
            continue;
        const auto k = std::size_t(i);
        takeNumber(f, 2, table.Cnt[k]);
        takeNumber(f, 3, table.X[k]);
        takeNumber(f, 4, table.Y[k]);
    }
    table.Loaded = true;
    return result;
}

bool WriteRefTable(const QString& path, const RefTableRec& table)
{
    const QString tab = QStringLiteral("\t");
    const QString eol = QStringLiteral("\r\n");
    const int n = lastIndex(table);

    QString text;
    text.reserve(40 * (n + 4));
    text += QStringLiteral("Reference Table") + eol;
    // A TAB or line end inside the name would shift the fields of its line.
    QString name = table.Name;
    for (QChar& c : name)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    text += NumText::Format(short(n), QStringLiteral("00")) + tab + name + tab + eol;
    text += QStringLiteral("N\tCnt\tX\tY") + eol;
    for (int i = 0; i <= n; ++i) {
        const auto k = std::size_t(i);
        text += QString::number(i) + tab + NumText::Format(table.Cnt[k], QStringLiteral("0")) + tab
                + NumText::Format(table.X[k], QStringLiteral("0.000")) + tab
                + NumText::Format(table.Y[k], QStringLiteral("0.000000")) + eol;
    }

    // Written beside the old file and renamed over it, so a failure leaves the old table whole.
    const bool ok = mGlobFunc::WriteAtomic(path, text.toUtf8());
    if (!ok)
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path, Dialogs::Buttons::OK);
    return ok;
}

void SaveRefTables()
{
    for (std::size_t i = 1; i < gRefTable.size(); ++i) {
        const RefTableRec& t = gRefTable[i];
        if (!t.Loaded)
            continue;
        // The name comes from the table's own file: it must not lead out of the session folder.
        const QString path = RefTablePath(t.Name);
        if (path.isEmpty()) {
            Dialogs::MsgBox(QStringLiteral("Can't open file: ") + shownPath(t.Name), Dialogs::Buttons::OK);
            continue;
        }
        WriteRefTable(path, t);
    }
}

double RefTableValue(int16_t slot, double x)
{
    if (slot < 0 || std::size_t(slot) >= gRefTable.size())
        return 0;
    const RefTableRec& t = gRefTable[std::size_t(slot)];
    const int n = lastIndex(t);
    const auto last = std::size_t(n);

    const bool hiFromFirst = t.X[0] >= t.X[last];
    const double lo = hiFromFirst ? t.X[last] : t.X[0];
    const double hi = hiFromFirst ? t.X[0] : t.X[last];
    if (x < lo || x > hi)
        return RefTableExtrapolate(t, x);

    for (std::size_t i = 1; i <= last; ++i) {
        const double x0 = t.X[i - 1], x1 = t.X[i];
        if ((x0 <= x && x < x1) || (x1 <= x && x < x0))
            return t.Y[i - 1] + (x - x0) / (x1 - x0) * (t.Y[i] - t.Y[i - 1]);
    }
    return hiFromFirst ? t.Y[0] : t.Y[last];
}

double RefTableExtrapolate(const RefTableRec& table, double x)
{
    const int n = lastIndex(table);
    const double a = table.X[0];
    const double b = table.X[std::size_t(n)];

    int first = -1;
    if ((a < b && x > b) || (a > b && x < b))
        first = n - (kFitPoints - 1);
    else if ((a < b && x < a) || (a > b && x > a))
        first = 0;
    // Seven points are needed on either side; shorter tables have no fit.
    if (first < 0 || n < kFitPoints - 1)
        return 0;

    std::vector<double> c;
    if (!fitCubic(table, first, true, c))
        return 0;
    const double v = cubicAt(c, x);
    return std::isfinite(v) ? v : 0;
}

void ReZeroRefChannel(int16_t row)
{
    if (row < 1 || std::size_t(row) >= gSess.Calibr.size())
        return;
    ChannelRec& ch = gSess.Calibr[std::size_t(row)];
    const int16_t slot = NumText::ToInt16(ch.Threshold);
    // Slot 0 stays empty for every channel; a slot the last load did not hand out has no table to shift.
    if (slot < 1 || std::size_t(slot) >= gRefTable.size())
        return;

    // Always from the file, so repeated re-zeroing does not pile up shifts.
    if (readSensorTable(ch.SensorID, gRefTable[std::size_t(slot)]) == 0)
        return;
    const double h = RefTableValue(slot, ch.Log0);

    RefTableRec& t = gRefTable[std::size_t(slot)];
    const auto last = std::size_t(lastIndex(t));
    switch (ch.Side) {
    case 1:
    case 3:
        ch.Min = t.Y[0] - h;
        ch.Max = t.Y[last] - h;
        for (std::size_t i = 0; i <= last; ++i)
            t.Y[i] -= h;
        break;
    case 2:
    case 4:
        ch.Min = h - t.Y[last];
        ch.Max = h - t.Y[0];
        for (std::size_t i = 0; i <= last; ++i)
            t.Y[i] = h - t.Y[i];
        break;
    default:
        break;
    }
}

void ReZeroRefChannels()
{
    for (std::size_t r = 1; r < gSess.Calibr.size(); ++r)
        if (gSess.Calibr[r].ProcMode == 4)
            ReZeroRefChannel(int16_t(r));
}

void SmoothRefTable(RefTableRec& table)
{
    const int n = lastIndex(table);
    if (n < kFitPoints - 1)
        return;

    // Every fit reads the X values as they were before the call.
    std::array<double, 256> newX = table.X;
    std::vector<double> c;
    for (int i = 3; i <= n - 3; ++i) {
        if (!fitCubic(table, i - 3, false, c))
            continue;
        auto setAt = [&](int k) {
            const double v = cubicAt(c, table.Y[std::size_t(k)]);
            if (std::isfinite(v))
                newX[std::size_t(k)] = v;
        };
        setAt(i);
        if (i == 3)
            for (int k = 0; k < 3; ++k)
                setAt(k);
        if (i == n - 3)
            for (int k = n - 2; k <= n; ++k)
                setAt(k);
    }
    std::copy(newX.begin(), newX.begin() + n + 1, table.X.begin());
}

void InstallSessionHook()
{
    mTextIO::gOnChannelTableRead = [] {
        LoadRefTables();
        ReZeroRefChannels();
    };
}

} // namespace mRefTable
