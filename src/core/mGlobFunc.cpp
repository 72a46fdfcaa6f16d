/*
 * Utility functions behind the mGlobFunc header: path splitting and backups built on FileExists
 * and SplitPath, creation of a session folder that fills the session-name and folder globals,
 * waiting on the tick counter, number formatting by magnitude, and triangle geometry. The one
 * piece of hidden state is the wait driver, a function-local static that SetWaitDriver replaces
 * and every WaitSeconds consults before it falls back to the clock. Messages go to the user
 * through Dialogs::MsgBox.
 */
#include "core/mGlobFunc.h"

#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace mGlobFunc {

namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

int lastSeparator(const QString& p)
{
    for (int i = int(p.size()) - 1; i >= 0; --i)
        if (isSeparator(p[i]))
            return i;
    return -1;
}

// A name that would leave the base folder or is no folder name at all.
bool unusableSessionName(const QString& n)
{
    // Besides what IsPlainName refuses, a colon is refused, so "a:b" fails while "a.b" passes.
    return !IsPlainName(n) || n.contains(u':');
}

QString stripTrailingSeparators(QString p)
{
    // Trailing separators are dropped so the join below adds exactly one: "D:/runs//" becomes
    // "D:/runs".
    while (p.size() > 1 && isSeparator(p.back()))
        p.chop(1);
    return p;
}

} // namespace

