/*
 * Tests the session text-file reader and writer (ReadSessionFile, WriteSessionFile, and the
 * LineReader and LineWriter helpers) against checked-in fixtures and against small files built on
 * the spot in a scratch folder. A session file is CR LF lines grouped into named sections, each
 * closed by a line whose first field is "End", with rows of TAB-separated fields that usually end
 * in a TAB, and "EOF" at the very end. Reading into gSess also feeds shared globals (gKeyMode,
 * gCrewN, gSessInboard, gVidDots and others), so tests set the globals they rely on before reading
 * or writing. Failure paths queue a dialog answer first and then check the message kept in
 * Dialogs::History.
 */
#include "acquisition/mRefTable.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "core/mVidDigit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <iomanip>
#include <random>

using namespace mTextIO;

namespace {

// Builds the path of a checked-in fixture under the KESTANE_FIXTURES folder, a string-literal
// macro spliced in at compile time; the name is taken as UTF-8.
QString fixture(const char* name)
{
    return QStringLiteral(KESTANE_FIXTURES "/") + QString::fromUtf8(name);
}

// Every file a test writes goes under TestEnv's scratch folder. Two tests count that folder's
// entries to prove that no temporary file was left behind, so helpers write there only the files
// they are asked to name.
QString scratch(const QString& name)
{
    return TestEnv::ScratchFolder() + u'/' + name;
}

// A file of the given lines, each ended by CR LF.
QString makeFile(const QString& name, const QStringList& lines)
{
    const QString p = scratch(name);
    // The lines are joined with CR LF and one more CR LF is added, so the file ends the way the
    // writer's own output does: {"Crew", "End"} becomes "Crew\r\nEnd\r\n".
    TestEnv::WriteFile(p, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return p;
}

QStringList linesOf(const QString& path)
{
    // Chopping the final CR LF first keeps split from adding an empty last element, so
    // "A\r\nB\r\n" gives two lines and last() is the file's real final line, which the "EOF"
    // checks rely on. A file whose lines end in LF alone comes back as one line.
    QString t = QString::fromUtf8(TestEnv::ReadFile(path));
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t.split(QStringLiteral("\r\n"));
}

// Points at the first differing line, which reads far better than two blobs.
void expectSameLines(const QString& got, const QString& want)
{
    // Compares pairs only up to the shorter list and reports just the first differing line, then
    // returns; the size check runs only when every shared line matched.
    const QStringList g = linesOf(got), w = linesOf(want);
    for (qsizetype i = 0; i < std::min(g.size(), w.size()); ++i)
        if (g[i] != w[i]) {
            ADD_FAILURE() << "line " << i + 1 << "\n got: " << g[i].toStdString() << "\nwant: " << w[i].toStdString();
            return;
        }
    EXPECT_EQ(g.size(), w.size());
}

// The line after the section's name line plus `row` (0 = first row), split at TABs.
QStringList sectionRow(const QString& path, const QString& section, int row)
{
    const QStringList l = linesOf(path);
    // indexOf matches a whole line, so a section name standing inside a row does not count, and
    // only the first section of that name is looked at. The wanted line is at + 1 + row: with
    // lines {"Crew", "1\t2\t", "End"} and row 0 it is "1\t2\t", which splits into {"1", "2", ""}.
    // A missing section or a row past the end gives an empty list.
    const qsizetype at = l.indexOf(section);
    if (at < 0 || at + 1 + row >= l.size())
        return {};
    return l[at + 1 + row].split(u'\t');
}

QString row(const QStringList& fields)
{
    // The trailing TAB closes the last field as the writer's rows do. Split back up, such a row
    // has one more, empty, element, which is why tests expect fields + 1 items or append an empty
    // QString to an expected row.
    return fields.join(u'\t') + u'\t';
}

void answerOK()
{
    // Queues an OK answer for the next dialog, so the "can't open" message a failing read or write
    // shows is answered without a user; it must be queued before the call that shows it.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
}

void expectCantOpen(const QString& path)
{
    // The ASSERT stops the test before back() would be taken on an empty history. Both the message
    // text, which ends in the path as passed, and the OK-only buttons are checked.
    ASSERT_FALSE(Dialogs::History().empty());
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + path);
    EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::OK);
}

} // namespace

// ---- whole files ----

TEST(SessionFile, ReadsSystemMode61SessionIntoEveryField)
{
    gExpSTD = 1;
    // Mode "Any" reads every section. The file's title is its base name, without folder or
    // extension, as gFileTitle shows.
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    // An empty dialog history means the whole read raised no message.
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(gFileTitle, QStringLiteral("session61"));

    const MainRec& m = gSess.Main;
    EXPECT_EQ(m.SysMode, 61);
    EXPECT_EQ(m.ChanCount, 3);
    EXPECT_EQ(m.SampleCount, 7);
    EXPECT_EQ(m.Slaves, 2);
    EXPECT_DOUBLE_EQ(m.SamplePeriod, 0.04);
    EXPECT_EQ(m.KeyMode, 1);
    EXPECT_EQ(m.KeyChanID, QStringLiteral("A1"));
    EXPECT_FLOAT_EQ(m.Threshold, 15.25f);
    EXPECT_EQ(m.SlaveChans, 10);
    EXPECT_TRUE(m.Wireless);
    EXPECT_EQ(m.View1Count, 2);
    // The key mode in "Main" reaches gKeyMode because the record read into is gSess.
    EXPECT_EQ(gKeyMode, 1);

    const SessInfoRec& s = gSess.Sess;
    EXPECT_EQ(s.SessName, QStringLiteral("Regatta Test"));
    EXPECT_EQ(s.SessDate, QDate(2018, 3, 22));
    EXPECT_EQ(s.Place, QStringLiteral("Lake Bled"));
    EXPECT_EQ(s.Coach, QStringLiteral("J. Smith"));
    EXPECT_EQ(s.Gender, QStringLiteral("M"));
    EXPECT_EQ(s.BoatType, QStringLiteral("2x"));
    EXPECT_EQ(s.Category, QStringLiteral("L"));
    EXPECT_EQ(s.AgeGroup, QStringLiteral("A"));
    EXPECT_EQ(s.SessNum, QStringLiteral("3"));
    EXPECT_FLOAT_EQ(s.AirTemp, 18.5f);
    EXPECT_FLOAT_EQ(s.WaterTemp, 16.0f);
    EXPECT_FLOAT_EQ(s.TestDistance, 2000.0f);
    EXPECT_EQ(s.BoatMake, QStringLiteral("Empacher"));
    EXPECT_FLOAT_EQ(s.BoatMass, 27.5f);
    EXPECT_FLOAT_EQ(s.BoatHeight, 350.0f);
    EXPECT_FLOAT_EQ(s.BoatLength, 9.9f);
    EXPECT_EQ(s.Comment, QStringLiteral("calm water"));

    // Crew, channel, boat, descriptor and curve tables keep element 0 unused, so two rowers give
    // size 3 and gCrewN 2, and three channels give Calibr size 4.
    ASSERT_EQ(gSess.Crew.size(), 3u);
    EXPECT_EQ(gCrewN, 2);
    const CrewRec& c = gSess.Crew[2];
    // Source is no field of the crew row: it is filled from the title of the file being read.
    EXPECT_EQ(c.Source, QStringLiteral("session61"));
    EXPECT_EQ(c.Seat, 2);
    EXPECT_EQ(c.Side, 2);
    EXPECT_EQ(c.Name, QString::fromUtf8("Björn Åberg"));
    EXPECT_EQ(c.RowerID, QStringLiteral("R002"));
    EXPECT_FLOAT_EQ(c.Height, 1.92f);
    EXPECT_FLOAT_EQ(c.Weight, 95.5f);
    EXPECT_EQ(c.Club, QStringLiteral("Club B"));
    EXPECT_EQ(c.Sex, QStringLiteral("M"));
    EXPECT_EQ(c.WeightGroup, QStringLiteral("H"));
    EXPECT_EQ(c.BirthDate, QDate(2001, 11, 17));
    EXPECT_EQ(c.RowingStartDate, QDate(2014, 4, 15));
    EXPECT_FLOAT_EQ(c.Foot, 260.0f);
    EXPECT_FLOAT_EQ(c.Wrist, 82.0f);
    EXPECT_FLOAT_EQ(c.ShouldersWidth, 430.0f);
    EXPECT_FLOAT_EQ(c.AnkleFlexion, 15.0f);
    EXPECT_FLOAT_EQ(c.AnkleExtension, 28.0f);
    EXPECT_FLOAT_EQ(c.HipsToSeat, 97.0f);

    // Main.ChanCount 3 is the Calibr size less its unused element 0.
    ASSERT_EQ(gSess.Calibr.size(), 4u);
    const ChannelRec& a = gSess.Calibr[1];
    EXPECT_EQ(a.Chan, 1);
    EXPECT_EQ(a.ParamID, QStringLiteral("A1"));
    EXPECT_EQ(a.Mode, 1);
    EXPECT_DOUBLE_EQ(a.Lever, 0.88);
    EXPECT_DOUBLE_EQ(a.Q0, -34.5678);
    EXPECT_DOUBLE_EQ(a.Q1, 0.012345679);
    EXPECT_DOUBLE_EQ(a.Q2, 0.000123);
    EXPECT_DOUBLE_EQ(a.Min, -60);
    EXPECT_DOUBLE_EQ(a.Rmain, 0.999876);
    EXPECT_DOUBLE_EQ(a.Log0, 2048);
    EXPECT_DOUBLE_EQ(a.Threshold, 12.5);
    EXPECT_DOUBLE_EQ(a.Qup0, 1.5);
    EXPECT_DOUBLE_EQ(a.Qdn0, 1.25);
    EXPECT_DOUBLE_EQ(a.Rdn, 0.98);
    EXPECT_EQ(a.SensorID, QStringLiteral("SN123"));
    const ChannelRec& g = gSess.Calibr[3];
    EXPECT_EQ(g.Chan, 3);
    EXPECT_EQ(g.Side, 2);
    EXPECT_EQ(g.Visible, 0);
    EXPECT_EQ(g.ProcMode, 2);
    EXPECT_DOUBLE_EQ(g.Qup1, -2.5);
    EXPECT_DOUBLE_EQ(g.Qdn2, 0.001);
    EXPECT_EQ(gSess.Calibr[2].RefTabFN, QStringLiteral("ref.txt"));
    // The reference tables were reloaded for the channels just read.
    EXPECT_EQ(gRefTable.size(), 1u);

    // Display tables start at row 0: three rows, and View1Count 2 is the index of the last one.
    ASSERT_EQ(gSess.View1.size(), 3u);
    const ViewRec& v = gSess.View1[1];
    EXPECT_EQ(v.Seat, 1);
    EXPECT_EQ(v.ID, QStringLiteral("H1"));
    EXPECT_EQ(v.Mode, 1);
    EXPECT_EQ(v.AverMode, 1);
    EXPECT_EQ(v.Color, 65280);
    EXPECT_FLOAT_EQ(v.MinYPar, -5.5f);
    EXPECT_FLOAT_EQ(v.Y2, 0.8f);
    EXPECT_EQ(v.Offset, -3);
    EXPECT_EQ(v.Arguments, QStringLiteral("A1,G1"));
    EXPECT_EQ(v.Criteria, QStringLiteral("crit"));
    EXPECT_EQ(v.CritSTD, QStringLiteral("std"));
    EXPECT_EQ(gSess.View1[0].Functions, QStringLiteral("Mod."));
    EXPECT_EQ(gSess.View1[2].Oper, 8);
    EXPECT_FLOAT_EQ(gSess.View1[2].Options, 12);
    EXPECT_EQ(gSess.View3.size(), 1u);
    ASSERT_EQ(gSess.View4.size(), 2u);
    EXPECT_EQ(gSess.View4[1].DiamFontXY, QStringLiteral("5,10,0,0"));

    ASSERT_EQ(gSess.Boat.size(), 3u);
    const BoatRec& b = gSess.Boat[1];
    EXPECT_FLOAT_EQ(b.OarInboard, 0.88f);
    EXPECT_FLOAT_EQ(b.BladeArea, 800);
    EXPECT_FLOAT_EQ(b.OarPitchL, 2.5f);
    EXPECT_FLOAT_EQ(b.OarCMTop, 0.8f);
    EXPECT_FLOAT_EQ(b.XSeat, 1200);
    EXPECT_FLOAT_EQ(b.HalfSpan, 160);
    EXPECT_FLOAT_EQ(b.GatePitchL90, -0.5f);
    EXPECT_FLOAT_EQ(b.Reserved, 12345);
    EXPECT_EQ(b.OarType, QStringLiteral("Smoothie"));
    EXPECT_EQ(b.Comment, QStringLiteral("boat one"));
    EXPECT_EQ(b.Source, QStringLiteral("session61"));

    ASSERT_EQ(gSess.Desc.size(), 3u);
    const SampleRec& d = gSess.Desc[2];
    EXPECT_EQ(d.SampleID, QStringLiteral("S02"));
    EXPECT_EQ(d.ParCount, 3);
    EXPECT_EQ(d.DataCount, 4);
    EXPECT_DOUBLE_EQ(d.TestTime, 45.25);
    EXPECT_EQ(d.StrokeCount, 15);
    EXPECT_DOUBLE_EQ(d.Rate, 36);
    EXPECT_DOUBLE_EQ(d.RateDev, 1.25);
    EXPECT_DOUBLE_EQ(d.Finish, 50.25);
    EXPECT_DOUBLE_EQ(d.DistReal, 380.5);
    EXPECT_DOUBLE_EQ(d.TimeReal, 70);
    EXPECT_EQ(d.RawFN, QStringLiteral("Regatta_002.zqr"));
    EXPECT_EQ(d.VideoStrN, 2);
    EXPECT_EQ(d.VideoFN, QStringLiteral("clip2"));
    EXPECT_EQ(gSess.Desc[1].Comment, QStringLiteral("first piece"));

    ASSERT_EQ(gSess.DataCols.size(), 7u);
    const ColumnRec& col = gSess.DataCols[2];
    EXPECT_EQ(col.SampleID, QStringLiteral("S01"));
    EXPECT_EQ(col.ParamID, QStringLiteral("H1"));
    EXPECT_EQ(col.Seat, 1);
    EXPECT_EQ(col.Source, QStringLiteral("session61"));
    ASSERT_EQ(col.Values.size(), 5u);
    // Curve values come back with the digits the file holds, not with any more precision.
    EXPECT_DOUBLE_EQ(col.Values[1], 12.3457);
    EXPECT_DOUBLE_EQ(col.Values[4], -0.012346);
    EXPECT_EQ(gSess.DataCols[6].Side, 2);
    EXPECT_EQ(gSess.StdCols.size(), 3u);
    ASSERT_EQ(gSess.ModelCols.size(), 2u);
    EXPECT_DOUBLE_EQ(gSess.ModelCols[1].Values[2], 410);

    // Points, segments and video rows land in globals here because the record read into is gSess;
    // gVidDotsN 2 and gVidSegsN 1 are each table's size less one.
    ASSERT_EQ(gVidDots.size(), 3u);
    EXPECT_EQ(gVidDots[0].PointName, QStringLiteral("Hip"));
    EXPECT_EQ(gVidDots[0].IsAngle, 1);
    EXPECT_EQ(gVidDotsN, 2);
    ASSERT_EQ(gVidSegs.size(), 2u);
    EXPECT_EQ(gVidSegs[1].EndPointID, QStringLiteral("P3"));
    EXPECT_EQ(gVidSegs[1].EndPointN, 2);
    EXPECT_FLOAT_EQ(gVidSegs[0].X2, 30.5f);
    EXPECT_EQ(gVidSegsN, 1);
    ASSERT_EQ(gVidDigit.VideoID.size(), 2u);
    const VideoIDRec& vid = gVidDigit.VideoID[0];
    EXPECT_EQ(vid.VideoFN, QStringLiteral("clip1"));
    EXPECT_EQ(vid.Saved, 1);
    EXPECT_EQ(vid.FrameCount, 250);
    EXPECT_FLOAT_EQ(vid.Duration, 10);
    EXPECT_EQ(vid.PointsUBound, 2);
}

