// The raw calibration data file: its bytes, the round trip, the lenient point
// lines, the refused files and the automatic names.
#include "acquisition/mCalibFile.h"
#include "platform/Dialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mCalibFile;

namespace {

XclHeader SampleHeader()
{
    XclHeader h;
    h.Date = QDate(2024, 3, 7);
    h.Chan = 5;
    h.ParamID = QStringLiteral("G1");
    h.Auto = true;
    h.DTcur = 0.04;
    h.Q0 = -12.5;
    h.Q1 = 0.0123456789;
    h.R2 = 0.99871234;
    h.Lever = 0.88;
    h.SensorID = QStringLiteral("S-0815");
    return h;
}

const std::vector<CalPointRec> kPoints = {{1024, 0}, {2048.5, 12.25}, {16000, 250.125}, {-3, -0.5}};

} // namespace

TEST(CalibrationFile, BytesAreLaidOutFieldByField)
{
    const QByteArray expected = "Raw Calibration Data\r\n"
                                "07/03/24\t05\tG1\tAuto\tFreq=\t25.0000\tQ0=\t-12.5000\tQ1=\t0.012345679\t"
                                "R=\t0.998712\tLever=\t0.880000\tSensID=\tS-0815\t\r\n"
                                "0\t0.000000\t1024.00\t\r\n"
                                "1\t12.2500\t2048.50\t\r\n"
                                "2\t250.125\t16000\t\r\n"
                                "3\t-0.500000\t-3.00000\t\r\n";
    EXPECT_EQ(XclBytes(SampleHeader(), kPoints, 4), expected);

    // Only the points counted are written; manual mode, no sample period.
    XclHeader h = SampleHeader();
    h.Auto = false;
    h.DTcur = 0;
    h.Chan = 123;
    const QByteArray two = XclBytes(h, kPoints, 2);
    EXPECT_TRUE(two.contains("\t123\tG1\tManual\tFreq=\t0.000000\t"));
    EXPECT_EQ(two.count("\r\n"), 4);
    h.Chan = 0;
    EXPECT_TRUE(XclBytes(h, kPoints, 0).contains("/24\t00\tG1\t"));
}

TEST(CalibrationFile, RoundTripIsByteExactAndGivesThePointsBack)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/c.xcl");
    ASSERT_TRUE(WriteXcl(path, SampleHeader(), kPoints, 4));
    const QByteArray written = TestEnv::ReadFile(path);
    EXPECT_EQ(written, XclBytes(SampleHeader(), kPoints, 4));

    XclContents c;
    ASSERT_EQ(ReadXcl(path, c), ReadResult::Ok);
    EXPECT_EQ(c.Chan, 5);
    EXPECT_EQ(c.Q0, -12.5);
    EXPECT_EQ(c.Q1, 0.012345679);
    EXPECT_EQ(c.R2, 0.998712);
    EXPECT_EQ(c.SensorID, QStringLiteral("S-0815"));
    ASSERT_EQ(c.Points.size(), kPoints.size());
    for (size_t i = 0; i < kPoints.size(); ++i) {
        EXPECT_EQ(c.Points[i].Logical, kPoints[i].Logical) << i;
        EXPECT_EQ(c.Points[i].Physical, kPoints[i].Physical) << i;
    }

    // Written again from what was read, the file comes out the same.
    XclHeader h = SampleHeader();
    h.Q0 = c.Q0;
    h.Q1 = c.Q1;
    h.R2 = c.R2;
    ASSERT_TRUE(WriteXcl(path, h, c.Points, int32_t(c.Points.size())));
    EXPECT_EQ(TestEnv::ReadFile(path), written);
    // Nothing but the file is left in the folder (no temporary file).
    EXPECT_EQ(QDir(TestEnv::ScratchFolder()).entryList(QDir::Files), QStringList{QStringLiteral("c.xcl")});
}

