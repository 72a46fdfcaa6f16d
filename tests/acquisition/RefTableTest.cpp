#include "acquisition/mRefTable.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace mRefTable;

namespace {

struct Pt {
    double x, y;
};

RefTableRec makeTable(const std::vector<Pt>& pts, const QString& name = QStringLiteral("T"))
{
    RefTableRec t;
    t.N = int16_t(pts.size() - 1);
    t.Name = name;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        t.X[i] = pts[i].x;
        t.Y[i] = pts[i].y;
        t.Cnt[i] = 1;
    }
    t.Loaded = true;
    return t;
}

// Points of y(x) at the given raw readings.
std::vector<Pt> sampled(const std::vector<double>& xs, const std::function<double(double)>& f)
{
    std::vector<Pt> r;
    for (double x : xs)
        r.push_back({x, f(x)});
    return r;
}

std::vector<Pt> reversed(std::vector<Pt> v) { return {v.rbegin(), v.rend()}; }

// Puts the table into slot 1, the first slot a channel gets.
void useSlot1(const RefTableRec& t)
{
    gRefTable.assign(2, RefTableRec{});
    gRefTable[1] = t;
    gRefTableCnt = 1;
}

ChannelRec refChannel(const QString& sensor, int16_t side = 1, double log0 = 0)
{
    ChannelRec c;
    c.ProcMode = 4;
    c.SensorID = sensor;
    c.Side = side;
    c.Log0 = log0;
    return c;
}

class RefTable : public ::testing::Test {
protected:
    void SetUp() override { gSessionFolder = TestEnv::ScratchFolder() + u'/'; }

    static QString refFile(const QString& name) { return gSessionFolder + name + QStringLiteral(".ref"); }
    static void writeRef(const QString& name, const QByteArray& bytes) { TestEnv::WriteFile(refFile(name), bytes); }

    // A linear table, Y = X / 10 over X 0..1000 in 11 points, as a ".ref" file.
    static void writeLinearRef(const QString& name)
    {
        QByteArray b = "Reference Table\r\n10\t" + name.toUtf8() + "\t\r\nN\tCnt\tX\tY\r\n";
        for (int i = 0; i <= 10; ++i)
            b += QByteArray::number(i) + "\t1\t" + QByteArray::number(i * 100) + ".000\t" + QByteArray::number(i * 10)
                 + ".000000\r\n";
        writeRef(name, b);
    }

    static void setChannels(std::vector<ChannelRec> rows)
    {
        gSess.Calibr.assign(1, ChannelRec{});
        for (auto& r : rows)
            gSess.Calibr.push_back(r);
    }
};

// ---- lookup ----

TEST_F(RefTable, LooksUpInsideAscendingAndDescendingTables)
{
    const std::vector<Pt> up = {{0, 0}, {10, 100}, {20, 300}};
    struct Case {
        double x, want;
    } cases[] = {{5, 50}, {10, 100}, {15, 200}, {20, 300}, {0, 0}, {19.5, 290}, {0.25, 2.5}};
    for (bool descending : {false, true}) {
        useSlot1(makeTable(descending ? reversed(up) : up));
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(RefTableValue(1, c.x), c.want) << "x=" << c.x << (descending ? " descending" : "");
    }
}

TEST_F(RefTable, SkipsFlatSegmentsAndEmptyOrMissingSlots)
{
    // A repeated X never divides by zero: the next segment takes the value.
    useSlot1(makeTable({{0, 0}, {10, 100}, {10, 150}, {20, 250}}));
    EXPECT_DOUBLE_EQ(RefTableValue(1, 10), 150);
    EXPECT_DOUBLE_EQ(RefTableValue(1, 15), 200);

    // Slot 0 stays empty: 0 everywhere. Slots beyond the store read 0 as well.
    for (double x : {-5.0, 0.0, 3.0}) {
        EXPECT_EQ(RefTableValue(0, x), 0) << x;
        EXPECT_EQ(RefTableValue(2, x), 0) << x;
        EXPECT_EQ(RefTableValue(-1, x), 0) << x;
    }
    gRefTable.clear();
    EXPECT_EQ(RefTableValue(0, 1), 0);
}