TEST(SessionFile, RewritesSystemMode61SessionByteForByte)
{
    gExpSTD = 1;
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    const QString out = scratch(QStringLiteral("Regatta Test.txt"));
    ASSERT_TRUE(WriteSessionFile(out, gSess, QStringLiteral("Any")));
    // The line-by-line check runs first only because its failure names the line; the byte check
    // after it also catches line-ending and trailing-byte differences that linesOf hides.
    expectSameLines(out, fixture("session61.txt"));
    EXPECT_TRUE(TestEnv::ReadFile(out) == TestEnv::ReadFile(fixture("session61.txt")));
    // Nothing is left beside the file but the file itself.
    EXPECT_EQ(QDir(TestEnv::ScratchFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SessionFile, OldLayoutSessionReadsAndRewritesByteForByte)
{
    // The old layout has no "Main" section, so the system mode stays 0 and the oar values on the
    // "Sess" line go to gSessInboard, gSessOarLength and gSessBladeLength.
    ASSERT_TRUE(ReadSessionFile(fixture("session_old.txt"), gSess, QStringLiteral("Any")));
    EXPECT_EQ(gSess.Main.SysMode, 0);
    EXPECT_EQ(gSess.Sess.SessName, QStringLiteral("Endurance"));
    EXPECT_EQ(gSess.Sess.SessDate, QDate(2007, 6, 5));
    EXPECT_EQ(gSess.Sess.AgeGroup, QStringLiteral("J"));
    EXPECT_FLOAT_EQ(gSessInboard, 0.88f);
    EXPECT_FLOAT_EQ(gSessOarLength, 2.98f);
    EXPECT_FLOAT_EQ(gSessBladeLength, 0.5f);
    // Channel and boat rows lead with the session name, which is not a field of theirs;
    // a name beginning with "End" does not end their sections.
    ASSERT_EQ(gSess.Calibr.size(), 3u);
    EXPECT_EQ(gSess.Calibr[1].ParamID, QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q1, 123.456);
    EXPECT_EQ(gSess.Calibr[2].RefTabFN, QStringLiteral("ref.txt"));
    // ChanCount is set from the two channel rows read, not taken from any field.
    EXPECT_EQ(gSess.Main.ChanCount, 2);
    ASSERT_EQ(gSess.Boat.size(), 3u);
    EXPECT_EQ(gSess.Boat[2].Seat, 2);
    EXPECT_FLOAT_EQ(gSess.Boat[2].OarInboard, 0.885f);
    EXPECT_EQ(gSess.Boat[1].Comment, QStringLiteral("boat one"));
    ASSERT_EQ(gSess.Crew.size(), 3u);
    EXPECT_EQ(gSess.DataCols.size(), 3u);
    // The old file has no "Models" section, so that table is never created and stays at size 0
    // rather than 1.
    EXPECT_EQ(gSess.ModelCols.size(), 0u);
    EXPECT_TRUE(gVidDigit.VideoID.empty());

    const QString out = scratch(QStringLiteral("Endurance.txt"));
    ASSERT_TRUE(WriteSessionFile(out, gSess, QStringLiteral("Any")));
    expectSameLines(out, fixture("session_old.txt"));
    EXPECT_TRUE(TestEnv::ReadFile(out) == TestEnv::ReadFile(fixture("session_old.txt")));
}

TEST(SessionFile, OldLayoutSessionNamedEndKeepsItsChannelAndBoatRows)
{
    // The old layout leads every channel and boat row with the session's name: here "End".
    QString text = QString::fromUtf8(TestEnv::ReadFile(fixture("session_old.txt")));
    // Only occurrences followed by a TAB are replaced: the session name wherever it stands as a
    // whole field, which in the old layout includes the first field of every channel and boat row.
    text.replace(QStringLiteral("Endurance\t"), QStringLiteral("End\t"));
    const QString first = scratch(QStringLiteral("End.txt"));
    TestEnv::WriteFile(first, text.toUtf8());

    // The current session: its "Sess" line's oar values are kept for the writer.
    SessionRec& rec = gSess;
    // Read through a reference to gSess so that this session is the current one and its oar values
    // reach the globals the writer uses.
    ASSERT_TRUE(ReadSessionFile(first, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Sess.SessName, QStringLiteral("End"));
    ASSERT_EQ(rec.Calibr.size(), 3u);
    EXPECT_EQ(rec.Calibr[1].ParamID, QStringLiteral("A1"));
    EXPECT_EQ(rec.Calibr[2].SensorID, QStringLiteral("HF-77"));
    EXPECT_EQ(rec.Main.ChanCount, 2);
    ASSERT_EQ(rec.Boat.size(), 3u);
    EXPECT_EQ(rec.Boat[1].Comment, QStringLiteral("boat one"));
    EXPECT_FLOAT_EQ(rec.Boat[2].OarInboard, 0.885f);
    // The rows that follow the tables are still read in their own sections.
    EXPECT_EQ(rec.View1.size(), 2u);
    EXPECT_EQ(rec.DataCols.size(), 3u);

    // Saved and read back, it is the same session, byte for byte.
    const QString again = scratch(QStringLiteral("End2.txt"));
    ASSERT_TRUE(WriteSessionFile(again, rec, QStringLiteral("Any")));
    // Compared with the edited text, not with the fixture, since the name was changed above.
    EXPECT_TRUE(TestEnv::ReadFile(again) == text.toUtf8());
    // A fresh record shows the rows read back without help from anything left in gSess.
    SessionRec back;
    ASSERT_TRUE(ReadSessionFile(again, back, QStringLiteral("Any")));
    EXPECT_EQ(back.Calibr.size(), 3u);
    EXPECT_EQ(back.Boat.size(), 3u);
}

TEST(SessionFile, DescAfterDataThatChangesPointCountsReadsBackTheSame)
{
    // The second "Desc" gives S1 more points than its curve row carries, S2 fewer.
    const QString p = makeFile(QStringLiteral("dd.txt"),
                               {"Desc", row({"S1", "1", "3"}), row({"S2", "1", "4"}), "End",
                                "Data", row({"S1", "G1", "1", "1", "1", "2", "3", "4"}),
                                row({"S2", "G1", "1", "2", "5", "6", "7", "8", "9"}), "End",
                                "Desc", row({"S1", "1", "5"}), row({"S2", "1", "2"}), "End", "EOF"});
    // A curve holds one value more than its descriptor's DataCount. S1 first counts 3 and its row
    // carries 1 to 4; the later count of 5 makes six values, the last two 0. S2 counts 4 and
    // carries 5 to 9; the later count of 2 cuts it to 5, 6, 7.
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.DataCols.size(), 3u);
    // Each curve holds what its descriptor now counts: missing values read as 0.
    EXPECT_EQ(rec.DataCols[1].Values, (std::vector<double>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(rec.DataCols[2].Values, (std::vector<double>{5, 6, 7}));

    const QString out = scratch(QStringLiteral("dd2.txt"));
    ASSERT_TRUE(WriteSessionFile(out, rec, QStringLiteral("Any")));
    SessionRec back;
    ASSERT_TRUE(ReadSessionFile(out, back, QStringLiteral("Any")));
    ASSERT_EQ(back.DataCols.size(), rec.DataCols.size());
    // Starts at 1 to skip the unused element 0, and compares the keys and values that identify
    // each curve.
    for (size_t r = 1; r < rec.DataCols.size(); ++r) {
        EXPECT_EQ(back.DataCols[r].SampleID, rec.DataCols[r].SampleID);
        EXPECT_EQ(back.DataCols[r].ParamID, rec.DataCols[r].ParamID);
        EXPECT_EQ(back.DataCols[r].Side, rec.DataCols[r].Side);
        EXPECT_EQ(back.DataCols[r].Values, rec.DataCols[r].Values);
    }
    // The descriptors written are those of the second "Desc" section, so the counts come back as 5
    // and 2.
    ASSERT_EQ(back.Desc.size(), 3u);
    EXPECT_EQ(back.Desc[1].DataCount, 5);
    EXPECT_EQ(back.Desc[2].DataCount, 2);
}

TEST(SessionFile, OldLayoutSessLineSetsUpOneBoatRowPerRowerWhenNoSectionsFollow)
{
    // gCrewN, not the file, sets how many boat rows the old "Sess" line makes: rows 1 and 2. The
    // crew table of five with a stale row 4 is cut to gCrewN + 1 entries.
    gCrewN = 2;
    SessionRec rec;
    rec.Crew.resize(5);
    rec.Crew[4].Name = QStringLiteral("stale");
    const QString p = makeFile(QStringLiteral("s.txt"),
                               {QStringLiteral("Sess"),
                                row({"Old", " 01/02/03", "P", "C", "M", "1x", "H", "A", "0.87", "2.95", "0.48", "x"}),
                                QStringLiteral("End"), QStringLiteral("EOF")});
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.Crew.size(), 3u);
    EXPECT_TRUE(rec.Crew[2].Name.isEmpty());
    ASSERT_EQ(rec.Boat.size(), 3u);
    for (int r = 1; r <= 2; ++r) {
        EXPECT_FLOAT_EQ(rec.Boat[size_t(r)].OarInboard, 0.87f);
        EXPECT_FLOAT_EQ(rec.Boat[size_t(r)].OarLength, 2.95f);
        EXPECT_FLOAT_EQ(rec.Boat[size_t(r)].BladeLength, 0.48f);
    }
}

TEST(SessionFile, SystemModeChoosesTheSessLayoutWhenWriting)
{
    SessionRec rec;
    rec.Sess.SessName = QStringLiteral("N");
    rec.Sess.SessNum = QStringLiteral("9");
    // Written as "0.90", with two decimals, in the old layout's oar fields.
    gSessInboard = 0.9f;
    const QString p = scratch(QStringLiteral("w.txt"));
    // The old layout's line ends with the oar values, unless the session holds its own
    // fields (number, conditions, boat, comment): they follow, so none is lost.
    struct Case {
        int16_t mode;
        bool info;
        int fields;
        const char* field9;
        const char* field12;
    } cases[] = {{61, true, 19, "9", "0.000"}, {2, true, 19, "9", "0.000"}, {1, true, 22, "0.90", "9"},
                 {0, true, 22, "0.90", "9"},   {0, false, 11, "0.90", nullptr}, {1, false, 11, "0.90", nullptr},
                 {-1, true, 8, nullptr, nullptr}};
    for (const auto& c : cases) {
        rec.Main.SysMode = c.mode;
        // Only SessNum is varied, so here it alone decides whether the session holds fields of its
        // own.
        rec.Sess.SessNum = c.info ? QStringLiteral("9") : QString();
        ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
        const QStringList f = sectionRow(p, QStringLiteral("Sess"), 0);
        // One more than the field count for the empty element after the final TAB.
        EXPECT_EQ(f.size(), c.fields + 1) << c.mode;
        if (c.field9) {
            EXPECT_EQ(f.value(8), QString::fromLatin1(c.field9)) << c.mode;
        }
        if (c.field12) {
            EXPECT_EQ(f.value(11), QString::fromLatin1(c.field12)) << c.mode;
        }
        // "Main" only when the mode is not 0.
        EXPECT_EQ(linesOf(p).contains(QStringLiteral("Main")), c.mode != 0) << c.mode;
        // Each case writes over the same file, so a last line of "EOF" also shows that nothing of
        // a longer earlier write was left after it.
        EXPECT_EQ(linesOf(p).last(), QStringLiteral("EOF"));
    }
}

TEST(SessionFile, SessionOfNoSystemModeKeepsItsOwnFieldsAndItsOarValues)
{
    SessionRec rec;
    SessInfoRec& s = rec.Sess;
    s.SessName = QStringLiteral("First");
    s.SessDate = QDate(2018, 3, 22);
    s.SessNum = QStringLiteral("3");
    s.AirTemp = 21.5f;
    s.WaterTemp = -1.5f;
    s.TestDistance = 2000;
    s.BoatMake = QStringLiteral("Filippi");
    s.BoatMass = 14.25f;
    s.BoatHeight = 120;
    s.BoatLength = 8.2f;
    s.Comment = QStringLiteral("first outing");
    gSessInboard = 0.88f;
    gSessOarLength = 2.89f;
    gSessBladeLength = 0.5f;
    const QString p = scratch(QStringLiteral("first.txt"));
    for (const int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        rec.Main.SysMode = mode;
        ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
        // Globals and gSess are cleared so that everything checked below can only have come from
        // the file.
        gSessInboard = gSessOarLength = gSessBladeLength = 0;
        gSess = SessionRec{};
        ASSERT_TRUE(ReadSessionFile(p, gSess, QStringLiteral("Any")));
        const SessInfoRec& b = gSess.Sess;
        EXPECT_EQ(gSess.Main.SysMode, mode);
        EXPECT_EQ(b.SessNum, s.SessNum);
        // Exact equality holds because these values pass through the written text unchanged;
        // BoatLength, whose value has no exact float form, is compared with FLOAT_EQ.
        EXPECT_EQ(b.AirTemp, s.AirTemp);
        EXPECT_EQ(b.WaterTemp, s.WaterTemp);
        EXPECT_EQ(b.TestDistance, s.TestDistance);
        EXPECT_EQ(b.BoatMake, s.BoatMake);
        EXPECT_EQ(b.BoatMass, s.BoatMass);
        EXPECT_EQ(b.BoatHeight, s.BoatHeight);
        EXPECT_FLOAT_EQ(b.BoatLength, s.BoatLength);
        EXPECT_EQ(b.Comment, s.Comment);
        EXPECT_FLOAT_EQ(gSessInboard, 0.88f);
        EXPECT_FLOAT_EQ(gSessOarLength, 2.89f);
        EXPECT_FLOAT_EQ(gSessBladeLength, 0.5f);
        // Written again, the line is the same.
        const QString again = scratch(QStringLiteral("again.txt"));
        // Writing what was read gives the same "Sess" row, so a read and a write in turn are
        // stable; 23 items are 22 fields plus the trailing empty element.
        ASSERT_TRUE(WriteSessionFile(again, gSess, QStringLiteral("Any")));
        EXPECT_EQ(sectionRow(again, QStringLiteral("Sess"), 0), sectionRow(p, QStringLiteral("Sess"), 0));
        EXPECT_EQ(sectionRow(p, QStringLiteral("Sess"), 0).size(), 23);
    }
}

TEST(SessionFile, EmptyRecordWritesTheFrameOfEverySection)
{
    // A default record has system mode 0, so no "Main" is written and the "Sess" row takes the old
    // layout: eight fields (an empty name, the zero date, empty text) and three oar values of
    // 0.00.
    SessionRec rec;
    const QString p = scratch(QStringLiteral("empty.txt"));
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    // Tables never created: display sections give only their closing line, curve,
    // point and segment sections nothing, the video rows their frame.
    const QStringList want = {"Sess",   "\t 30/12/99\t\t\t\t\t\t\t0.00\t0.00\t0.00\t", "End", "Crew", "End", "Calibr",
                              "End",    "End", "End", "End", "Boat", "End", "Desc", "End", "VideoID", "End", "EOF"};
    EXPECT_EQ(linesOf(p), want);
}

// ---- number formats ----

TEST(SessionFile, WritesEveryNumberWithItsFieldsFormat)
{
    // Each case names a field by section, data row (0 is the first row after the section's name
    // line) and 1-based field number, and gives the text the writer must put there.
    struct Case {
        const char* what;
        std::function<void(SessionRec&)> set;
        const char* section;
        int row;   // row of the section, 0 = first
        int field; // 1-based
        const char* text;
    };
    // Whole numbers get fixed widths (ChanCount 5 as "05", BoatHeight 5 as "005") and Wireless
    // true is "-1". Whole-number formats round halves up: Spare1 and Options 2.5 give "3",
    // Reserved2 1.5 gives "2". Q1 changes format with size: "0.012345679", "123.456000",
    // "12345.6000". XSeat keeps a bare point, "1200.", and the session date has a leading space
    // that crew dates lack. Curve values: 0.5 gives "0.500000", 12.3456789 "12.3457", 10000.4
    // "10000", -9999.995 "-10000.00".
    const Case cases[] = {
        {"SysMode", [](SessionRec& r) { r.Main.SysMode = 61; }, "Main", 0, 1, "61"},
        {"ChanCount", [](SessionRec& r) { r.Main.ChanCount = 5; }, "Main", 0, 2, "05"},
        {"SampleCount", [](SessionRec& r) { r.Main.SampleCount = 123; }, "Main", 0, 3, "123"},
        {"SamplePeriod", [](SessionRec& r) { r.Main.SamplePeriod = 0.04; }, "Main", 0, 5, "0.04000000"},
        {"Threshold", [](SessionRec& r) { r.Main.Threshold = -2.5f; }, "Main", 0, 8, "-2.5000"},
        {"Wireless", [](SessionRec& r) { r.Main.Wireless = true; }, "Main", 0, 10, "-1"},
        {"no Wireless", [](SessionRec&) {}, "Main", 0, 10, "0"},
        {"SessDate", [](SessionRec& r) { r.Sess.SessDate = QDate(2018, 3, 22); }, "Sess", 0, 2, " 22/03/18"},
        {"AirTemp", [](SessionRec& r) { r.Sess.AirTemp = 18.25f; }, "Sess", 0, 10, "18.3"},
        {"TestDistance", [](SessionRec& r) { r.Sess.TestDistance = 2000; }, "Sess", 0, 12, "2000.000"},
        {"BoatHeight", [](SessionRec& r) { r.Sess.BoatHeight = 5; }, "Sess", 0, 15, "005"},
        {"BoatLength", [](SessionRec& r) { r.Sess.BoatLength = 9.905f; }, "Sess", 0, 16, "9.91"},
        {"Spare1", [](SessionRec& r) { r.Sess.Spare1 = 2.5f; }, "Sess", 0, 17, "3"},
        {"crew Height", [](SessionRec& r) { r.Crew[1].Height = 1.855f; }, "Crew", 0, 5, "1.86"},
        {"crew BirthDate", [](SessionRec& r) { r.Crew[1].BirthDate = QDate(1995, 7, 5); }, "Crew", 0, 11, "05/07/95"},
        {"crew Foot", [](SessionRec& r) { r.Crew[1].Foot = 255.5f; }, "Crew", 0, 13, "255.500"},
        {"crew TrunkFlex", [](SessionRec& r) { r.Crew[1].TrunkFlex = 0.25f; }, "Crew", 0, 17, "0.250000"},
        {"crew AnkleFlexion", [](SessionRec& r) { r.Crew[1].AnkleFlexion = 12.6f; }, "Crew", 0, 23, "13"},
        {"crew HipsToSeat", [](SessionRec& r) { r.Crew[1].HipsToSeat = 12345; }, "Crew", 0, 25, "12345"},
        {"Q0", [](SessionRec& r) { r.Calibr[1].Q0 = -34.56789; }, "Calibr", 0, 6, "-34.5679"},
        {"Q1 below 1", [](SessionRec& r) { r.Calibr[1].Q1 = 0.0123456789; }, "Calibr", 0, 7, "0.012345679"},
        {"Q1 100 to 1000", [](SessionRec& r) { r.Calibr[1].Q1 = 123.456; }, "Calibr", 0, 7, "123.456000"},
        {"Q1 from 10000", [](SessionRec& r) { r.Calibr[1].Q1 = 12345.6; }, "Calibr", 0, 7, "12345.6000"},
        {"Lever", [](SessionRec& r) { r.Calibr[1].Lever = 0.885; }, "Calibr", 0, 5, "0.89"},
        {"Rmain", [](SessionRec& r) { r.Calibr[1].Rmain = 0.99987654; }, "Calibr", 0, 12, "0.999877"},
        {"Log0", [](SessionRec& r) { r.Calibr[1].Log0 = 2048; }, "Calibr", 0, 13, "2048.000"},
        {"Qup0", [](SessionRec& r) { r.Calibr[1].Qup0 = 1.5; }, "Calibr", 0, 16, "1.5000000"},
        {"Qdn0 six digits", [](SessionRec& r) { r.Calibr[1].Qdn0 = 1.5; }, "Calibr", 0, 19, "1.50000"},
        {"OarInboard", [](SessionRec& r) { r.Boat[1].OarInboard = 0.88f; }, "Boat", 0, 3, "0.880"},
        {"OarPitchR", [](SessionRec& r) { r.Boat[1].OarPitchR = 2.5f; }, "Boat", 0, 7, "2.5"},
        {"OarPitchL", [](SessionRec& r) { r.Boat[1].OarPitchL = 2.5f; }, "Boat", 0, 8, "2.5000000"},
        {"HalfSpan", [](SessionRec& r) { r.Boat[1].HalfSpan = 160; }, "Boat", 0, 17, "160.0"},
        {"XSeat", [](SessionRec& r) { r.Boat[1].XSeat = 1200; }, "Boat", 0, 12, "1200."},
        {"Reserved", [](SessionRec& r) { r.Boat[1].Reserved = 0.5f; }, "Boat", 0, 28, "0.5000"},
        {"view Color", [](SessionRec& r) { r.View1[0].Color = 16711680; }, "View1", 0, 6, "16711680"},
        {"view Options", [](SessionRec& r) { r.View1[0].Options = 2.5f; }, "View1", 0, 7, "3"},
        {"view MinXPar", [](SessionRec& r) { r.View1[0].MinXPar = -60.0005f; }, "View1", 0, 8, "-60.001"},
        {"view Offset", [](SessionRec& r) { r.View1[0].Offset = -3; }, "View1", 0, 16, "-3"},
        {"desc TestTime", [](SessionRec& r) { r.Desc[1].TestTime = 60.125; }, "Desc", 0, 4, "60.13"},
        {"desc Rate", [](SessionRec& r) { r.Desc[1].Rate = 32.12345; }, "Desc", 0, 7, "32.1235"},
        {"curve 0.5", [](SessionRec& r) { r.DataCols[1].Values[0] = 0.5; }, "Data", 0, 5, "0.500000"},
        {"curve 12.3456789", [](SessionRec& r) { r.DataCols[1].Values[0] = 12.3456789; }, "Data", 0, 5, "12.3457"},
        {"curve 10000", [](SessionRec& r) { r.DataCols[1].Values[0] = 10000.4; }, "Data", 0, 5, "10000"},
        {"curve -9999.995", [](SessionRec& r) { r.DataCols[1].Values[0] = -9999.995; }, "Data", 0, 5, "-10000.00"},
        {"video Duration", [](SessionRec& r) { r.VidDigit.VideoID[0].Duration = 10.125f; }, "VideoID", 0, 6, "10.13"},
        {"video Reserved2", [](SessionRec& r) { r.VidDigit.VideoID[0].Reserved2 = 1.5f; }, "VideoID", 0, 8, "2"},
        {"segment X1", [](SessionRec& r) { r.VidSegs[0].X1 = 10.25f; }, "VidSegs", 0, 7, "10.3"},
        {"point IsAngle", [](SessionRec& r) { r.VidDots[0].IsAngle = 1; }, "VidDots", 0, 3, "1"},
    };
    const QString p = scratch(QStringLiteral("fmt.txt"));
    for (const Case& c : cases) {
        // A fresh record per case, so one case's field cannot show up in another's row.
        SessionRec rec;
        rec.Main.SysMode = 61;
        // Tables with an unused element 0 get size 2 for one data row; display, video, segment and
        // point tables start at 0 and get size 1.
        rec.Crew.resize(2);
        rec.Calibr.resize(2);
        rec.Boat.resize(2);
        rec.View1.resize(1);
        rec.Desc.resize(2);
        // The curve row is written only when its sample has a descriptor; a DataCount of 1 matches
        // the curve's two values.
        rec.Desc[1].SampleID = QStringLiteral("S01");
        rec.Desc[1].DataCount = 1;
        rec.DataCols.resize(2);
        rec.DataCols[1].SampleID = QStringLiteral("S01");
        rec.DataCols[1].Values = {0, 0};
        rec.VidDigit.VideoID.resize(1);
        rec.VidSegs.resize(1);
        rec.VidDots.resize(1);
        c.set(rec);
        ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any"))) << c.what;
        const QStringList f = sectionRow(p, QString::fromLatin1(c.section), c.row);
        // value() gives an empty string for a row that is too short, so a missing field fails the
        // check instead of reading past the list.
        EXPECT_EQ(f.value(c.field - 1), QString::fromLatin1(c.text)) << c.what;
    }
}

TEST(SessionFile, CurveValuesAreWrittenExactlyAsFormatAuto)
{
    // The writer formats curve values on a fast path of its own; it must give FormatAuto's text.
    std::vector<double> values = {0, -0.0, 0.5, -0.5, 12.3456789, 10000, 9999.995, 9999.994999, 9999.9949999,
                                  0.9999995, 0.99999949, 9.999995, 9.9999949, 99.99995, 999.9995, 1e-300, -1e-300,
                                  5e-7, -5e-7, 4.9999999e-7, 5.0000001e-7, 1e300, -1e300, 123456789012345678.0,
                                  2.675, 0.125, 1.0000005, 1.5, 2.5, 12345.5, 0.1 + 0.2, 1e15, 999999999999999.5,
                                  DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, std::nan(""), INFINITY, -INFINITY};
    // A fixed seed keeps the random values the same on every run, so a failure can be repeated.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mant(1, 10);
    std::uniform_int_distribution<int> exp(-9, 19);
    for (int i = 0; i < 40000; ++i) {
        // Mantissas in [1, 10) scaled by 10 to the power -9 to 19; odd i keeps the sign and even i
        // negates it, so both signs cover every magnitude.
        const double v = mant(rng) * std::pow(10.0, exp(rng));
        values.push_back(i % 2 ? v : -v);
    }
    // Decimal halves at every place the formats round at, and their neighbours.
    for (int d = 0; d <= 7; ++d)
        for (int k = 0; k < 2000; ++k) {
            // Values ending in .5 at the d-th decimal place, spread over 0 to 99999 by the prime
            // step 7919: for d = 2 and k = 1, (7919 + 0.5) / 100 = 79.195.
            const double v = (k * 7919 % 100000 + 0.5) / std::pow(10.0, d);
            values.push_back(v);
            // The neighbours just below and just above test rounding on either side of each half.
            values.push_back(std::nextafter(v, 0.0));
            values.push_back(std::nextafter(v, 1e9));
        }
    for (int k = 0; k < 20000; ++k) {
        // Computed in 64 bits because k * 104729 passes the 32-bit range for k near 20000; the
        // remainder and the added 0.5 give half-integers below 2e9.
        const double v = double(uint64_t(k) * 104729u % 2000000000u) + 0.5;
        values.push_back(v);
        values.push_back(std::nextafter(v, 0.0));
        // The upper neighbour is negated so negative values near halves are covered as well.
        values.push_back(-std::nextafter(v, 1e12));
    }
    int bad = 0;
    for (double v : values) {
        // A fresh writer per value, so Bytes() holds only this field; Auto ends its field with a
        // TAB, which is why the expected text gets one too.
        LineWriter w;
        w.Auto(v);
        const QByteArray want = (mGlobFunc::FormatAuto(v) + u'\t').toUtf8();
        // Every mismatch is counted but only the first ten are reported, so a broad fault cannot
        // flood the output.
        if (w.Bytes() != want && ++bad <= 10)
            ADD_FAILURE() << std::setprecision(17) << v << ": " << w.Bytes().toStdString() << " vs " << want.toStdString();
    }
    EXPECT_EQ(bad, 0);
}

TEST(SessionFile, ReadsNumbersLenientlyAndWholeNumbersHalfToEven)
{
    // Whole numbers take halves to even (2.5 gives 2, 3.5 gives 4, -1.5 gives -2, ".5" gives 0).
    // Reading stops at the first character that can't continue a number, so " 7kg" gives 7 and
    // "1,5" gives 1; "abc" and "" give 0; "1e1" and "+4" are taken whole.
    struct Case {
        const char* text;
        int16_t seat;    // crew Seat, a whole number
        float height;    // crew Height, a Single
    } cases[] = {
        {"2.5", 2, 2.5f}, {"3.5", 4, 3.5f}, {"-1.5", -2, -1.5f}, {" 7kg", 7, 7}, {"abc", 0, 0},
        {"", 0, 0},       {"1e1", 10, 10},  {"1,5", 1, 1},       {".5", 0, 0.5f}, {"+4", 4, 4},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        // The same text goes into Seat, field 1, and Height, field 5, so one file shows both the
        // whole-number and the floating reading.
        const QString p = makeFile(QStringLiteral("n.txt"),
                                   {"Crew", row({t, "1", "N", "I", t, "80"}), "End", "EOF"});
        SessionRec rec;
        ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
        ASSERT_EQ(rec.Crew.size(), 2u) << c.text;
        EXPECT_EQ(rec.Crew[1].Seat, c.seat) << c.text;
        EXPECT_FLOAT_EQ(rec.Crew[1].Height, c.height) << c.text;
    }
}

// ---- failure rules ----

TEST(SessionFile, NumberOutOfRangeFollowsEachSectionsRule)
{
    SessionRec rec;
    // A key mode other than the file's, to show that the cut-short "Main" never sets it.
    gKeyMode = 2;
    rec.Crew.resize(2);
    // Seat is set beforehand so the test can tell a kept value from one read as 0.
    rec.Crew[1].Seat = 4;
    const QString p = makeFile(
        QStringLiteral("r.txt"),
        {// "Main": the section ends at the bad field, and the key mode is not taken.
         "Main", row({"61", "40000", "5", "2", "0.04", "1", "A1"}), "End",
         // "Sess": the field keeps its value, the rest is read.
         "Sess", row({"N", " 01/01/20", "P", "C", "M", "1x", "H", "A", "3", "1e39", "16.5"}), "End",
         // Crew: the field keeps its value, the rest is read.
         "Crew", row({"32768", "2", "Name"}), "End",
         // Channels: the section ends at the bad row; its other rows pass as lines of no section.
         "Calibr", row({"A1", "1"}), row({"H1", "-32769", "1", "1", "0.5"}), row({"G1", "3"}), "End",
         // Boat likewise.
         "Boat", row({"1", "99999", "0.88"}), row({"2", "2"}), "End",
         // Display, descriptor and curve rows keep the field and go on.
         "View1", row({"3000000000", "A1", "40000", "1"}), "End",
         "Desc", row({"S01", "99999", "1"}), "End",
         "Data", row({"S01", "A1", "99999", "2", "1.5", "2.5"}), "End",
         "VideoID", row({"S01", "clip", "1", "3e9", "25"}), "End",
         "EOF"});
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    // 40000 is too large for ChanCount, so "Main" ends there: SampleCount and the key channel
    // after it are never read.
    EXPECT_EQ(rec.Main.SysMode, 61);
    EXPECT_EQ(rec.Main.SampleCount, 0);
    EXPECT_EQ(rec.Main.KeyChanID, QString());
    EXPECT_EQ(gKeyMode, 2);
    // 1e39 is beyond float range: AirTemp keeps its 0 and WaterTemp, the next field, is still
    // read.
    EXPECT_FLOAT_EQ(rec.Sess.AirTemp, 0);
    EXPECT_FLOAT_EQ(rec.Sess.WaterTemp, 16.5f);
    ASSERT_EQ(rec.Crew.size(), 2u);
    // 32768 is one past the largest 16-bit value, so Seat keeps the 4 set above while Side and
    // Name are read.
    EXPECT_EQ(rec.Crew[1].Seat, 4);
    EXPECT_EQ(rec.Crew[1].Side, 2);
    EXPECT_EQ(rec.Crew[1].Name, QStringLiteral("Name"));
    ASSERT_EQ(rec.Calibr.size(), 3u);
    // The H1 row is stored with the fields before its bad one; its Seat (-32769, one below the
    // 16-bit range) and everything after stay at their defaults, and the G1 row is not stored.
    EXPECT_EQ(rec.Calibr[2].ParamID, QStringLiteral("H1"));
    EXPECT_EQ(rec.Calibr[2].Seat, 0);
    EXPECT_DOUBLE_EQ(rec.Calibr[2].Lever, 0);
    EXPECT_EQ(rec.Main.ChanCount, 0); // not updated by the cut-short section
    ASSERT_EQ(rec.Boat.size(), 2u);
    // The boat row's second field, 99999, ends the section, so OarInboard after it is never read.
    EXPECT_FLOAT_EQ(rec.Boat[1].OarInboard, 0);
    ASSERT_EQ(rec.View1.size(), 1u);
    // Seat and Mode, too large here, stay 0 while the ID between them and Oper after them are
    // read.
    EXPECT_EQ(rec.View1[0].Seat, 0);
    EXPECT_EQ(rec.View1[0].ID, QStringLiteral("A1"));
    EXPECT_EQ(rec.View1[0].Mode, 0);
    EXPECT_EQ(rec.View1[0].Oper, 1);
    ASSERT_EQ(rec.Desc.size(), 2u);
    EXPECT_EQ(rec.Desc[1].ParCount, 0);
    EXPECT_EQ(rec.Desc[1].DataCount, 1);
    ASSERT_EQ(rec.DataCols.size(), 2u);
    EXPECT_EQ(rec.DataCols[1].Seat, 0);
    EXPECT_EQ(rec.DataCols[1].Side, 2);
    ASSERT_EQ(rec.VidDigit.VideoID.size(), 1u);
    // "3e9" is too large for Saved, which stays 0; FrameCount after it is read.
    EXPECT_EQ(rec.VidDigit.VideoID[0].Saved, 0);
    EXPECT_EQ(rec.VidDigit.VideoID[0].FrameCount, 25);
}

TEST(SessionFile, FileThatCannotBeOpenedChangesNothing)
{
    gSess.Sess.SessName = QStringLiteral("kept");
    gKeyMode = 3;
    const QString missing = scratch(QStringLiteral("nope.txt"));
    answerOK();
    // The failed read returns false after the message, and neither gSess, the file title nor the
    // key mode is touched.
    EXPECT_FALSE(ReadSessionFile(missing, gSess, QStringLiteral("Any")));
    expectCantOpen(missing);
    EXPECT_EQ(gSess.Sess.SessName, QStringLiteral("kept"));
    EXPECT_TRUE(gSess.Desc.empty());
    EXPECT_EQ(gFileTitle, QString());
    EXPECT_EQ(gKeyMode, 3);
}

TEST(SessionFile, FailedWriteLeavesTheOldFileAndSaysSo)
{
    SessionRec rec;
    rec.Sess.SessName = QStringLiteral("new");

    // The path is a folder: it stays as it was, with what it holds.
    const QString folder = scratch(QStringLiteral("taken.txt"));
    // A folder stands where the file would go; the file inside it shows the folder's contents
    // survive the failed write.
    ASSERT_TRUE(QDir().mkpath(folder));
    TestEnv::WriteFile(folder + QStringLiteral("/inside"), "keep");
    answerOK();
    EXPECT_FALSE(WriteSessionFile(folder, rec, QStringLiteral("Any")));
    expectCantOpen(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(TestEnv::ReadFile(folder + QStringLiteral("/inside")), QByteArray("keep"));

    // A folder that does not exist: nothing is created.
    const QString lost = scratch(QStringLiteral("no/such/folder/s.txt"));
    answerOK();
    EXPECT_FALSE(WriteSessionFile(lost, rec, QStringLiteral("Any")));
    expectCantOpen(lost);
    // The failed write makes none of the missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(scratch(QStringLiteral("no"))));
    // Only the folder made above is in the scratch folder: no temporary files were left.
    EXPECT_EQ(QDir(TestEnv::ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("taken.txt")});
}

TEST(SessionFile, RewriteReplacesTheWholeFile)
{
    const QString p = scratch(QStringLiteral("s.txt"));
    // The old file is far longer than what is written; if the tail of the old bytes stayed, the
    // last line would not be "EOF".
    TestEnv::WriteFile(p, QByteArray(100000, 'x'));
    SessionRec rec;
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    EXPECT_EQ(linesOf(p).first(), QStringLiteral("Sess"));
    EXPECT_EQ(linesOf(p).last(), QStringLiteral("EOF"));
}

// ---- reading into another record ----

TEST(SessionFile, ReadingIntoAnotherRecordLeavesTheCurrentSessionAlone)
{
    // The old-layout session becomes the current one and fills gSessInboard, which is checked at
    // the end.
    ASSERT_TRUE(ReadSessionFile(fixture("session_old.txt"), gSess, QStringLiteral("Any")));
    // Markers in the key mode and the reference tables, which a read into another record must
    // leave alone.
    gKeyMode = 3;
    gRefTable.assign(2, RefTableRec{});
    gRefTable[1].Name = QStringLiteral("marker");
    const QString before = scratch(QStringLiteral("before.txt"));
    // The current session's file as it is now, to compare with a write after the other read.
    ASSERT_TRUE(WriteSessionFile(before, gSess, QStringLiteral("Any")));
    const int16_t dotsN = gVidDotsN;

    SessionRec other;
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), other, QStringLiteral("Any")));

    // The current session, the key mode and the reference tables are untouched ...
    const QString after = scratch(QStringLiteral("after.txt"));
    ASSERT_TRUE(WriteSessionFile(after, gSess, QStringLiteral("Any")));
    // Identical bytes show that the read into "other" changed nothing in gSess or in the oar
    // globals the writer takes.
    EXPECT_TRUE(TestEnv::ReadFile(after) == TestEnv::ReadFile(before));
    EXPECT_EQ(gSess.Main.ChanCount, 2);
    EXPECT_EQ(gKeyMode, 3);
    ASSERT_EQ(gRefTable.size(), 2u);
    EXPECT_EQ(gRefTable[1].Name, QStringLiteral("marker"));
    // The old-layout session has no points or video rows, so these globals stay empty only if the
    // other read left them alone.
    EXPECT_TRUE(gVidDots.empty());
    EXPECT_TRUE(gVidDigit.VideoID.empty());
    EXPECT_EQ(gVidDotsN, dotsN);

    // ... and the other record holds the whole file, its counts and curves included:
    // the curves of S02, which the current session does not describe, are kept.
    EXPECT_EQ(other.Main.ChanCount, 3);
    EXPECT_EQ(other.Main.View1Count, 2);
    EXPECT_EQ(other.DataCols.size(), 7u);
    EXPECT_EQ(other.DataCols[4].SampleID, QStringLiteral("S02"));
    EXPECT_EQ(other.VidDots.size(), 3u);
    EXPECT_EQ(other.VidDigit.VideoID.size(), 2u);
    // The file title and gCrewN, unlike the rest, do follow the other read.
    EXPECT_EQ(gFileTitle, QStringLiteral("session61"));
    EXPECT_EQ(gCrewN, 2);

    // An old-layout file read into another record sets up that record's boat rows only:
    // the current session still writes its own oar values.
    const QString oldOther = makeFile(QStringLiteral("oldother.txt"),
                                      {"Sess", row({"Other", " 01/02/03", "P", "C", "M", "1x", "H", "A", "0.77", "2.77", "0.37"}),
                                       "End", "EOF"});
    SessionRec third;
    ASSERT_TRUE(ReadSessionFile(oldOther, third, QStringLiteral("Any")));
    // gCrewN is 2 after the read above, so the old "Sess" line gives this record boat rows 1 and
    // 2.
    ASSERT_EQ(third.Boat.size(), 3u);
    EXPECT_FLOAT_EQ(third.Boat[2].OarInboard, 0.77f);
    EXPECT_FLOAT_EQ(third.Boat[2].BladeLength, 0.37f);
    EXPECT_FLOAT_EQ(gSessInboard, 0.88f);
    // Written again, the current session still carries its own oar values, byte for byte as
    // before.
    ASSERT_TRUE(WriteSessionFile(after, gSess, QStringLiteral("Any")));
    EXPECT_TRUE(TestEnv::ReadFile(after) == TestEnv::ReadFile(before));
}

// ---- the reader's rules ----

TEST(SessionFile, SectionEndsOnlyAtALineWhoseFirstFieldIsEnd)
{
    // "End\tmore text\t" and "End\t" end their sections because their first field is exactly
    // "End"; "Endgame" and "End " differ in that field and are taken as rows.
    const QString p = makeFile(
        QStringLiteral("e.txt"),
        {"Main", row({"61", "01"}), "End",
         "Desc", row({"End1", "1", "1"}), row({"Ending", "1", "2"}), "End\tmore text\t",
         "Data", row({"End1", "A1", "1", "1", "1.5", "2.5"}), "Endless\tA1\t1\t1\t1\t1\t", "End",
         "Crew", row({"1", "1", "Endo"}), "Endgame", "End ", "End",
         "VidDots", row({"EndPt", "Toe", "0"}), row({"P2", "Heel", "0"}), "End\t",
         "VideoID", row({"End2", "clip"}), "End",
         "EOF"});
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.Desc.size(), 3u);
    EXPECT_EQ(rec.Desc[1].SampleID, QStringLiteral("End1"));
    EXPECT_EQ(rec.Desc[2].SampleID, QStringLiteral("Ending"));
    // The "Endless" line is read as a row, but its sample has no descriptor, so only the End1
    // curve is stored.
    ASSERT_EQ(rec.DataCols.size(), 2u);
    EXPECT_DOUBLE_EQ(rec.DataCols[1].Values[1], 2.5);
    // "Endgame" and "End " are rows, not ends.
    EXPECT_EQ(rec.Crew.size(), 4u);
    ASSERT_EQ(rec.VidDots.size(), 2u);
    EXPECT_EQ(rec.VidDots[0].PointID, QStringLiteral("EndPt"));
    ASSERT_EQ(rec.VidDigit.VideoID.size(), 1u);
    EXPECT_EQ(rec.VidDigit.VideoID[0].SampleID, QStringLiteral("End2"));
}

