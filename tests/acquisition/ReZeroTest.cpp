// The numbers behind re-zeroing: group IDs, the channels a row can take,
// logical and physical values, new offsets, and storing the zeros into the
// session (channel rows, reference tables, ".bak" then the file) or into the
// settings file for the calibrator.
#include "acquisition/mReZero.h"
#include "acquisition/mRefTable.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

ChannelRec Row(int chan, const char* id, double q0, double q1, int16_t mode = 0)
{
    ChannelRec r;
    r.Chan = chan;
    r.ParamID = QString::fromLatin1(id);
    r.Q0 = q0;
    r.Q1 = q1;
    r.ProcMode = mode;
    return r;
}

// A straight table Y = X / 2 over X = 0, 50 ... 400 (nine points).
RefTableRec HalfTable(const QString& name)
{
    RefTableRec t;
    t.N = 8;
    t.Name = name;
    for (int i = 0; i <= 8; ++i) {
        t.Cnt[size_t(i)] = 1;
        t.X[size_t(i)] = 50.0 * i;
        t.Y[size_t(i)] = 25.0 * i;
    }
    return t;
}

} // namespace

TEST(ReZeroCalc, GroupsNameEightParameterIDsEach)
{
    const std::pair<int, const char*> groups[] = {{1, "A"}, {2, "V"}, {3, "H"}, {4, "S"}, {5, "G"}};
    for (const auto& [g, letter] : groups) {
        SCOPED_TRACE(g);
        const QStringList ids = mReZero::GroupParamIDs(g);
        ASSERT_EQ(ids.size(), 8);
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(ids[c - 1], QString::fromLatin1(letter) + QString::number(c));
    }
    EXPECT_TRUE(mReZero::GroupParamIDs(0).isEmpty());
    EXPECT_TRUE(mReZero::GroupParamIDs(6).isEmpty());
    EXPECT_TRUE(mReZero::GroupParamID(3, 9).isEmpty());
}

TEST(ReZeroCalc, ARowTakesChannelsOfTheTableThatTheSampleCarries)
{
    gSess.Calibr.resize(90);
    const std::pair<int, bool> cases[] = {{-1, false}, {0, false}, {1, true}, {84, true}, {85, false}, {89, false}};
    for (const auto& [ch, ok] : cases)
        EXPECT_EQ(mReZero::IsRowChannel(ch), ok) << ch;
    gSess.Calibr.resize(5);
    EXPECT_TRUE(mReZero::IsRowChannel(4));
    EXPECT_FALSE(mReZero::IsRowChannel(5));
}

TEST(ReZeroCalc, LogicalValuesRoundHalvesToEven)
{
    const std::pair<double, int32_t> cases[] = {{200, 200},    {199.5, 200}, {200.5, 200}, {-0.5, 0},
                                                {-1.5, -2},    {1234.4, 1234}, {-7.6, -8}};
    for (const auto& [raw, logical] : cases)
        EXPECT_EQ(mReZero::LogicalValue(raw), logical) << raw;
}