// ---- extrapolation ----

TEST_F(RefTable, ExtrapolatesWithTheCubicOfTheSevenEndPointsOnEachSide)
{
    // Points 0..6 lie on f, points 7..13 on g: each side must fit its own seven.
    auto f = [](double x) { return 1 + 2 * x + 0.5 * x * x + 0.1 * x * x * x; };
    auto g = [](double x) { return -40 + 3 * x - 0.2 * x * x + 0.01 * x * x * x; };
    std::vector<Pt> pts = sampled({0, 1, 2, 3, 4, 5, 6}, f);
    for (const Pt& p : sampled({7, 8, 9, 10, 11, 12, 13}, g))
        pts.push_back(p);

    for (bool descending : {false, true}) {
        const RefTableRec t = makeTable(descending ? reversed(pts) : pts);
        useSlot1(t);
        for (double x : {-0.5, -3.0, -20.0}) {
            EXPECT_NEAR(RefTableExtrapolate(t, x), f(x), 1e-9 * (1 + std::abs(f(x)))) << x;
            EXPECT_NEAR(RefTableValue(1, x), f(x), 1e-9 * (1 + std::abs(f(x)))) << x;
        }
        for (double x : {13.5, 16.0, 40.0}) {
            EXPECT_NEAR(RefTableExtrapolate(t, x), g(x), 1e-9 * (1 + std::abs(g(x)))) << x;
            EXPECT_NEAR(RefTableValue(1, x), g(x), 1e-9 * (1 + std::abs(g(x)))) << x;
        }
        // Inside the table there is nothing to extrapolate.
        EXPECT_EQ(RefTableExtrapolate(t, 5), 0);
    }
}

TEST_F(RefTable, ExtrapolationWithoutAUsableFitGivesZero)
{
    struct Case {
        std::string name;
        std::vector<Pt> pts;
        std::vector<double> xs;
    } cases[] = {
        {"three points", {{0, 0}, {10, 100}, {20, 300}}, {-1, 21, 100}},
        {"six points", sampled({0, 1, 2, 3, 4, 5}, [](double x) { return x * x; }), {-1, 6, 50}},
        {"first X equals last X", {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {7, 4}, {6, 5}, {5, 6}}, {4, 6, 9, -100}},
        {"end points not distinct enough", {{0, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {10, 6}}, {-1, 12}},
    };
    for (const auto& c : cases) {
        const RefTableRec t = makeTable(c.pts);
        useSlot1(t);
        for (double x : c.xs) {
            EXPECT_EQ(RefTableExtrapolate(t, x), 0) << c.name << " x=" << x;
            EXPECT_EQ(RefTableValue(1, x), 0) << c.name << " x=" << x;
        }
    }
    // The single value itself is still inside the table.
    useSlot1(makeTable(cases[2].pts));
    EXPECT_EQ(RefTableValue(1, 5), 0);
}

// ---- file format ----

TEST_F(RefTable, WritesTheExactFileAndReadsItBack)
{
    RefTableRec t;
    t.N = 2;
    t.Name = QStringLiteral("Sé7");
    t.Cnt = {3, 12.5, 0};
    t.X = {-1.5, 1024.25, 2047.0004};
    t.Y = {-20, 0.1234567, 300};
    const QString path = refFile(QStringLiteral("out"));

    ASSERT_TRUE(WriteRefTable(path, t));
    const QByteArray want = "Reference Table\r\n"
                            "02\tS\xc3\xa9"
                            "7\t\r\n"
                            "N\tCnt\tX\tY\r\n"
                            "0\t3\t-1.500\t-20.000000\r\n"
                            "1\t13\t1024.250\t0.123457\r\n"
                            "2\t0\t2047.000\t300.000000\r\n";
    EXPECT_EQ(TestEnv::ReadFile(path), want);

    gRefTableCnt = 4;
    RefTableRec back;
    EXPECT_EQ(ReadRefTable(path, back), 4);
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.N, 2);
    EXPECT_EQ(back.Name, t.Name);
    EXPECT_DOUBLE_EQ(back.X[1], 1024.25);
    EXPECT_DOUBLE_EQ(back.Y[1], 0.123457);
    EXPECT_DOUBLE_EQ(back.Cnt[1], 13);

    // A TAB or line end inside the name is written as a blank, so the line keeps its fields.
    RefTableRec odd = t;
    odd.Name = QStringLiteral("A\tB\r\nC");
    const QString oddPath = refFile(QStringLiteral("odd"));
    ASSERT_TRUE(WriteRefTable(oddPath, odd));
    EXPECT_TRUE(TestEnv::ReadFile(oddPath).startsWith("Reference Table\r\n02\tA B  C\t\r\nN\tCnt"));
    QFile::remove(oddPath);

    // Rewriting what was read gives the same bytes; the old file is replaced whole.
    ASSERT_TRUE(WriteRefTable(path, back));
    EXPECT_EQ(TestEnv::ReadFile(path), want);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_EQ(QDir(TestEnv::ScratchFolder()).entryList(QDir::Files), QStringList{QStringLiteral("out.ref")});
}