TEST(SessionFile, CalcSectionFillsTheDataCurves)
{
    // A "Calc" section's rows fill the same curve table as "Data"; with DataCount 2 each row
    // carries three values.
    const QString p = makeFile(QStringLiteral("c.txt"),
                               {"Desc", row({"S1", "2", "2"}), "End",
                                "Calc", row({"S1", "A1", "1", "1", "1", "2", "3"}), row({"S1", "H1", "1", "2", "4", "5", "6"}),
                                "End", "EOF"});
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.DataCols.size(), 3u);
    EXPECT_EQ(rec.DataCols[2].ParamID, QStringLiteral("H1"));
    EXPECT_EQ(rec.DataCols[2].Values, (std::vector<double>{4, 5, 6}));
}

TEST(SessionFile, ModeNonLeavesOutTheProcessedSamples)
{
    gExpSTD = 1;
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    const QString p = scratch(QStringLiteral("non.txt"));
    // Mode "Non" writes no "Desc", "Data" or "STD" section.
    ASSERT_TRUE(WriteSessionFile(p, gSess, QStringLiteral("Non")));
    const QStringList l = linesOf(p);
    EXPECT_FALSE(l.contains(QStringLiteral("Desc")));
    EXPECT_FALSE(l.contains(QStringLiteral("Data")));
    EXPECT_FALSE(l.contains(QStringLiteral("STD")));
    // "Models" is still written, for the samples described in memory.
    ASSERT_TRUE(l.contains(QStringLiteral("Models")));
    // The first "Models" row belongs to S02, which the current session describes.
    EXPECT_EQ(sectionRow(p, QStringLiteral("Models"), 0).value(0), QStringLiteral("S02"));
    EXPECT_EQ(l.last(), QStringLiteral("EOF"));

    // That file read back drops its "Models" rows: nothing describes their sample.
    SessionRec back;
    ASSERT_TRUE(ReadSessionFile(p, back, QStringLiteral("Any")));
    // The file read back has no "Desc", so every "Models" row is dropped and only element 0
    // remains.
    EXPECT_EQ(back.ModelCols.size(), 1u);

    // Read in mode "Non": descriptors and data emptied, the other curve tables kept,
    // and the sections after them still read.
    SessionRec rec;
    // Sizes no file section gives, so the read can be seen to keep these tables.
    rec.StdCols.resize(4);
    rec.ModelCols.resize(3);
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), rec, QStringLiteral("Non")));
    // Descriptors and data curves are reset to their element 0 alone.
    EXPECT_EQ(rec.Desc.size(), 1u);
    EXPECT_EQ(rec.DataCols.size(), 1u);
    EXPECT_EQ(rec.StdCols.size(), 4u);
    EXPECT_EQ(rec.ModelCols.size(), 3u);
    EXPECT_EQ(rec.VidDots.size(), 3u);
    EXPECT_EQ(rec.VidDigit.VideoID.size(), 2u);
}

