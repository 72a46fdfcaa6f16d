/*
 * Checks the mGlobFunc helpers with table-driven gtest cases: path splitting and name building,
 * clamping, tick-to-second conversion, number formatting by magnitude, angle and triangle-apex
 * geometry, file backups, plain-name checks, the replace prompt and session creation. The file and
 * session tests write into TestEnv's scratch folder. Before each call that may ask something, they
 * script the answer with Dialogs::Queue, then read Dialogs::History to see what was asked.
 * CreateSession is observed through the shared globals gBaseFolder, gSessionName, gSessionFolder
 * and gCurrentFile, and through a PanelRecorder installed as gMainForm.
 */
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace mGlobFunc;

namespace {

// Records the text written to each status panel so a test can read it back after CreateSession;
// panel indexes must stay within 0..2, the three slots of the array.
class PanelRecorder : public MainFormLink {
public:
    QString panels[3];
    void SetPanelText(int panel, const QString& text) override { panels[panel] = text; }
    QString PanelText(int panel) const override { return panels[panel]; }
};

} // namespace

TEST(GlobFunc, SplitsPaths)
{
    // One path with what each splitter should give: folder keeps its trailing separator, ext keeps
    // its dot for SplitPath, and getExt is what GetExt returns, at most three characters after the
    // dot (.text reads back as tex).
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* getExt;
    } cases[] = {
        {"C:\\Data\\S1\\S1.txt", "C:\\Data\\S1\\", "S1", ".txt", "txt"},
        {"/data/S1/S1.txt", "/data/S1/", "S1", ".txt", "txt"},
        {"S1.txt", "", "S1", ".txt", "txt"},
        {"C:\\Data\\S1\\notes", "C:\\Data\\S1\\", "notes", "", ""},
        {"C:\\Data\\S1\\a.b.txt", "C:\\Data\\S1\\", "a.b", ".txt", "txt"},
        {"/data/x.text", "/data/", "x", ".text", "tex"},
        {"/data/v1.2/notes", "/data/v1.2/", "notes", "", ""},
        {"/data\\mixed/S2.zqr", "/data\\mixed/", "S2", ".zqr", "zqr"},
        {"/data/S1/", "/data/S1/", "", "", ""},
    };
    for (const auto& c : cases) {
        // The outputs are preset to keep so that an output SplitPath leaves unwritten shows up as
        // keep.
        QString f = "keep", n = "keep", e = "keep";
        SplitPath(QString::fromLatin1(c.path), f, n, e);
        EXPECT_EQ(f, QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(n, QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(e, QString::fromLatin1(c.ext)) << c.path;
        EXPECT_EQ(GetFolder(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(GetFileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(GetExt(QString::fromLatin1(c.path)), QString::fromLatin1(c.getExt)) << c.path;
    }
    // An empty path leaves all three SplitPath outputs as they were, while the getters return
    // empty strings.
    QString f = "keep", n = "keep", e = "keep";
    SplitPath(QString(), f, n, e);
    EXPECT_EQ(f + n + e, QStringLiteral("keepkeepkeep"));
    EXPECT_EQ(GetFolder(QString()), QString());
    EXPECT_EQ(GetExt(QString()), QString());
}

TEST(GlobFunc, ComposesNamesAndKeepsDigits)
{
    // Both paths are S1_001.abc and the code 0 is written over the extension's first letter,
    // giving S1_001.0bc; an empty path in either position gives an empty string.
    EXPECT_EQ(ComposeFileName("/d/S1_001.abc", "0", "/d/S1_001.abc"), QStringLiteral("S1_001.0bc"));
    EXPECT_EQ(ComposeFileName("", "0", "/d/S1_001.abc"), QString());
    EXPECT_EQ(ComposeFileName("/d/S1_001.abc", "0", ""), QString());
    // KeepDigits drops every non-digit, so the 1 of S1 stays and S1_003.txt becomes 1003; text
    // without digits becomes empty.
    EXPECT_EQ(KeepDigits("S1_003.txt"), QStringLiteral("1003"));
    EXPECT_EQ(KeepDigits("abc"), QString());
}

TEST(GlobFunc, ArithmeticHelpers)
{
    // LimitValue clamps v in place to lo..hi; when lo is above hi the lower bound wins, so 5 and
    // 15 in 20..10 both give 20.
    struct Limit {
        int v, lo, hi, want;
    } limits[] = {{5, 10, 20, 10}, {25, 10, 20, 20}, {15, 10, 20, 15}, {5, 20, 10, 20}, {15, 20, 10, 20}};
    for (const auto& c : limits) {
        int32_t v = c.v;
        LimitValue(v, c.lo, c.hi);
        EXPECT_EQ(v, c.want) << c.v << " in " << c.lo << ".." << c.hi;
    }
    EXPECT_DOUBLE_EQ(TicksToSeconds(1000, 3500), 2.5);
    EXPECT_DOUBLE_EQ(TicksToSeconds(1000, 1000), 0);
    // An end reading below the start is taken as a wrap: 2147483647 is added to the negative
    // difference, giving (1000 - 3500 + 2147483647) / 1000.
    EXPECT_DOUBLE_EQ(TicksToSeconds(3500, 1000), (-2500 + 2147483647.0) / 1000);
    // Readings on both sides of the counter's sign change.
    EXPECT_DOUBLE_EQ(TicksToSeconds(2147483000, int32_t(uint32_t(2147483000) + 1000u)), 1.0);
    // SafeDiv returns 0 for a zero divisor whatever the numerator, never an infinity or NaN.
    EXPECT_DOUBLE_EQ(SafeDiv(1, 0), 0);
    EXPECT_DOUBLE_EQ(SafeDiv(0, 0), 0);
    EXPECT_DOUBLE_EQ(SafeDiv(3, 2), 1.5);
}

TEST(GlobFunc, FormatsByMagnitude)
{
    // Below 1, FormatAuto keeps six decimals, and each digit of the integer part takes one away (1
    // gives 1.00000, 12.3456789 gives 12.3457, -250 gives -250.000). From 10000 up no decimals are
    // shown, and 9999.994 rounds to two decimals as 9999.99.
    struct Case {
        double v;
        const char* want;
    } autos[] = {
        {0.5, "0.500000"},   {12.3456789, "12.3457"}, {-250, "-250.000"}, {1, "1.00000"},
        {9999.994, "9999.99"}, {10000, "10000"},     {123456.7, "123457"}, {0, "0.000000"},
        {0.0000005, "0.000001"},
    };
    for (const auto& c : autos)
        EXPECT_EQ(FormatAuto(c.v).toStdString(), std::string(c.want)) << c.v;

    // FormatDigits(v, n) counts the digits of the integer part against n. When none are left for
    // decimals, the point is still written, as in 13. and 123., and 99.5 rounding up to 100. keeps
    // that form.
    struct Digits {
        double v;
        int n;
        const char* want;
    } digits[] = {
        {3.14159, 4, "3.142"}, {0.5, 3, "0.500"}, {12.5, 2, "13."},   {123.4, 3, "123."},
        {-12.25, 4, "-12.25"}, {250000, 6, "250000.0"}, {0.04, 2, "0.04"}, {99.5, 2, "100."},
    };
    for (const auto& c : digits)
        EXPECT_EQ(FormatDigits(c.v, c.n).toStdString(), std::string(c.want)) << c.v << " / " << c.n;
}

TEST(GlobFunc, Geometry)
{
    // want is the angle at v between the arms to p1 and p2, in radians, or nullopt when either arm
    // has zero length.
    struct Angle {
        QPointF p1, v, p2;
        std::optional<double> want;
    } angles[] = {
        {{1, 0}, {0, 0}, {0, 1}, std::numbers::pi / 2},
        {{1, 0}, {0, 0}, {-1, 0}, std::numbers::pi},
        {{1, 0}, {0, 0}, {2, 0}, 0},
        {{1, 0}, {0, 0}, {1, 1}, std::numbers::pi / 4},
        // Nearly collinear points whose cosine rounds past 1.
        {{1e8, 1e-9f}, {0, 0}, {3e8, 0}, 0},
        // An arm of no length: no angle (it was a right angle).
        {{0, 0}, {0, 0}, {2, 0}, std::nullopt},
        {{5, 5}, {3, 4}, {3, 4}, std::nullopt},
        {{3, 4}, {3, 4}, {3, 4}, std::nullopt},
    };
    // The result must never be NaN: in the nearly collinear case the cosine rounds past 1 and must
    // still give a finite 0.
    for (const auto& c : angles) {
        const std::optional<double> a = AngleAtVertex(c.p1, c.v, c.p2);
        ASSERT_EQ(a.has_value(), c.want.has_value()) << c.p1.x() << "," << c.p2.x() << "," << c.p2.y();
        if (a) {
            EXPECT_FALSE(std::isnan(*a));
            EXPECT_NEAR(*a, *c.want, 1e-6) << c.p2.x() << "," << c.p2.y();
        }
    }

    // sa and sb are the apex's distances from a and b, and side picks the side of the base it
    // lands on. Coordinates come back rounded to whole numbers: the height 5·√3 ≈ 8.66 becomes 9
    // in the first two cases. The last case checks the distances exactly: (76,82) is 30 from
    // (100,100) and 40 from (100,50).
    struct Apex {
        QPoint a, b;
        float sa, sb;
        int16_t side;
        QPoint want;
    } apexes[] = {
        {{0, 0}, {10, 0}, 10, 10, 1, {5, -9}},
        {{0, 0}, {10, 0}, 10, 10, 0, {5, 9}},
        {{0, 0}, {0, 0}, 5, 5, 1, {0, -5}},        // degenerate base: s = b gives alpha 0, theta pi/2
        {{0, 0}, {10, 0}, 1, 1, 1, {0, -1}},       // impossible triangle still gives a point
        {{100, 100}, {100, 50}, 30, 40, 1, {76, 82}},
    };
    for (const auto& c : apexes) {
        QPoint apex;
        TriangleApex(c.a, c.b, apex, c.sa, c.sb, c.side);
        EXPECT_EQ(apex, c.want) << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y() << " side " << c.side;
    }
}

TEST(GlobFunc, FilesAndBackups)
{
    const QString dir = TestEnv::ScratchFolder();
    const QString txt = dir + "/S1.txt";
    const QString ref = dir + "/S1.ref";
    EXPECT_FALSE(FileExists(txt));
    EXPECT_FALSE(FileExists(dir)); // a folder is no file
    EXPECT_FALSE(FileExists(QString()));

    TestEnv::WriteFile(txt, "new session");
    TestEnv::WriteFile(dir + "/S1.bak", "old backup");
    EXPECT_TRUE(FileExists(txt));
    // The backup takes the file's name with the .bak extension, and an S1.bak already there is
    // replaced by the new content.
    EXPECT_TRUE(BackupFile(txt));
    EXPECT_EQ(TestEnv::ReadFile(dir + "/S1.bak"), QByteArray("new session"));
    // The file stays in place until its rewrite replaces it.
    EXPECT_EQ(TestEnv::ReadFile(txt), QByteArray("new session"));

    // S1.ref shares the backup S1.bak.
    TestEnv::WriteFile(ref, "table");
    EXPECT_TRUE(BackupFile(ref));
    EXPECT_EQ(TestEnv::ReadFile(dir + "/S1.bak"), QByteArray("table"));

    // A missing file leaves the backup alone.
    EXPECT_TRUE(BackupFile(dir + "/S1.xcl"));
    EXPECT_EQ(TestEnv::ReadFile(dir + "/S1.bak"), QByteArray("table"));

    // A bare name backs up into the program folder.
    EXPECT_EQ(BackupPath("S9.txt"), TestEnv::ProgramFolder() + "/S9.bak");
    // A full path keeps its folder and its backslashes, and only the extension changes.
    EXPECT_EQ(BackupPath("C:\\X\\S1.txt"), QStringLiteral("C:\\X\\S1.bak"));
    // The three files are S1.txt, S1.ref and S1.bak; the missing S1.xcl added none.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3); // no temporary files left behind
}

TEST(GlobFunc, PlainNamesStayInsideTheirFolder)
{
    for (const char* n : {"S1", "HF-77", "Sensor 3", "a.b", "\u00c5se"})
        EXPECT_TRUE(IsPlainName(QString::fromUtf8(n))) << n;
    for (const char* n : {"", "  ", "../x", "x/..", "a/b", "a\\b", "..", "A..B", "/abs"})
        EXPECT_FALSE(IsPlainName(QString::fromUtf8(n))) << n;
}

TEST(GlobFunc, ConfirmReplaceAsksOnlyForExistingFiles)
{
    const QString p = TestEnv::ScratchFolder() + "/out.csv";
    // With no file at the path, true comes back and no dialog is shown.
    EXPECT_TRUE(ConfirmReplace(p));
    EXPECT_TRUE(Dialogs::History().empty());

    TestEnv::WriteFile(p, "old");
    // Each queued answer serves the next dialog: Cancel gives false and OK gives true.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Cancel));
    EXPECT_FALSE(ConfirmReplace(p));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_TRUE(ConfirmReplace(p));
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("OK to replace existing file"));
    // The title carries the full path, and the text asks about the replace with OK and Cancel
    // buttons.
    EXPECT_EQ(Dialogs::History()[0].title, "File " + p + " already exists");
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OKCancel);
    // After the two prompts, out.bak holds the file's old text.
    EXPECT_EQ(TestEnv::ReadFile(TestEnv::ScratchFolder() + "/out.bak"), QByteArray("old"));
}

TEST(GlobFunc, CreateSessionMakesTheFolderAndSetsTheNames)
{
    PanelRecorder main;
    // CreateSession writes the session name to panel 1 of gMainForm, so the recorder is installed
    // first.
    gMainForm = &main;
    // base ends in a separator and is stored as given in gBaseFolder. gSessionFolder is base plus
    // the name with a trailing /, and gCurrentFile is the name with .txt inside that folder.
    const QString base = TestEnv::ScratchFolder() + "/base/";
    // It is set beforehand to show that CreateSession leaves gSess.Sess.SessName alone.
    gSess.Sess.SessName = "not this one";
    ASSERT_TRUE(CreateSession(base, "2018_03_22_3_MH1x"));
    const QString folder = TestEnv::ScratchFolder() + "/base/2018_03_22_3_MH1x";
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(gBaseFolder, base);
    EXPECT_EQ(gSessionName, QStringLiteral("2018_03_22_3_MH1x"));
    EXPECT_EQ(gSessionFolder, folder + "/");
    EXPECT_EQ(gCurrentFile, folder + "/2018_03_22_3_MH1x.txt");
    EXPECT_EQ(main.panels[1], QStringLiteral("2018_03_22_3_MH1x"));
    EXPECT_EQ(gSess.Sess.SessName, QStringLiteral("not this one"));

    // An existing folder without the file is simply used.
    QDir().mkpath(TestEnv::ScratchFolder() + "/base/S2");
    EXPECT_TRUE(CreateSession(base, "S2"));
    EXPECT_EQ(gSessionName, QStringLiteral("S2"));

    // An existing file asks; No changes nothing, not even the base folder.
    TestEnv::WriteFile(TestEnv::ScratchFolder() + "/base/S2/S2.txt", "x");
    // The globals get marker values so that a No answer can be seen to change none of them.
    gSessionName = "before";
    gBaseFolder = "elsewhere";
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    EXPECT_FALSE(CreateSession(base, "S2"));
    EXPECT_EQ(gSessionName, QStringLiteral("before"));
    EXPECT_EQ(gBaseFolder, QStringLiteral("elsewhere"));
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("The current session already exists! Do you want to rewrite data?"));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::YesNo);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    EXPECT_TRUE(CreateSession(base, "S2"));
    EXPECT_EQ(gSessionName, QStringLiteral("S2"));
    // Yes reuses the session, and the existing S2.txt keeps its text x.
    EXPECT_EQ(TestEnv::ReadFile(TestEnv::ScratchFolder() + "/base/S2/S2.txt"), QByteArray("x"));
}

TEST(GlobFunc, CreateSessionRefusesNamesThatLeaveTheBaseFolder)
{
    const QString base = TestEnv::ScratchFolder() + "/base";
    // Each bad name, including C:x and the empty name, is refused with an OK message containing
    // can not be used, and gCurrentFile stays as it was.
    for (const char* bad : {"../evil", "a/b", "a\\b", "..", "C:x", ""}) {
        gCurrentFile = "unchanged";
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        EXPECT_FALSE(CreateSession(base, QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(gCurrentFile, QStringLiteral("unchanged"));
        EXPECT_TRUE(Dialogs::History().back().text.contains("can not be used")) << bad;
    }
    // The refused names must not have created base itself or an evil folder beside it.
    EXPECT_FALSE(QDir(base).exists());
    EXPECT_FALSE(QDir(TestEnv::ScratchFolder() + "/evil").exists());
}