TEST(CalibrationFile, PointLinesAreReadLeniently)
{
    struct Case {
        const char* line;
        double physical, logical;
    };
    const Case cases[] = {
        {"3\t100\t2048\t", 100, 2048},
        {"3\t100\t2048", 100, 2048}, // no final TAB: the text after the last TAB is the logical value
        {"7\t55\t", 55, 0},
        {"3\t100", 0, 100},
        {"", 0, 0},
        {"4096", 0, 4096},           // no TAB: the whole line is the logical value
        {"1\t2\t3\t4\t", 2, 3},      // a fourth piece is ignored
        {"1\t 12.5kg\tabc\t", 12.5, 0},
        {"x\t-1e2\t+3.5E1\t", -100, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CalPointRec p = ParsePointLine(QString::fromLatin1(c.line));
        EXPECT_EQ(p.Physical, c.physical);
        EXPECT_EQ(p.Logical, c.logical);
    }
}

TEST(CalibrationFile, HeaderFieldsAndPointsOfOddFiles)
{
    XclContents c;
    c.Chan = 9;
    c.Q0 = 1;
    c.Q1 = 2;
    c.R2 = 3;
    c.SensorID = QStringLiteral("old");
    c.Points = {{1, 1}};

    // A short header line keeps what it does not hold; no point lines, no points.
    ASSERT_EQ(ParseXcl(QStringLiteral("Raw Calibration Data\r\n01/01/24\t12\tA1\tManual\tFreq=\t25\tQ0=\t4.5\t"), c),
              ReadResult::Ok);
    EXPECT_EQ(c.Chan, 12);
    EXPECT_EQ(c.Q0, 4.5);
    EXPECT_EQ(c.Q1, 2);
    EXPECT_EQ(c.R2, 3);
    EXPECT_EQ(c.SensorID, QStringLiteral("old"));
    EXPECT_TRUE(c.Points.empty());

    // An empty line in the points is the point (0, 0); the final line end opens no line.
    ASSERT_EQ(ParseXcl(QStringLiteral("Raw Calibration Data\r\nh\t2.5\r\n0\t1\t2\t\r\n\r\n2\t3\t4\t\r\n"), c),
              ReadResult::Ok);
    EXPECT_EQ(c.Chan, 2); // 2.5 rounds to the even neighbour
    ASSERT_EQ(c.Points.size(), 3u);
    EXPECT_EQ(c.Points[1].Logical, 0);
    EXPECT_EQ(c.Points[1].Physical, 0);
    EXPECT_EQ(c.Points[2].Logical, 4);
}

TEST(CalibrationFile, RefusedFilesLeaveTheContentsAndSayWhy)
{
    const QString folder = TestEnv::ScratchFolder();
    XclContents c;
    c.Chan = 4;
    c.Points = {{5, 6}};

    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file
        ReadResult result;
        QString message;
    };
    const QString wrongCase = folder + QStringLiteral("/case.xcl");
    const QString other = folder + QStringLiteral("/other.xcl");
    const QString missing = folder + QStringLiteral("/missing.xcl");
    const Case cases[] = {
        {"title in other letter case", "raw calibration data\r\nx\t7\t\r\n1\t2\t3\t\r\n", ReadResult::NotCalibration,
         wrongCase + QStringLiteral(" is not a Calibration Data File.")},
        {"another file", "Reference Table\r\n", ReadResult::NotCalibration,
         other + QStringLiteral(" is not a Calibration Data File.")},
        {"missing", {}, ReadResult::CantOpen, QStringLiteral("Can't open file: ") + missing},
    };
    const QString paths[] = {wrongCase, other, missing};
    for (int i = 0; i < 3; ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        if (!k.bytes.isEmpty())
            TestEnv::WriteFile(paths[i], k.bytes);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        EXPECT_EQ(ReadXcl(paths[i], c), k.result);
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_EQ(Dialogs::History().back().text, k.message);
        EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::OK);
        EXPECT_EQ(c.Chan, 4);
        ASSERT_EQ(c.Points.size(), 1u);
    }
}

TEST(CalibrationFile, AutomaticNamesCountUpWhileTakenAndFailedWritesSaySo)
{
    const QString folder = TestEnv::ScratchFolder() + u'/';
    EXPECT_EQ(AutoStem(folder, QStringLiteral("Sess"), 5, QStringLiteral("S1")), folder + QStringLiteral("Sess_05_S1"));
    EXPECT_EQ(AutoStem(folder, QStringLiteral("Sess"), 123, QStringLiteral("S 2")), folder + QStringLiteral("Sess_123_S 2"));
    // A Sensor ID that is no plain file name gives no name at all, so it never leads out of the folder.
    for (const char* id : {"", " ", "../up", "a/b", "a\\b", ".."}) {
        EXPECT_TRUE(AutoStem(folder, QStringLiteral("Sess"), 1, QString::fromUtf8(id)).isEmpty()) << id;
        EXPECT_TRUE(FreeFileName(AutoStem(folder, QStringLiteral("Sess"), 1, QString::fromUtf8(id))).isEmpty()) << id;
    }

    const QString stem = AutoStem(folder, QStringLiteral("Sess"), 5, QStringLiteral("S1"));
    QStringList names;
    for (int k = 0; k < 3; ++k) {
        const QString name = FreeFileName(stem);
        names << QFileInfo(name).fileName();
        ASSERT_TRUE(WriteXcl(name, SampleHeader(), kPoints, 1));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sess_05_S1.xcl"), QStringLiteral("Sess_05_S1_01.xcl"),
                                  QStringLiteral("Sess_05_S1_02.xcl")}));

    // A file that cannot be written is reported.
    const QString nowhere = folder + QStringLiteral("no such folder/x.xcl");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(WriteXcl(nowhere, SampleHeader(), kPoints, 4));
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + nowhere);
}

TEST(CalibrationFile, AFullDiskKeepsTheOldFileWhole)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/Sess_05_S1.xcl");
    TestEnv::WriteFile(path, XclBytes(SampleHeader(), kPoints, 1));
    ExpectFailedWriteKeepsFile(
        path, 64, [&] { return WriteXcl(path, SampleHeader(), kPoints, 4); },
        QStringLiteral("Can't open file: ") + path);
}