TEST(SessionFile, StdSectionIsWrittenOnlyWithExpSTD)
{
    // gExpSTD is not set here: reading takes the "STD" section either way.
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    // The file's "STD" section is read whatever the setting.
    EXPECT_EQ(gSess.StdCols.size(), 3u);
    const QString p = scratch(QStringLiteral("std.txt"));
    gExpSTD = 0;
    ASSERT_TRUE(WriteSessionFile(p, gSess, QStringLiteral("Any")));
    EXPECT_FALSE(linesOf(p).contains(QStringLiteral("STD")));
    gExpSTD = 1;
    ASSERT_TRUE(WriteSessionFile(p, gSess, QStringLiteral("Any")));
    // Row 1, the second data row of "STD", belongs to S02.
    EXPECT_EQ(sectionRow(p, QStringLiteral("STD"), 1).value(0), QStringLiteral("S02"));
}

TEST(SessionFile, UnknownSectionsAndStrayLinesArePassedOver)
{
    // "Extra" is no known section; its row whose first field is "Crew" is taken as a section name
    // line. Lines after the first "EOF" are still read.
    const QString p = makeFile(QStringLiteral("x.txt"),
                               {"Sess", row({"N"}), "End",
                                "Extra", row({"Crew", "1"}), "some\tthing", "End",
                                "EOF",
                                "Crew", row({"1", "2", "Ann"}), "End",
                                "View5", row({"1", "A1"}), "End",
                                "View1", row({"2", "H1"}), "End",
                                "EOF"});
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    // The "Crew" that opens a row of "Extra" is a section name to the reader: its
    // reader takes the next lines as rows. Lines after "EOF" are still read.
    ASSERT_EQ(rec.Crew.size(), 2u);
    // The "Crew" section after "EOF" is read too, and its one row is the table's row 1 at the end.
    EXPECT_EQ(rec.Crew[1].Name, QStringLiteral("Ann"));
    ASSERT_EQ(rec.View1.size(), 1u);
    EXPECT_EQ(rec.View1[0].ID, QStringLiteral("H1"));
    // "View5" is no section the reader knows, so its table stays empty.
    EXPECT_TRUE(rec.View5.empty());
}