TEST_F(RefTable, ShortFileRepeatsItsLastPointLine)
{
    // LF-only line ends are read too.
    writeRef(QStringLiteral("short"), "Reference Table\n05\tshort\t\nN\tCnt\tX\tY\n"
                                      "0\t1\t10.000\t0.000000\n"
                                      "1\t2\t20.000\t5.000000\n"
                                      "2\t3\t30.000\t9.000000");
    RefTableRec t;
    gRefTableCnt = 1;
    ASSERT_EQ(ReadRefTable(refFile(QStringLiteral("short")), t), 1);
    EXPECT_EQ(t.N, 5);
    EXPECT_EQ(t.Name, QStringLiteral("short"));
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(t.Cnt[std::size_t(i)], 3) << i;
        EXPECT_EQ(t.X[std::size_t(i)], 30) << i;
        EXPECT_EQ(t.Y[std::size_t(i)], 9) << i;
    }
    EXPECT_EQ(t.X[6], 0) << "nothing beyond N is read";

    // Lines ended by CR alone are lines too.
    writeRef(QStringLiteral("cr"), "Reference Table\r02\tcr\t\rN\tCnt\tX\tY\r0\t1\t10.000\t0.000000\r"
                                   "1\t2\t20.000\t5.000000\r2\t3\t30.000\t9.000000\r");
    RefTableRec c;
    ASSERT_EQ(ReadRefTable(refFile(QStringLiteral("cr")), c), 1);
    EXPECT_EQ(c.N, 2);
    EXPECT_EQ(c.Name, QStringLiteral("cr"));
    EXPECT_EQ(c.X[1], 20);
    EXPECT_EQ(c.Y[2], 9);
}

TEST_F(RefTable, MalformedLinesKeepValuesAndNIsClamped)
{
    // A point line without X and Y keeps what the record held; text reads as 0.
    writeRef(QStringLiteral("bad"), "Reference Table\r\n2\tbad\r\nN\tCnt\tX\tY\r\n"
                                    "0\t1\tjunk\t4\r\n"
                                    "1\t7\r\n"
                                    "\r\n");
    RefTableRec t;
    t.X.fill(99);
    t.Y.fill(99);
    gRefTableCnt = 1;
    ASSERT_EQ(ReadRefTable(refFile(QStringLiteral("bad")), t), 1);
    EXPECT_EQ(t.X[0], 0);
    EXPECT_EQ(t.Y[0], 4);
    EXPECT_EQ(t.Cnt[1], 7);
    EXPECT_EQ(t.X[1], 99);
    EXPECT_EQ(t.Y[1], 99);
    EXPECT_EQ(t.X[2], 99) << "an empty line has no fields";

    struct Case {
        const char* field;
        int16_t want;
    } cases[] = {{"300", 255}, {"255", 255}, {"-4", 0}, {"99999", 255}, {"7.5", 8}, {"x", 0}};
    for (const auto& c : cases) {
        writeRef(QStringLiteral("n"), QByteArray("Reference Table\r\n") + c.field + "\tn\t\r\nN\tCnt\tX\tY\r\n0\t1\t2\t3\r\n");
        RefTableRec r;
        ReadRefTable(refFile(QStringLiteral("n")), r);
        EXPECT_EQ(r.N, c.want) << c.field;
        EXPECT_EQ(r.X[std::size_t(c.want)], 2) << c.field;
    }
}