TEST(ReZeroCalc, NewOffsetMakesTheLogicalValueReadZero)
{
    struct Case {
        double q1, logical, q0;
        const char* shown; // pattern "00.0000"
    };
    const Case cases[] = {
        {0.5, 200, -100, "-100.0000"}, {2, -10, 20, "20.0000"},     {0.0125, 37, -0.4625, "-00.4625"},
        {0, 123, 0, "00.0000"},        {0.5, 0, 0, "00.0000"},      {-3, 4, 12, "12.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const double q0 = mReZero::NewOffset(c.q1, c.logical);
        EXPECT_DOUBLE_EQ(q0, c.q0);
        EXPECT_FALSE(std::signbit(q0) && q0 == 0);
        EXPECT_EQ(NumText::Format(q0, QStringLiteral("00.0000")), QString::fromLatin1(c.shown));
        // The offset makes the logical value read 0 on the straight line.
        EXPECT_NEAR(c.q1 * c.logical + q0, 0, 1e-12);
    }
}

TEST(ReZeroCalc, PhysicalValuesFollowTheChannelsConversion)
{
    gSess.Calibr = {ChannelRec{}, Row(1, "A1", -1, 2, 0), Row(2, "H1", -1, 2, 3), Row(3, "H2", 0, 0, 2),
                    Row(4, "G1", 0, 0, 4), Row(5, "X", -1, 2, 7)};
    ChannelRec& two = gSess.Calibr[3];
    two.Qup0 = 1, two.Qup1 = 10, two.Qup2 = 0;
    two.Qdn0 = -1, two.Qdn1 = 20, two.Qdn2 = 0;
    gSess.Calibr[4].Threshold = 1;
    gRefTable = {RefTableRec{}, HalfTable(QStringLiteral("R1"))};

    struct Case {
        int16_t ch;
        int32_t logical;
        double phys;
    };
    const Case cases[] = {
        {1, 10, 19},   // linear
        {2, -10, 21},  // absolute
        {3, 5, 51},    // square two lines, previous 0: positive takes the up curve
        {3, -5, -101}, // negative takes the down curve
        {3, 0, 0},     // zero: the mean of 1 and -1
        {4, 100, 50},  // reference table
        {5, 10, 19},   // unknown mode: linear
        {6, 10, 0},    // not a row of the table
        {0, 10, 0},    // row 0 is no channel
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(mReZero::PhysicalValue(c.ch, c.logical), c.phys) << c.ch << " " << c.logical;

    gAutoCalQ0 = -4;
    gAutoCalQ1 = 0.25;
    EXPECT_DOUBLE_EQ(mReZero::CalibratorValue(200), 46);
    EXPECT_DOUBLE_EQ(mReZero::CalibratorValue(-8), -6);
}

// ---------------------------------------------------------------------------
// Storing

class ReZeroSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Zero"), 61);
        gSess.Calibr = {ChannelRec{}, Row(1, "H1", 5, 0.5), Row(2, "H2", 6, 0.25), Row(3, "G1", 0, 1, 4)};
        gSess.Calibr[1].Log0 = 11;
        ChannelRec& g = gSess.Calibr[3];
        g.SensorID = QStringLiteral("REF1");
        g.Side = 1;
        ASSERT_TRUE(mRefTable::WriteRefTable(gSessionFolder + QStringLiteral("REF1.ref"), HalfTable("REF1")));
        mRefTable::LoadRefTables();
        ASSERT_EQ(gSess.Calibr[3].Threshold, 1);
        ASSERT_TRUE(mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any")));
        before = TestEnv::ReadFile(path);
    }

    SessionRec ReadBack()
    {
        SessionRec rec;
        EXPECT_TRUE(mTextIO::ReadSessionFile(path, rec, QStringLiteral("Non")));
        return rec;
    }

    QString path;
    QByteArray before;
};

TEST_F(ReZeroSaveTest, ZerosGoIntoTheRowsTablesAndTheFileAfterABackup)
{
    const std::vector<mReZero::RowZero> zeros = {{1, -100, 200}, {3, -40, 40}, {9, 1, 1}, {0, 2, 2}};
    ASSERT_TRUE(mReZero::SaveSessionZeros(zeros));

    // In memory: the rows named, nothing else.
    EXPECT_EQ(gSess.Calibr[1].Q0, -100);
    EXPECT_EQ(gSess.Calibr[1].Log0, 200);
    EXPECT_EQ(gSess.Calibr[2].Q0, 6);
    EXPECT_EQ(gSess.Calibr[2].Log0, 0);
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.25);
    // The reference table is shifted from its file so that raw 40 reads 0.
    EXPECT_NEAR(mRefTable::RefTableValue(1, 40), 0, 1e-9);
    EXPECT_NEAR(gRefTable[1].Y[0], -20, 1e-9);
    EXPECT_NEAR(gSess.Calibr[3].Min, -20, 1e-9);
    EXPECT_NEAR(gSess.Calibr[3].Max, 180, 1e-9);

    // The backup holds the file as it was, the file the new zeros.
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(path)), before);
    const SessionRec rec = ReadBack();
    ASSERT_EQ(rec.Calibr.size(), 4u);
    EXPECT_EQ(rec.Calibr[1].Q0, -100);
    EXPECT_EQ(rec.Calibr[1].Log0, 200);
    EXPECT_EQ(rec.Calibr[3].Q0, -40);
    EXPECT_EQ(rec.Calibr[3].Log0, 40);
    EXPECT_EQ(rec.Calibr[2].Q0, 6);
    // The table's file keeps the table as calibrated.
    RefTableRec onDisk;
    ASSERT_GT(mRefTable::ReadRefTable(gSessionFolder + QStringLiteral("REF1.ref"), onDisk), 0);
    EXPECT_EQ(onDisk.Y[0], 0);

    // Saving the same zeros again shifts the table from its file once more, not twice.
    ASSERT_TRUE(mReZero::SaveSessionZeros(zeros));
    EXPECT_NEAR(gRefTable[1].Y[0], -20, 1e-9);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(ReZeroSaveTest, WithoutABackupNothingChanges)
{
    // A folder where the backup should go: the copy cannot be made.
    ASSERT_TRUE(QDir().mkpath(mGlobFunc::BackupPath(path)));
    const SessionRec mem = gSess;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mReZero::SaveSessionZeros({{1, -100, 200}, {3, -40, 40}}));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + mGlobFunc::BackupPath(path));
    EXPECT_EQ(TestEnv::ReadFile(path), before);
    EXPECT_EQ(gSess.Calibr[1].Q0, mem.Calibr[1].Q0);
    EXPECT_EQ(gSess.Calibr[1].Log0, mem.Calibr[1].Log0);
    EXPECT_EQ(gSess.Calibr[3].Log0, 0);
    EXPECT_EQ(gRefTable[1].Y[0], 0);
}

TEST_F(ReZeroSaveTest, AFailedWriteIsReported)
{
    gCurrentFile = TestEnv::ScratchFolder() + QStringLiteral("/missing/Zero.txt");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mReZero::SaveSessionZeros({{1, -100, 200}}));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("Can't open file: ")));
    EXPECT_FALSE(QFile::exists(gCurrentFile));
}

TEST(ReZeroCalc, TheCalibratorsZeroGoesIntoTheSettingsFile)
{
    gAutoCalCh = 3;
    gAutoCalQ0 = 1.5;
    gAutoCalQ1 = 0.0123456789;
    ASSERT_TRUE(mReZero::SaveCalibratorZero(7, -2.25));
    EXPECT_EQ(gAutoCalCh, 7);
    EXPECT_EQ(gAutoCalQ0, -2.25);
    EXPECT_EQ(gAutoCalQ1, 0.0123456789);
    const QString ini = QString::fromUtf8(TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini"))));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalCh=7\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalQ0=-2.25000000\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalQ1=0.01234568\r\n")));
}