TEST(SessionFile, KeyModeComesFromMainOrTheSettingsStore)
{
    // The stored setting is the fallback when the file's key mode is not taken.
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gKeyMode"), 2);
    struct Case {
        const char* keyMode; // nullptr: no "Main" section
        int16_t want;
    } cases[] = {{"3", 3}, {"0", 0}, {"7", 2}, {"-1", 2}, {nullptr, 1}};
    for (const auto& c : cases) {
        gKeyMode = 1;
        QStringList lines;
        if (c.keyMode)
            lines << "Main" << row({"61", "00", "00", "0", "0.04", c.keyMode, "A1"}) << "End";
        lines << "EOF";
        ASSERT_TRUE(ReadSessionFile(makeFile(QStringLiteral("k.txt"), lines), gSess, QStringLiteral("Any")));
        EXPECT_EQ(gKeyMode, c.want) << (c.keyMode ? c.keyMode : "none");
    }
}

TEST(SessionFile, WindowsCodePageFileIsStillRead)
{
    // These bytes are not valid UTF-8; the expected strings below show them read as Windows
    // code-page text.
    QByteArray bytes = "Sess\r\nR\xe9gate \x80\tx\r\nEnd\r\nCrew\r\n1\t1\tJ\xfcrgen \x93Jo\x94\t\r\nEnd\r\nEOF\r\n";
    const QString p = scratch(QStringLiteral("cp.txt"));
    TestEnv::WriteFile(p, bytes);
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Sess.SessName, QString::fromUtf8("Régate €"));
    ASSERT_EQ(rec.Crew.size(), 2u);
    EXPECT_EQ(rec.Crew[1].Name, QString::fromUtf8("Jürgen “Jo”"));
    // A code-page letter at the very end of the bytes is no cut-off UTF-8 sequence.
    LineReader tail = LineReader::FromBytes("Caf\xe9");
    EXPECT_EQ(tail.Next(), QString::fromUtf8("Café"));
    // The UTF-8 byte order mark is dropped, so the first line compares equal to the section name.
    LineReader bom = LineReader::FromBytes("\xEF\xBB\xBFMain\r\n");
    EXPECT_EQ(bom.Next(), u"Main");
    // Written back as UTF-8.
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    // The written file holds the name's UTF-8 bytes.
    EXPECT_TRUE(TestEnv::ReadFile(p).contains(QString::fromUtf8("Régate €").toUtf8()));
}