TEST_F(RefTable, WriteFailureIsReportedAndLeavesNothing)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/no/such/folder/T.ref");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(WriteRefTable(path, makeTable({{0, 0}, {1, 1}})));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + path);
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RefTable, AFullDiskKeepsTheOldTableWhole)
{
    writeLinearRef(QStringLiteral("T"));
    const QString path = refFile(QStringLiteral("T"));
    ExpectFailedWriteKeepsFile(
        path, 64, [&] { return WriteRefTable(path, makeTable({{0, 0}, {1, 1}, {2, 4}})); },
        QStringLiteral("Can't open file: ") + path);
}

// ---- loading and saving the session's tables ----

TEST_F(RefTable, SensorIDsReadFromASessionNeverLeadOutOfItsFolder)
{
    gSessionFolder = TestEnv::ScratchFolder() + QStringLiteral("/sess/");
    ASSERT_TRUE(QDir().mkpath(gSessionFolder));
    // A readable table beside the session folder, which a session names through its channel.
    writeLinearRef(QStringLiteral("../outside"));
    ASSERT_TRUE(QFile::exists(TestEnv::ScratchFolder() + QStringLiteral("/outside.ref")));
    const QString ids[] = {QStringLiteral("../outside"), QString(), QStringLiteral("..\\outside")};
    setChannels({refChannel(ids[0]), refChannel(ids[1]), refChannel(ids[2])});

    for (int k = 0; k < 3; ++k)
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    LoadRefTables();
    ASSERT_EQ(Dialogs::History().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(ids[k].toStdString());
        EXPECT_EQ(Dialogs::History()[size_t(k)].text,
                  QStringLiteral("Can't open reference table: ") + gSessionFolder + ids[k] + QStringLiteral(".ref"));
        EXPECT_FALSE(gRefTable[size_t(k + 1)].Loaded);
        EXPECT_EQ(gRefTable[size_t(k + 1)].N, 0);
        EXPECT_TRUE(gSess.Calibr[size_t(k + 1)].RefTabFN.isEmpty());
    }

    // Re-zeroing reads the table again, and again not from outside.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    ReZeroRefChannel(1);
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("Can't open reference table: ") + gSessionFolder + QStringLiteral("../outside.ref"));
    EXPECT_FALSE(gRefTable[1].Loaded);
    EXPECT_EQ(gRefTable[1].N, 0);
}