bool CreateSession(const QString& baseFolder, const QString& sessionName)
{
    const QString n = sessionName;
    if (unusableSessionName(n)) {
        Dialogs::MsgBox(QStringLiteral("The session name \"") + n
                            + QStringLiteral("\" can not be used as a folder name: it must not be empty or hold "
                                             "\"/\", \"\\\", \"..\" or \":\"."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"));
        return false;
    }
    // Base "D:/runs" and name "Day1" give the folder "D:/runs/Day1" and the file
    // "D:/runs/Day1/Day1.txt".
    const QString f = stripTrailingSeparators(baseFolder) + u'/' + n;
    const QString p = f + u'/' + n + QStringLiteral(".txt");
    // An existing file implies its folder exists, so only a new session calls mkpath, which also
    // makes missing parent folders.
    if (FileExists(p)) {
        if (Dialogs::MsgBox(QStringLiteral("The current session already exists! Do you want to rewrite data?"),
                            Dialogs::Buttons::YesNo, QStringLiteral("Warning!"))
            == Dialogs::Answer::No)
            return false;
    } else if (!QDir().mkpath(f)) {
        Dialogs::MsgBox(QStringLiteral("Can't create folder: ") + f, Dialogs::Buttons::OK, QStringLiteral("Warning!"));
        return false;
    }
    // The globals change only after every check has passed, so a refusal keeps the previous
    // session's names; gBaseFolder keeps the caller's text as given.
    gBaseFolder = baseFolder;
    gSessionName = n;
    gSessionFolder = f + u'/';
    gCurrentFile = p;
    SetStatusPanel(1, n);
    return true;
}

void LimitValue(int32_t& value, int32_t low, int32_t high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

double TicksToSeconds(int32_t start, int32_t now)
{
    // The difference modulo 2^32 stays right across the counter's wrap.
    const int32_t d = int32_t(uint32_t(now) - uint32_t(start));
    if (d == 0)
        return 0.0;
    // A forward difference in milliseconds: start 1000 and now 3500 give 2.5 seconds.
    if (d > 0)
        return d / 1000.0;
    return (double(d) + 2147483647.0) / 1000.0;
}

namespace {

std::function<void(double)>& waitDriver()
{
    static std::function<void(double)> driver;
    return driver;
}

} // namespace

void SetWaitDriver(std::function<void(double seconds)> driver)
{
    waitDriver() = std::move(driver);
}

void WaitSeconds(double seconds)
{
    if (const auto& driver = waitDriver()) {
        // A copy: the driver may set another while it runs.
        const std::function<void(double)> run = driver;
        run(seconds);
        return;
    }
    // Sleeps between events rather than polling: a wait of seconds (a
    // Bluetooth scan) must not keep a core busy for its whole length.
    constexpr double kLongestNap = 0.02;
    const int32_t t0 = Ticks::Now();
    double waited = 0;
    do {
        // Each nap is the time still to wait, clamped to 0..20 ms, plus 1 ms in the call. The loop
        // ends only once the measured time exceeds the request, so even a zero-second wait lasts
        // until the counter moves.
        double nap = seconds - waited;
        if (!(nap < kLongestNap))
            nap = kLongestNap;
        if (!(nap > 0))
            nap = 0;
        Ticks::WaitForEvents(int(std::ceil(nap * 1000)) + 1);
        waited = TicksToSeconds(t0, Ticks::Now());
    } while (!(waited > seconds));
}

double SafeDiv(double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    // A directory at the path counts as absent.
    return fi.exists() && !fi.isDir();
}

QString BackupPath(const QString& path)
{
    QString folder, name, ext;
    SplitPath(path, folder, name, ext);
    // A bare file name gets its backup in the program folder; "data/run.txt" gives "data/run.bak".
    if (folder.isEmpty())
        folder = ProgramFolder::Path() + u'/';
    return folder + name + QStringLiteral(".bak");
}

bool IsPlainName(const QString& name)
{
    // A name of blanks only counts as empty; single dots are allowed, so "v1.2" passes and "a..b"
    // does not.
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QStringLiteral(".."));
}

bool BackupFile(const QString& path, QString& failure)
{
    // A missing file leaves an existing backup alone: it may be the only copy left.
    if (!FileExists(path))
        return true;
    // The copy is written beside the backup and renamed over it, and the file
    // itself stays in place until its caller's rewrite replaces it.
    const QString bak = BackupPath(path);
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Can't open file: ") + path;
        return false;
    }
    AtomicFile dst(bak);
    bool ok = dst.Open();
    while (ok && !src.atEnd()) {
        // Copies in 64 KiB pieces; an empty read before the end counts as a failed copy.
        const QByteArray chunk = src.read(1 << 16);
        ok = !chunk.isEmpty() && dst.Write(chunk);
    }
    if (ok && dst.Commit())
        return true;
    failure = QStringLiteral("Can't open file: ") + bak;
    return false;
}

bool BackupFile(const QString& path)
{
    QString failure;
    if (BackupFile(path, failure))
        return true;
    Dialogs::MsgBox(failure, Dialogs::Buttons::OK);
    return false;
}

bool ConfirmReplace(const QString& path)
{
    if (!FileExists(path))
        return true;
    if (Dialogs::MsgBox(QStringLiteral("OK to replace existing file"), Dialogs::Buttons::OKCancel,
                        QStringLiteral("File ") + path + QStringLiteral(" already exists"))
        != Dialogs::Answer::OK)
        return false;
    // A failed backup shows its message but does not stop the replace once the user has agreed.
    BackupFile(path);
    return true;
}

void SplitPath(const QString& path, QString& folder, QString& name, QString& ext)
{
    if (path.isEmpty())
        return;
    const int s = lastSeparator(path); // 0-based, -1 when none
    int d = int(path.lastIndexOf(u'.'));
    // A dot in a folder name is no extension mark.
    if (d < 0 || d < s)
        d = int(path.size());
    // The folder keeps its trailing separator and ext its dot: "dir/run.txt" gives "dir/", "run",
    // ".txt", while in "D:/v1.2/run" the dot lies before the separator, so ext is empty. An empty
    // path leaves all three outputs unchanged.
    folder = path.left(s + 1);
    name = path.mid(s + 1, d - s - 1);
    ext = path.mid(d);
}

QString GetFolder(const QString& path)
{
    QString f, n, e;
    SplitPath(path, f, n, e);
    return f;
}

QString GetFileName(const QString& path)
{
    QString f, n, e;
    SplitPath(path, f, n, e);
    return n;
}

QString GetExt(const QString& path)
{
    QString f, n, e;
    SplitPath(path, f, n, e);
    // At most three characters after the dot: "x.jpeg" gives "jpe".
    return e.mid(1, 3);
}

QString ComposeFileName(const QString& firstPath, const QString& part, const QString& secondPath)
{
    if (firstPath.isEmpty() || secondPath.isEmpty())
        return QString();
    QString f, n, e;
    SplitPath(secondPath, f, n, e);
    // The result has no folder: the first file's name, a dot, part, then the second path's
    // extension from its third character, two at most; "d/run.txt", "a", "x.csv" give "run.asv".
    return GetFileName(firstPath) + u'.' + part + e.mid(2, 2);
}

QString KeepDigits(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

void TriangleApex(QPoint a, QPoint b, QPoint& apex, float sideA, float sideB, int16_t side)
{
    const double dx = std::abs(double(b.x()) - a.x());
    const double dy = std::abs(double(a.y()) - b.y());
    // theta is the angle of a-b folded into 0..pi/2 by the absolute differences; a vertical
    // segment takes pi/2.
    const double theta = dx != 0 ? std::atan(dy / dx) : std::numbers::pi / 2;
    const double c = std::sqrt(dx * dx + dy * dy);
    const double s = (double(sideA) + double(sideB) + c) / 2;
    // r is the inradius of the triangle with sides sideA, sideB and c, and alpha is the angle at
    // a, opposite sideB; sides 3 and 4 with c = 5 give s = 6, r = 1 and alpha = 2·atan(1/2), about
    // 0.927 rad.
    const double r = std::sqrt(std::abs(SafeDiv((s - sideA) * (s - sideB) * (s - c), s)));
    const double alpha = 2 * std::atan(SafeDiv(r, s - sideB));
    // side picks which side of a-b the apex falls on; a nonzero side puts the offset toward
    // smaller y.
    const double phi = side != 0 ? theta + alpha : alpha - theta;
    const int ox = int(NumText::RoundHalfEven(sideA * std::cos(phi)));
    const int oy = int(NumText::RoundHalfEven(sideA * std::sin(phi)));
    apex.setX(a.x() + ox);
    apex.setY(side != 0 ? a.y() - oy : a.y() + oy);
}

QString FormatAuto(double x)
{
    const double ax = std::fabs(x);
    // The decimals shrink as the magnitude grows: 0.5 gets six, 3.14159 five, 12345 none.
    const char* p = ax < 1 ? "0.000000" : ax < 10 ? "0.00000" : ax < 100 ? "0.0000" : ax < 1000 ? "0.000"
                                        : ax < 10000 ? "0.00" : "0";
    return NumText::Format(x, QString::fromLatin1(p));
}

QString FormatDigits(double x, int32_t digits)
{
    const double ax = std::fabs(x);
    // k counts integer digits, at most 5, and the decimals make up the rest of digits: 123.4 with
    // digits 5 gives k = 3 and two decimals.
    const int k = ax < 1 ? 0 : ax < 10 ? 1 : ax < 100 ? 2 : ax < 1000 ? 3 : ax < 10000 ? 4 : 5;
    const int zeros = std::max(digits - k, 0);
    return NumText::Format(x, QStringLiteral("0.") + QString(zeros, u'0'));
}

std::optional<double> AngleAtVertex(QPointF p1, QPointF v, QPointF p2)
{
    const double h = std::hypot(p1.x() - v.x(), p1.y() - v.y());
    const double w = std::hypot(v.x() - p2.x(), v.y() - p2.y());
    const double d = std::hypot(p1.x() - p2.x(), p1.y() - p2.y());
    const double f = 2 * w * h;
    // An arm of no length has no direction: there is no angle between the two.
    if (f == 0)
        return std::nullopt;
    // Rounding can carry the cosine just past +-1.
    const double c = std::clamp((w * w + h * h - d * d) / f, -1.0, 1.0);
    if (c == -1)
        return std::numbers::pi;
    if (c == 1)
        return 0;
    // This arctangent form equals the arc cosine of c: p1 (1,0), v (0,0), p2 (0,1) give arms 1 and
    // 1, d = √2, c = 0 and an angle of pi/2.
    return std::atan(-c / std::sqrt(1 - c * c)) + std::numbers::pi / 2;
}

} // namespace mGlobFunc