TEST(SessionFile, LinesMayEndWithLineFeedAlone)
{
    const QString p = scratch(QStringLiteral("lf.txt"));
    // LF alone ends lines as well as CR LF: two crew rows give size 3 with element 0.
    TestEnv::WriteFile(p, "Crew\n1\t1\tA\t\n2\t2\tB\t\nEnd\nView1\n0\tA1\t\nEnd\nEOF\n");
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Crew.size(), 3u);
    EXPECT_EQ(rec.View1.size(), 1u);
}

TEST(SessionFile, TextFieldsKeepTheirRowShape)
{
    SessionRec rec;
    rec.Main.SysMode = 61;
    // A TAB inside a text field would split the row, and CR LF would break it into lines.
    rec.Sess.SessName = QStringLiteral("A\tB");
    rec.Sess.Comment = QStringLiteral("line one\r\nline two");
    rec.Crew.resize(2);
    rec.Crew[1].Name = QStringLiteral("Tab\tName");
    const QString p = scratch(QStringLiteral("t.txt"));
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    SessionRec back;
    ASSERT_TRUE(ReadSessionFile(p, back, QStringLiteral("Any")));
    // Each TAB, CR and LF turns into a space: "line one\r\nline two" comes back with two spaces,
    // and the crew table still has one row.
    EXPECT_EQ(back.Sess.SessName, QStringLiteral("A B"));
    EXPECT_EQ(back.Sess.Comment, QStringLiteral("line one  line two"));
    EXPECT_EQ(back.Crew[1].Name, QStringLiteral("Tab Name"));
    EXPECT_EQ(back.Crew.size(), 2u);
}