TEST_F(RefTable, LoadGivesEveryRefChannelItsOwnSlotEvenWhenItsFileIsMissing)
{
    writeLinearRef(QStringLiteral("S2"));
    ChannelRec missing = refChannel(QStringLiteral("S1"));
    missing.Threshold = 2; // left from an earlier load: slot 2 is now another sensor's
    missing.RefTabFN = QStringLiteral("old");
    ChannelRec linear;
    linear.ProcMode = 0;
    linear.Threshold = 12.5;
    setChannels({missing, linear, refChannel(QStringLiteral("S2"))});

    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    LoadRefTables();

    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open reference table: ") + refFile(QStringLiteral("S1")));
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
    EXPECT_EQ(Dialogs::History()[0].title, QString::fromLatin1(Settings::kAppTitle)) << "untitled box";

    EXPECT_EQ(gRefTableCnt, 2);
    ASSERT_EQ(gRefTable.size(), 3u);
    EXPECT_FALSE(gRefTable[0].Loaded);
    EXPECT_FALSE(gRefTable[1].Loaded);
    EXPECT_EQ(gRefTable[1].N, 0);
    EXPECT_TRUE(gRefTable[2].Loaded);
    EXPECT_EQ(gRefTable[2].N, 10);

    EXPECT_EQ(gSess.Calibr[1].Threshold, 1);
    EXPECT_EQ(gSess.Calibr[1].RefTabFN, QStringLiteral("old"));
    EXPECT_EQ(gSess.Calibr[2].Threshold, 12.5);
    EXPECT_EQ(gSess.Calibr[3].Threshold, 2);
    EXPECT_EQ(gSess.Calibr[3].RefTabFN, QStringLiteral("S2"));

    // The failed channel reads its own, empty, table; the other converts.
    EXPECT_EQ(RefTableValue(int16_t(gSess.Calibr[1].Threshold), 500), 0);
    EXPECT_DOUBLE_EQ(RefTableValue(int16_t(gSess.Calibr[3].Threshold), 550), 55);

    // A second load starts afresh.
    setChannels({refChannel(QStringLiteral("S2"))});
    LoadRefTables();
    EXPECT_EQ(gRefTableCnt, 1);
    EXPECT_EQ(gRefTable.size(), 2u);
    EXPECT_EQ(gSess.Calibr[1].Threshold, 1);
}

TEST_F(RefTable, SaveWritesUnderNameSkipsEmptySlotsAndGoesOnAfterAFailure)
{
    // File "F1" names its table "N1".
    writeRef(QStringLiteral("F1"), "Reference Table\r\n01\tN1\t\r\nN\tCnt\tX\tY\r\n0\t1\t0.000\t0.000000\r\n"
                                   "1\t1\t10.000\t5.000000\r\n");
    writeLinearRef(QStringLiteral("F3"));
    setChannels({refChannel(QStringLiteral("F1")), refChannel(QStringLiteral("gone")), refChannel(QStringLiteral("F3"))});
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    LoadRefTables();
    gRefTable[3].Name = QStringLiteral("sub/N3"); // its folder does not exist
    const QByteArray f1 = TestEnv::ReadFile(refFile(QStringLiteral("F1")));

    // Into a new session folder, as the session dialog does.
    const QString newFolder = TestEnv::ScratchFolder() + QStringLiteral("/new/");
    ASSERT_TRUE(QDir().mkpath(newFolder));
    gSessionFolder = newFolder;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    SaveRefTables();

    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("Can't open file: ") + newFolder + QStringLiteral("sub/N3.ref"));
    EXPECT_EQ(QDir(newFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("N1.ref")});
    EXPECT_EQ(TestEnv::ReadFile(newFolder + QStringLiteral("N1.ref")), f1);

    // Once the failing table can be written, it is.
    gRefTable[3].Name = QStringLiteral("N3");
    SaveRefTables();
    EXPECT_EQ(QDir(newFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("N1.ref"), QStringLiteral("N3.ref")}));

    // A name read from a file never leads out of the session folder.
    gRefTable[3].Name = QStringLiteral("../escape");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    SaveRefTables();
    EXPECT_FALSE(QFile::exists(TestEnv::ScratchFolder() + QStringLiteral("/escape.ref")));
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + newFolder + QStringLiteral("../escape.ref"));

    // Nor does an empty name, a backslash or "..": each is refused the same way.
    for (const QString& name : {QStringLiteral("A..B"), QStringLiteral(".."), QString(), QStringLiteral("a\\b")}) {
        gRefTable[3].Name = name;
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        SaveRefTables();
        EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + newFolder + name + ".ref")
            << name.toStdString();
        EXPECT_FALSE(QFile::exists(newFolder + name + QStringLiteral(".ref"))) << name.toStdString();
    }
    EXPECT_EQ(Dialogs::Pending(), 0);
}