TEST(SessionFile, RowOnTheFilesLastLineIsNotStored)
{
    // A file cut short inside a section: the row read together with the end of the file is dropped.
    const QString p = scratch(QStringLiteral("cut.txt"));
    // The file has no "End" and no "EOF" and stops after row B.
    TestEnv::WriteFile(p, "Crew\r\n1\t1\tA\t\r\n2\t2\tB\t\r\n");
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.Crew.size(), 2u);
    // Element 0 and row A only: row B, read when the file ran out, is dropped.
    EXPECT_EQ(rec.Crew[1].Name, QStringLiteral("A"));
}

// ---- crew, channel and boat rows ----

TEST(SessionFile, ACrewDateNeverSetStaysEmptyAndStoredDatesKeepTheirMeaning)
{
    SessionRec rec;
    rec.Main.SysMode = 61;
    rec.Crew.resize(3);
    rec.Crew[1].BirthDate = QDate(1995, 7, 5);
    rec.Crew[2].RowingStartDate = QDate(2014, 4, 15); // its birth date was never set
    const QString p = scratch(QStringLiteral("dates.txt"));
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    // Field 11 is BirthDate and field 12 RowingStartDate; a date never set is written as an empty
    // field.
    EXPECT_EQ(sectionRow(p, QStringLiteral("Crew"), 0).value(10), QStringLiteral("05/07/95"));
    EXPECT_EQ(sectionRow(p, QStringLiteral("Crew"), 0).value(11), QString());
    EXPECT_EQ(sectionRow(p, QStringLiteral("Crew"), 1).value(10), QString());
    SessionRec back;
    ASSERT_TRUE(ReadSessionFile(p, back, QStringLiteral("Any")));
    ASSERT_EQ(back.Crew.size(), 3u);
    EXPECT_EQ(back.Crew[1].BirthDate, QDate(1995, 7, 5));
    // An empty field reads back as NumText's zero date, which is then written as an empty field
    // again.
    EXPECT_EQ(back.Crew[1].RowingStartDate, NumText::ZeroDate());
    EXPECT_EQ(back.Crew[2].BirthDate, NumText::ZeroDate());
    EXPECT_EQ(back.Crew[2].RowingStartDate, QDate(2014, 4, 15));
    ASSERT_TRUE(WriteSessionFile(p, back, QStringLiteral("Any")));
    EXPECT_EQ(sectionRow(p, QStringLiteral("Crew"), 1).value(10), QString());

    // Read over rows that held dates: an empty field is no date, a stored one means what it
    // always did (30/12/99 included), and a field that is no date leaves the row's date.
    struct Case {
        const char* field;
        QDate want;
    } cases[] = {{"", NumText::ZeroDate()},   {" ", NumText::ZeroDate()},    {"30/12/99", QDate(1999, 12, 30)},
                 {"01/02/29", QDate(2029, 2, 1)}, {"01/02/30", QDate(1930, 2, 1)}, {"abc", QDate(2001, 11, 17)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SessionRec other;
        other.Crew.resize(2);
        other.Crew[1].BirthDate = QDate(2001, 11, 17);
        const QString f = makeFile(QStringLiteral("d.txt"), {QStringLiteral("Crew"),
                                                             row({"1", "1", "A", "R1", "1.8", "80", "", "", "M", "H",
                                                                  QString::fromLatin1(c.field)}),
                                                             QStringLiteral("End"), QStringLiteral("EOF")});
        ASSERT_TRUE(ReadSessionFile(f, other, QStringLiteral("Any")));
        EXPECT_EQ(other.Crew[1].BirthDate, c.want);
    }
}

TEST(SessionFile, CrewRowWithoutItsLastTabStillCarriesTheWeight)
{
    // The weight is read whether or not a TAB follows it, but a Coach field counts only when a TAB
    // closes it; a row that stops at Height leaves Weight at 0.
    struct Case {
        const char* line;
        float weight;
        const char* coach;
    } cases[] = {
        {"1\t2\tN\tI\t1.85\t90", 90, ""},
        {"1\t2\tN\tI\t1.85\t90\t", 90, ""},
        {"1\t2\tN\tI\t1.85\t90\tCoach", 90, ""},
        {"1\t2\tN\tI\t1.85\t90\tCoach\t", 90, "Coach"},
        {"1\t2\tN\tI\t1.85", 0, ""},
    };
    for (const auto& c : cases) {
        const QString p = makeFile(QStringLiteral("w.txt"), {"Crew", QString::fromLatin1(c.line), "End", "EOF"});
        SessionRec rec;
        ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
        ASSERT_EQ(rec.Crew.size(), 2u) << c.line;
        EXPECT_FLOAT_EQ(rec.Crew[1].Weight, c.weight) << c.line;
        EXPECT_EQ(rec.Crew[1].Coach, QString::fromLatin1(c.coach)) << c.line;
    }
}

TEST(SessionFile, RowsKeepWhatTheyHeldInFieldsTheLineDoesNotReach)
{
    SessionRec rec;
    // Six channel rows holding Chan 99 and an old SensorID, to show what a shorter section leaves.
    rec.Calibr.resize(6);
    for (auto& ch : rec.Calibr) {
        ch.Chan = 99;
        ch.SensorID = QStringLiteral("old");
    }
    rec.Crew.resize(2);
    rec.Crew[1].Club = QStringLiteral("kept");
    const QString p = makeFile(QStringLiteral("k.txt"),
                               {"Main", row({"61"}), "End",
                                "Crew", row({"1", "1", "N"}), "End",
                                "Calibr", row({"A1"}), row({"H1"}), row({"G1", "2"}), "End",
                                "EOF"});
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    // Club lies beyond the fields the crew row reaches, so its old value stays.
    EXPECT_EQ(rec.Crew[1].Club, QStringLiteral("kept"));
    // The table is cut to each row as it is read: row 1 keeps what it held, the later rows start afresh.
    ASSERT_EQ(rec.Calibr.size(), 4u);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(rec.Calibr[size_t(r)].Chan, r);
    EXPECT_EQ(rec.Calibr[1].SensorID, QStringLiteral("old"));
    EXPECT_EQ(rec.Calibr[3].SensorID, QString());
    // In the layout of mode 61 a channel row's second field is Seat.
    EXPECT_EQ(rec.Calibr[3].Seat, 2);
    EXPECT_EQ(rec.Main.ChanCount, 3);
}

TEST(SessionFile, ChannelRowsFollowTheLayoutOfTheSystemMode)
{
    // Mode 0 (no "Main"): the first field is the session name and is skipped.
    const QString old = makeFile(QStringLiteral("o.txt"), {"Calibr", row({"Sess1", "A1", "2"}), "End", "EOF"});
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(old, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Calibr[1].ParamID, QStringLiteral("A1"));
    EXPECT_EQ(rec.Calibr[1].Seat, 2);
    const QString now = makeFile(QStringLiteral("n.txt"),
                                 {"Main", row({"61"}), "End", "Calibr", row({"A1", "2"}), "End",
                                  "Boat", row({"3", "1", "0.9"}), "End", "EOF"});
    ASSERT_TRUE(ReadSessionFile(now, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Calibr[1].ParamID, QStringLiteral("A1"));
    EXPECT_EQ(rec.Calibr[1].Seat, 2);
    // Reading a second file into the same record shows the mode-61 layout: Seat first and
    // OarInboard third.
    EXPECT_EQ(rec.Boat[1].Seat, 3);
    EXPECT_FLOAT_EQ(rec.Boat[1].OarInboard, 0.9f);
}

TEST(SessionFile, EmptyChannelSectionKeepsTheTableAndCountsIt)
{
    SessionRec rec;
    rec.Main.SysMode = 61;
    rec.Calibr.resize(4);
    rec.Calibr[2].ParamID = QStringLiteral("H1");
    const QString p = scratch(QStringLiteral("c.txt"));
    SessionRec none;
    none.Main.SysMode = 61;
    // A record with no channels writes "Calibr" followed at once by "End".
    ASSERT_TRUE(WriteSessionFile(p, none, QStringLiteral("Any")));
    EXPECT_EQ(sectionRow(p, QStringLiteral("Calibr"), 0), QStringList{QStringLiteral("End")});
    gCrewN = 5;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    // An empty section keeps the table as it was, and ChanCount is still set from its size less
    // one.
    EXPECT_EQ(rec.Calibr.size(), 4u);
    EXPECT_EQ(rec.Calibr[2].ParamID, QStringLiteral("H1"));
    EXPECT_EQ(rec.Main.ChanCount, 3);
    // An empty crew section leaves the count of the crew read last.
    EXPECT_EQ(gCrewN, 5);
}

TEST(SessionFile, CrewRowsOfTheRowersDatabaseTakeTheTitleOfTheFileReadLast)
{
    ASSERT_TRUE(ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    // A reader over text in memory; the section name line is taken off first, and the section
    // reader is handed the lines after it.
    LineReader db(QStringLiteral("Crew\r\n7\t1\tDB Rower\t\r\nEnd\r\n"));
    ASSERT_EQ(db.Next(), u"Crew");
    std::vector<CrewRec> table;
    // The reader gives the table its element 0 and one row, takes Source from the title of the
    // session read last, and sets gCrewN to its one row.
    ReadCrewSection(db, table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].Source, QStringLiteral("session61"));
    EXPECT_EQ(gCrewN, 1);

    LineWriter out;
    WriteCrewSection(out, table);
    // WriteCrewSection writes the name line, each row and "End"; the row is checked only up to the
    // fields it was given.
    EXPECT_TRUE(out.Result().startsWith(QStringLiteral("Crew\r\n7\t1\tDB Rower\t")));
    EXPECT_TRUE(out.Result().endsWith(QStringLiteral("\r\nEnd\r\n")));
}

// ---- display, descriptor and curve rows ----

TEST(SessionFile, DisplayRowsLoseTheirQuotesAndCountView1)
{
    const QString p = makeFile(
        QStringLiteral("v.txt"),
        {"View1", row({"0", "A1"}), row({"1", "H1"}), row({"2", "G1"}),
         "3\tS1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\"a\"\t\"Mod.\"\tc\"\"\td\t\"1,2\"", "End",
         "View3", "End", "EOF"});
    SessionRec rec;
    // Two rows that the empty "View3" section below is expected to clear.
    rec.View3.resize(2);
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    ASSERT_EQ(rec.View1.size(), 4u);
    // Four rows starting at 0, so View1Count is 3.
    EXPECT_EQ(rec.Main.View1Count, 3);
    const ViewRec& v = rec.View1[3];
    EXPECT_EQ(v.Arguments, QStringLiteral("a"));
    EXPECT_EQ(v.Functions, QStringLiteral("Mod."));
    EXPECT_EQ(v.Criteria, QStringLiteral("c"));
    EXPECT_EQ(v.CritSTD, QStringLiteral("d"));
    // The last field counts even without its TAB.
    EXPECT_EQ(v.DiamFontXY, QStringLiteral("1,2"));
    // A display section without rows leaves no table.
    EXPECT_TRUE(rec.View3.empty());

    // Rows 0, 1 and 2 of a three-row table are all written.
    SessionRec w;
    w.View4.resize(3);
    w.View4[2].ID = QStringLiteral("last");
    const QString out = scratch(QStringLiteral("vw.txt"));
    ASSERT_TRUE(WriteSessionFile(out, w, QStringLiteral("Any")));
    // Row 2 is the last of three; row 3 being "End" shows no row was left out or added.
    EXPECT_EQ(sectionRow(out, QStringLiteral("View4"), 2).value(1), QStringLiteral("last"));
    EXPECT_EQ(sectionRow(out, QStringLiteral("View4"), 3).value(0), QStringLiteral("End"));
}

TEST(SessionFile, CurveRowsNeedTheirDescriptorAndEnoughValues)
{
    QStringList data;
    QStringList full = {"S1", "A1", "1", "1"};
    for (int k = 0; k < 50; ++k)
        full << QString::number(k + 1);
    // 50 values and a final TAB: the empty last field is the 51st value, 0.
    data << row(full);
    // 49 values and a final TAB: dropped, the next row takes its place.
    QStringList shortRow = full.mid(0, full.size() - 1);
    // Renamed so that, if the short row were stored, it could be told apart in the table.
    shortRow[1] = QStringLiteral("SHORT");
    data << row(shortRow);
    data << row({"S9", "A1", "1", "1", "1", "2"}); // no descriptor
    data << row({"S0", "A1", "1", "1", "1", "2"}); // descriptor with DataCount 0
    QStringList h1 = full;
    h1[1] = QStringLiteral("H1");
    data << row(h1);

    const QStringList lines = QStringList{"Desc", row({"S1", "2", "50"}), row({"S0", "2", "0"}), "End", "Data"} + data
                              + QStringList{"End", "EOF"};
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(makeFile(QStringLiteral("d.txt"), lines), rec, QStringLiteral("Any")));
    // Element 0, the full S1 curve and the H1 curve: the short row and the rows for S9 and S0 are
    // all dropped.
    ASSERT_EQ(rec.DataCols.size(), 3u);
    ASSERT_EQ(rec.DataCols[1].Values.size(), 51u);
    EXPECT_DOUBLE_EQ(rec.DataCols[1].Values[49], 50);
    EXPECT_DOUBLE_EQ(rec.DataCols[1].Values[50], 0);
    EXPECT_EQ(rec.DataCols[2].ParamID, QStringLiteral("H1"));

    // Writing leaves out curves without a descriptor, and fills short curves up with
    // zeros to their descriptor's count, so that they read back.
    rec.DataCols.resize(5);
    rec.DataCols[3].SampleID = QStringLiteral("S9");
    rec.DataCols[4].SampleID = QStringLiteral("S1");
    rec.DataCols[4].ParamID = QStringLiteral("G1");
    rec.DataCols[4].Values = {1.5, 2.5};
    const QString p = scratch(QStringLiteral("dw.txt"));
    ASSERT_TRUE(WriteSessionFile(p, rec, QStringLiteral("Any")));
    // The G1 curve is written with Seat and Side 0, its two values, 49 zeros up to 51 values, and
    // the trailing empty element; it is the third row because the S9 curve is left out.
    QStringList padded = {"S1", "G1", "0", "0", "1.50000", "2.50000"};
    for (int k = 2; k <= 50; ++k)
        padded << QStringLiteral("0.000000");
    padded << QString();
    EXPECT_EQ(sectionRow(p, QStringLiteral("Data"), 2), padded);
    EXPECT_EQ(sectionRow(p, QStringLiteral("Data"), 3), QStringList{QStringLiteral("End")});
}

TEST(SessionFile, CurvesBeforeTheirDescriptorsAreLost)
{
    // The curve's sample has no descriptor yet when "Data" is read.
    const QString p = makeFile(QStringLiteral("o.txt"),
                               {"Data", row({"S1", "A1", "1", "1", "1", "2"}), "End",
                                "Desc", row({"S1", "1", "1"}), "End", "EOF"});
    SessionRec rec;
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.Desc.size(), 2u);
    // Only element 0: the curve is not restored when the descriptor turns up later.
    EXPECT_EQ(rec.DataCols.size(), 1u);
}