// ---- re-zeroing ----

TEST_F(RefTable, ReZeroShiftsByTheValueAtLog0PerSide)
{
    // Y runs 0..100 over X 0..1000; Log0 = 200 reads 20.
    struct Case {
        int16_t side;
        double y0, yN, min, max;
    } cases[] = {
        {1, -20, 80, -20, 80},
        {3, -20, 80, -20, 80},
        {2, 20, -80, -80, 20},
        {4, 20, -80, -80, 20},
        {0, 0, 100, -1, -1}, // other sides: the table as read, the row untouched
        {5, 0, 100, -1, -1},
    };
    writeLinearRef(QStringLiteral("S1"));
    for (const auto& c : cases) {
        ChannelRec ch = refChannel(QStringLiteral("S1"), c.side, 200);
        ch.Min = ch.Max = -1;
        setChannels({ch});
        LoadRefTables();
        // Twice in a row: each re-zero starts again from the file.
        for (int pass = 0; pass < 2; ++pass) {
            ReZeroRefChannels();
            const RefTableRec& t = gRefTable[1];
            EXPECT_DOUBLE_EQ(t.Y[0], c.y0) << "side " << c.side << " pass " << pass;
            EXPECT_DOUBLE_EQ(t.Y[10], c.yN) << "side " << c.side << " pass " << pass;
            EXPECT_EQ(t.X[2], 200) << "X is never shifted";
            EXPECT_DOUBLE_EQ(gSess.Calibr[1].Min, c.min) << "side " << c.side;
            EXPECT_DOUBLE_EQ(gSess.Calibr[1].Max, c.max) << "side " << c.side;
        }
        if (c.side == 1 || c.side == 3) {
            EXPECT_NEAR(RefTableValue(1, 200), 0, 1e-12) << "logical zero reads 0";
        }
    }
}

TEST_F(RefTable, ReZeroWithoutItsFileOrSlotLeavesTableAndRowAlone)
{
    writeLinearRef(QStringLiteral("S1"));
    setChannels({refChannel(QStringLiteral("S1"), 1, 200)});
    LoadRefTables();
    ReZeroRefChannel(1);
    const RefTableRec before = gRefTable[1];
    ASSERT_EQ(before.Y[0], -20);

    // The file has gone: reported, nothing changes.
    QFile::remove(refFile(QStringLiteral("S1")));
    gSess.Calibr[1].Log0 = 500;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    ReZeroRefChannel(1);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open reference table: ") + refFile(QStringLiteral("S1")));
    EXPECT_EQ(gRefTable[1].Y, before.Y);
    EXPECT_EQ(gSess.Calibr[1].Min, -20);
    EXPECT_EQ(gSess.Calibr[1].Max, 80);

    // A row whose Threshold names no slot handed out (0, or past the store) shifts nothing.
    writeLinearRef(QStringLiteral("S1"));
    for (double threshold : {0.0, 2.0, 40.0, -1.0}) {
        gSess.Calibr[1].Threshold = threshold;
        ReZeroRefChannel(1);
        EXPECT_FALSE(gRefTable[0].Loaded) << threshold;
        EXPECT_EQ(gRefTable.size(), 2u);
        EXPECT_EQ(gRefTable[1].Y, before.Y) << threshold;
    }
    // Rows outside the channel table are ignored.
    ReZeroRefChannel(0);
    ReZeroRefChannel(7);
    EXPECT_EQ(gRefTable[1].Y, before.Y);
}

// ---- smoothing ----

TEST_F(RefTable, SmoothingTwiceFollowsTheTrueCurveOfANoisyTable)
{
    // As the table builder lays it out: Y an even grid, X the noisy column.
    auto truth = [](double y) { return 1000 + 12 * y + 0.02 * y * y - 0.0004 * y * y * y; };
    RefTableRec t;
    t.N = 255;
    t.Name = QStringLiteral("noisy");
    uint32_t seed = 12345;
    for (int k = 0; k <= 255; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 20; // +-10 raw units
        t.Y[std::size_t(k)] = -30 + k * (100.0 / 255);
        t.X[std::size_t(k)] = truth(t.Y[std::size_t(k)]) + noise;
        t.Cnt[std::size_t(k)] = k % 9;
    }
    const RefTableRec raw = t;
    auto rms = [&](const RefTableRec& r, int from, int to) {
        double s = 0;
        for (int k = from; k <= to; ++k)
            s += std::pow(r.X[std::size_t(k)] - truth(r.Y[std::size_t(k)]), 2);
        return std::sqrt(s / (to - from + 1));
    };

    SmoothRefTable(t);
    SmoothRefTable(t);

    EXPECT_EQ(t.Y, raw.Y);
    EXPECT_EQ(t.Cnt, raw.Cnt);
    EXPECT_EQ(t.N, 255);
    EXPECT_LT(rms(t, 0, 255), 0.6 * rms(raw, 0, 255));
    // The three end points of each side come from the end fits too.
    EXPECT_LT(rms(t, 0, 2), 10);
    EXPECT_LT(rms(t, 253, 255), 10);
    for (int k : {0, 1, 2, 253, 254, 255})
        EXPECT_NE(t.X[std::size_t(k)], raw.X[std::size_t(k)]) << k;
    // The smoothed column still runs up, so the lookup finds every value.
    for (int k = 1; k <= 255; ++k)
        EXPECT_GT(t.X[std::size_t(k)], t.X[std::size_t(k - 1)]) << k;
}

TEST_F(RefTable, SmoothingFitsTheOriginalValuesOnly)
{
    // A straight table with one spike: only the centres whose seven points hold
    // the spike move. Fits that read already-smoothed values would carry it further.
    RefTableRec t;
    t.N = 199;
    for (int k = 0; k <= 199; ++k) {
        t.Y[std::size_t(k)] = k;
        t.X[std::size_t(k)] = 5 + 2.0 * k;
    }
    t.X[100] += 10;
    SmoothRefTable(t);
    for (int k = 0; k <= 199; ++k) {
        const double straight = 5 + 2.0 * k;
        if (std::abs(k - 100) <= 3)
            EXPECT_GT(std::abs(t.X[std::size_t(k)] - straight), 0.01) << k;
        else
            EXPECT_NEAR(t.X[std::size_t(k)], straight, 1e-9) << k;
    }
    // An exact cubic is kept, ends included.
    RefTableRec c;
    c.N = 20;
    for (int k = 0; k <= 20; ++k) {
        const double y = k * 0.5 - 3;
        c.Y[std::size_t(k)] = y;
        c.X[std::size_t(k)] = 2 - y + 0.3 * y * y + 0.05 * y * y * y;
    }
    const RefTableRec before = c;
    SmoothRefTable(c);
    for (int k = 0; k <= 20; ++k)
        EXPECT_NEAR(c.X[std::size_t(k)], before.X[std::size_t(k)], 1e-9) << k;
}

TEST_F(RefTable, SmoothingLeavesTablesWithoutAFitAlone)
{
    // Fewer than seven points: nothing to fit.
    RefTableRec small = makeTable({{3, 0}, {1, 1}, {4, 2}, {1, 3}, {5, 4}, {9, 5}});
    const auto smallX = small.X;
    SmoothRefTable(small);
    EXPECT_EQ(small.X, smallX);

    // Y all equal: every fit fails and X stays as it was.
    RefTableRec flat;
    flat.N = 10;
    for (int k = 0; k <= 10; ++k)
        flat.X[std::size_t(k)] = (k * 37) % 11;
    const auto flatX = flat.X;
    SmoothRefTable(flat);
    EXPECT_EQ(flat.X, flatX);
}

} // namespace