TEST(SessionFile, CurveSectionWithoutRowsLeavesItsTable)
{
    SessionRec rec;
    rec.StdCols.resize(3);
    rec.ModelCols.resize(3);
    // "STD" has no rows at all; the "Models" row is for S7, which has no descriptor.
    const QString p = makeFile(QStringLiteral("m.txt"),
                               {"Desc", row({"S1", "1", "1"}), "End", "STD", "End",
                                "Models", row({"S7", "A1", "1", "1", "1", "2"}), "End", "EOF"});
    ASSERT_TRUE(ReadSessionFile(p, rec, QStringLiteral("Any")));
    EXPECT_EQ(rec.StdCols.size(), 3u);
    // A section whose rows were all dropped ends with none.
    EXPECT_EQ(rec.ModelCols.size(), 1u);
}

TEST(SessionFile, FindDescPointsSearchesTheCurrentSession)
{
    // Before the table is filled, a search finds nothing and gives -1.
    EXPECT_EQ(FindDescPoints(QStringLiteral("S1")), -1);
    gSess.Desc.resize(3);
    gSess.Desc[1].SampleID = QStringLiteral("S1");
    gSess.Desc[1].DataCount = 50;
    gSess.Desc[2].SampleID = QStringLiteral("S1");
    gSess.Desc[2].DataCount = 20;
    // The first descriptor with that ID gives its count: 50, not 20.
    EXPECT_EQ(FindDescPoints(QStringLiteral("S1")), 50);
    // The search is case-sensitive.
    EXPECT_EQ(FindDescPoints(QStringLiteral("s1")), -1);
    // Element 0 is scanned too: an empty ID finds it.
    EXPECT_EQ(FindDescPoints(QString()), 0);
}
