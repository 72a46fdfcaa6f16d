// The rowers' database without a window: reading it (missing file, foreign
// first line, read twice), writing it only after a merge with a backup only
// when the file was there, the merge's questions, and the import of another
// session file's tables into a record of their own.
#include "tables/mRowersDB.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mRowersDB;
using Dialogs::Answer;

namespace {

// A database file in the layout the reader accepts: a "Crew" first line, one tab-separated row per
// rower ending in CRLF, and a closing "End" line. The tests take the name from the third field and
// height 1.85 from the fifth. Foot 0.255 is the thirteenth field. The birth date "17/11/01" must
// come back as 17 November 2001, so dates are day/month/two-digit year.
const QByteArray kDB = "Crew\r\n"
                       "1\t1\tAnna Rower\tR001\t1.85\t90.00\tJ. Smith\tClub A\tW\tL\t05/07/95\t01/09/08\t0.255\t0.43\t"
                       "0.45\t0.6\t250\t0.22\t0.31\t0.27\t0.08\t0.42\t12\t30\t0.095\t\r\n"
                       "2\t2\tBea Stroke\tR002\t1.78\t70.00\tJ. Smith\tClub B\tW\tL\t17/11/01\t15/04/14\t0.26\t0.44\t"
                       "0.46\t0.61\t0\t0.225\t0.32\t0.28\t0.082\t0.43\t15\t28\t0.097\t\r\n"
                       "End\r\n";

// Every test in this file shares this one scratch path, so each test writes or removes the file
// before it reads it.
QString dbPath() { return TestEnv::ScratchFolder() + QStringLiteral("/rowers.txt"); }

// ReadCrewDB and WriteCrewDB find their file only through this "General"/"gRowersDBFN" setting, so
// each test points it before calling them. An empty path is the "no setting" case.
void useDB(const QString& path) { Settings::SaveSetting("General", "gRowersDBFN", path); }

// A minimal rower with side 1, birth date 4 March 1999 and foot 0.25, so round trips compare
// against known values. Seat defaults to 1.
CrewRec rower(const char* name, float height, int16_t seat = 1)
{
    CrewRec c;
    c.Seat = seat;
    c.Side = 1;
    c.Name = QString::fromUtf8(name);
    c.Height = height;
    c.BirthDate = QDate(1999, 3, 4);
    c.Foot = 0.25f;
    return c;
}

std::vector<CrewRec> crew(std::initializer_list<CrewRec> rows)
{
    // The vector starts with one default row ahead of the given ones, so real rowers sit from
    // index 1. Two rowers therefore give size 3, and Names() leaves this first row out.
    std::vector<CrewRec> out(1);
    out.insert(out.end(), rows);
    return out;
}

// The text of each dialog the scripted Dialogs layer recorded, in order, so a whole message list
// can be compared at once.
QStringList shownTexts()
{
    QStringList out;
    for (const auto& s : Dialogs::History())
        out << s.text;
    return out;
}

} // namespace

TEST(RowersDB, ReadsTheFileTheSettingNames)
{
    QDir().mkpath(TestEnv::ScratchFolder());
    TestEnv::WriteFile(dbPath(), kDB);
    useDB(dbPath());
    std::vector<CrewRec> db;
    ASSERT_TRUE(ReadCrewDB(db));
    // Two rowers plus the unused first row.
    ASSERT_EQ(db.size(), 3u);
    EXPECT_EQ(Names(db), QStringList({"Anna Rower", "Bea Stroke"}));
    EXPECT_FLOAT_EQ(db[1].Height, 1.85f);
    EXPECT_FLOAT_EQ(db[1].Foot, 0.255f);
    EXPECT_EQ(db[2].BirthDate, QDate(2001, 11, 17));
    // Read again, every rower is there once, also after a merge not yet written.
    ExportCrew(db, crew({rower("Cleo", 1.7f)}));
    ASSERT_TRUE(ReadCrewDB(db));
    EXPECT_EQ(Names(db), QStringList({"Anna Rower", "Bea Stroke"}));
    // Cleo is a new name, so the merge asked nothing.
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST(RowersDB, AFileThatCannotBeReadOrIsNoCrewLeavesTheDatabase)
{
    // Each case starts from this one-rower database, and ReadCrewDB must leave it as it is.
    std::vector<CrewRec> db = crew({rower("Kept", 1.8f)});
    struct Case {
        const char* what;
        QString path;
        const char* bytes; // null: no file
        bool read;
    };
    QDir().mkpath(TestEnv::ScratchFolder());
    // The first three cases cannot be opened: an empty setting, a missing file and a folder. Each
    // returns false and shows one OK message naming the path. A readable file whose first line is
    // not "Crew", and an empty file, return true but load nothing.
    const Case cases[] = {
        {"no setting", QString(), nullptr, false},
        {"missing", dbPath(), nullptr, false},
        {"a folder", TestEnv::ScratchFolder(), nullptr, false},
        {"not a crew", dbPath(), "Calibr\r\n1\t1\tX\r\nEnd\r\n", true},
        {"empty", dbPath(), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Re-entering scripted mode each case clears the history, so the counts below see only
        // this case's dialogs.
        Dialogs::SetScripted(true);
        // Removing the file keeps a previous case's bytes from being read here.
        QFile::remove(dbPath());
        if (c.bytes)
            TestEnv::WriteFile(c.path, c.bytes);
        useDB(c.path);
        if (!c.read)
            Dialogs::Queue(Dialogs::Say(Answer::OK));
        EXPECT_EQ(ReadCrewDB(db), c.read);
        EXPECT_EQ(Names(db), QStringList({"Kept"}));
        if (c.read) {
            EXPECT_TRUE(Dialogs::History().empty());
        } else {
            ASSERT_EQ(Dialogs::History().size(), 1u);
            // The path appears as given, so the "no setting" case ends the message with an empty
            // path.
            EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open Rower's Database file: ") + c.path);
            EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
        }
    }
}

TEST(RowersDB, WritesOnlyAfterAMergeAndBacksUpOnlyAnExistingFile)
{
    QDir().mkpath(TestEnv::ScratchFolder());
    useDB(dbPath());
    // The backup's path comes from the same helper the writer is checked against below.
    const QString bak = mGlobFunc::BackupPath(dbPath());
    std::vector<CrewRec> db = crew({rower("Anna", 1.8f), rower("Bea", 1.7f, 2)});

    // Nothing merged: nothing written.
    EXPECT_TRUE(WriteCrewDB(db, false));
    EXPECT_FALSE(QFile::exists(dbPath()));

    // The first write makes the file and no backup.
    ASSERT_TRUE(WriteCrewDB(db, true));
    EXPECT_FALSE(QFile::exists(bak));
    const QByteArray first = TestEnv::ReadFile(dbPath());
    // The writer uses the reader's layout: "Crew" header, tab-separated rows, CRLF endings and an
    // "End" trailer.
    EXPECT_TRUE(first.startsWith("Crew\r\n1\t1\tAnna\t"));
    EXPECT_TRUE(first.endsWith("\r\nEnd\r\n"));
    std::vector<CrewRec> back;
    // Round trip: row 0 plus two rowers, with Bea's seat, date and foot read back unchanged.
    ASSERT_TRUE(ReadCrewDB(back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].Name, QStringLiteral("Bea"));
    EXPECT_EQ(back[2].Seat, 2);
    EXPECT_EQ(back[2].BirthDate, QDate(1999, 3, 4));
    EXPECT_FLOAT_EQ(back[2].Foot, 0.25f);

    // The next keeps the old file as the backup; a rower's date never set stays so.
    db.push_back(rower("Cleo", 1.6f));
    // ZeroDate marks a date never set. It must be written in a form that reads back as ZeroDate,
    // not as a real date.
    db.back().BirthDate = NumText::ZeroDate();
    ASSERT_TRUE(WriteCrewDB(db, true));
    // The backup holds the previous file byte for byte.
    EXPECT_EQ(TestEnv::ReadFile(bak), first);
    ASSERT_TRUE(ReadCrewDB(back));
    EXPECT_EQ(Names(back), QStringList({"Anna", "Bea", "Cleo"}));
    EXPECT_EQ(back[3].BirthDate, NumText::ZeroDate());
    EXPECT_EQ(back[2].BirthDate, QDate(1999, 3, 4));
    EXPECT_TRUE(Dialogs::History().empty());

    // A path that cannot be written says so and leaves the file as it was.
    useDB(TestEnv::ScratchFolder());
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    EXPECT_FALSE(WriteCrewDB(db, true));
    EXPECT_EQ(shownTexts(), QStringList({"Can't open Rower's Database file: " + TestEnv::ScratchFolder()}));
}

TEST(RowersDB, MergeAsksBeforeRewritingARowerOfTheSameName)
{
    struct Case {
        const char* what;
        std::vector<CrewRec> grid;
        std::vector<Answer> answers;
        QStringList names;          // the database's rowers after the merge
        std::vector<float> heights; // their heights
        int questions;
    };
    // %1 is filled with the name of the grid rower being merged.
    const QString ask = QStringLiteral("The name %1 already exists in Database. Rewrite it?");
    // heights list the database rows from index 1 after the merge, and questions counts the Yes/No
    // dialogs. "anna" does not match "Anna", so it is appended without a question. In the twice
    // case the first Cleo is appended; the second then matches it, and Yes overwrites 1.6 with
    // 1.65. Empty and blank names are skipped.
    const Case cases[] = {
        {"Yes rewrites the row", crew({rower("Anna", 1.9f)}), {Answer::Yes}, {"Anna", "Bea"}, {1.9f, 1.7f}, 1},
        {"No keeps it", crew({rower("Anna", 1.9f)}), {Answer::No}, {"Anna", "Bea"}, {1.8f, 1.7f}, 1},
        {"a new name is appended", crew({rower("Cleo", 1.6f)}), {}, {"Anna", "Bea", "Cleo"}, {1.8f, 1.7f, 1.6f}, 0},
        {"letter case counts", crew({rower("anna", 1.6f)}), {}, {"Anna", "Bea", "anna"}, {1.8f, 1.7f, 1.6f}, 0},
        {"one new name twice: the second asks about the first",
         crew({rower("Cleo", 1.6f), rower("Cleo", 1.65f)}),
         {Answer::Yes},
         {"Anna", "Bea", "Cleo"},
         {1.8f, 1.7f, 1.65f},
         1},
        {"rows without a name are passed over", crew({rower("", 1.6f), rower("  ", 1.6f)}), {}, {"Anna", "Bea"},
         {1.8f, 1.7f}, 0},
        {"an empty crew changes nothing", crew({}), {}, {"Anna", "Bea"}, {1.8f, 1.7f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::SetScripted(true);
        // Only the answers this case needs are queued. Pending() being 0 at the end shows each one
        // was used.
        for (Answer a : c.answers)
            Dialogs::Queue(Dialogs::Say(a));
        // ExportCrew changes db in place, so each case starts from a fresh copy.
        std::vector<CrewRec> db = crew({rower("Anna", 1.8f), rower("Bea", 1.7f, 2)});
        ExportCrew(db, c.grid);
        EXPECT_EQ(Names(db), c.names);
        // The i + 1 bound keeps the index inside db even when a case leaves fewer rows than it
        // lists heights.
        for (std::size_t i = 0; i < c.heights.size() && i + 1 < db.size(); ++i)
            EXPECT_FLOAT_EQ(db[i + 1].Height, c.heights[i]) << i;
        ASSERT_EQ(int(Dialogs::History().size()), c.questions);
        for (const auto& s : Dialogs::History()) {
            // In every case that asks, the rower asked about is the first grid row's name.
            EXPECT_EQ(s.text, ask.arg(c.grid[1].Name));
            EXPECT_EQ(s.title, QStringLiteral("Warning!"));
            EXPECT_EQ(s.buttons, Dialogs::Buttons::YesNo);
        }
        EXPECT_EQ(Dialogs::Pending(), 0);
    }

    // Two database rows of one name: each is asked about.
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Answer::No));
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    std::vector<CrewRec> db = crew({rower("Anna", 1.8f), rower("Anna", 1.75f)});
    ExportCrew(db, crew({rower("Anna", 1.9f)}));
    ASSERT_EQ(db.size(), 3u);
    EXPECT_FLOAT_EQ(db[1].Height, 1.8f);
    EXPECT_FLOAT_EQ(db[2].Height, 1.9f);
    EXPECT_EQ(Dialogs::History().size(), 2u);
}

TEST(RowersDB, AnotherSessionFileIsReadIntoARecordOfItsOwn)
{
    // The open session.
    gSess = SessionRec{};
    // These values are checked after the read to show that reading another file leaves gSess
    // alone.
    gSess.Calibr.assign(2, ChannelRec{});
    gSess.Calibr[1].ParamID = QStringLiteral("A1");
    gSess.VidDots.assign(1, VidDotRec{});
    gSess.VidDots[0].PointID = QStringLiteral("P0");
    QDir().mkpath(TestEnv::ScratchFolder() + "/cur");
    const QString current = TestEnv::OpenSession(QStringLiteral("Current"), TestEnv::ScratchFolder() + "/cur");

    // The other file: four channels numbered 1, 2, 5 and 6, video points, no display tables.
    SessionRec other;
    other.Main.SysMode = 61;
    other.Calibr.assign(5, ChannelRec{});
    // Entry 0 belongs to the unused first row. Rows 1 to 4 get channel numbers 1, 2, 5 and 6, and
    // the gap lets the renumbering be seen.
    const int numbers[] = {0, 1, 2, 5, 6};
    for (int r = 1; r <= 4; ++r) {
        other.Calibr[std::size_t(r)].Chan = numbers[r];
        other.Calibr[std::size_t(r)].ParamID = QStringLiteral("G%1").arg(r);
        other.Calibr[std::size_t(r)].Source = QStringLiteral("Other");
    }
    other.Main.ChanCount = 4;
    other.Crew = crew({rower("Anna", 1.8f)});
    other.VidDots.assign(2, VidDotRec{});
    other.VidDots[0].PointID = QStringLiteral("X");
    const QString otherPath = TestEnv::ScratchFolder() + "/Other.txt";
    ASSERT_TRUE(mTextIO::WriteSessionFile(otherPath, other, "Any"));
    // The current file is set back to the open session after the write, so the checks after the
    // read test ReadOtherSession alone.
    mGlobData::SetCurrentFile(current);

    SessionRec read;
    // The other file is read only into read. The current file, the session name and gSess's tables
    // stay as they were.
    ASSERT_TRUE(ReadOtherSession(otherPath, read));
    EXPECT_EQ(gCurrentFile, current);
    EXPECT_EQ(gSessionName, QStringLiteral("Current"));
    ASSERT_EQ(gSess.Calibr.size(), 2u);
    EXPECT_EQ(gSess.Calibr[1].ParamID, QStringLiteral("A1"));
    ASSERT_EQ(gSess.VidDots.size(), 1u);
    EXPECT_EQ(gSess.VidDots[0].PointID, QStringLiteral("P0"));

    // The test expects this file name, "Current", to become the Source of each imported row.
    const QString title = mGlobFunc::GetFileName(gCurrentFile);
    // Channels are renumbered in row order, so 1, 2, 5, 6 become 1, 2, 3, 4. Source takes the
    // title and ParamID is kept.
    PrepareImport(QStringLiteral("Calibr"), read, title);
    ASSERT_EQ(read.Calibr.size(), 5u);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(read.Calibr[std::size_t(r)].Chan, r);
        EXPECT_EQ(read.Calibr[std::size_t(r)].Source, QStringLiteral("Current"));
        EXPECT_EQ(read.Calibr[std::size_t(r)].ParamID, QStringLiteral("G%1").arg(r));
    }
    PrepareImport(QStringLiteral("Crew"), read, title);
    EXPECT_EQ(read.Crew[1].Source, QStringLiteral("Current"));
    // A display table the file lacks stands as one empty row.
    for (const char* kind : {"View1", "View5"}) {
        PrepareImport(QLatin1String(kind), read, title);
    }
    ASSERT_EQ(read.View1.size(), 1u);
    EXPECT_TRUE(read.View1[0].ID.isEmpty());
    ASSERT_EQ(read.View5.size(), 1u);
    // Dots and Segs are tables the import never takes, while Desc is one it takes.
    EXPECT_FALSE(ImportsTable(QStringLiteral("Dots")));
    EXPECT_FALSE(ImportsTable(QStringLiteral("Segs")));
    EXPECT_TRUE(ImportsTable(QStringLiteral("Desc")));

    // A file that cannot be read: the reader says so and the import goes on with an empty record.
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    EXPECT_FALSE(ReadOtherSession(TestEnv::ScratchFolder() + "/none.txt", read));
    // The failed read also clears read, which held five channel rows before.
    EXPECT_TRUE(read.Calibr.empty());
    EXPECT_EQ(shownTexts(), QStringList({"Can't open file: " + TestEnv::ScratchFolder() + "/none.txt"}));
    // Preparing an empty record adds no rows to it.
    PrepareImport(QStringLiteral("Calibr"), read, title);
    EXPECT_TRUE(read.Calibr.empty());
}

TEST(RowersDB, FindSensorTakesTheLastRowOfTheSameSensorAndKind)
{
    std::vector<ChannelRec> other(4);
    // Row 0 is blank. Rows 1 to 3 share sensor HF-77 with ParamIDs H1, A1 and H2, and Q0 holds the
    // row index.
    const char* ids[][2] = {{"", ""}, {"HF-77", "H1"}, {"HF-77", "A1"}, {"HF-77", "H2"}};
    for (int r = 0; r < 4; ++r) {
        other[std::size_t(r)].SensorID = QLatin1String(ids[r][0]);
        other[std::size_t(r)].ParamID = QLatin1String(ids[r][1]);
        other[std::size_t(r)].Q0 = r;
    }
    // Rows match on the sensor and the ParamID's leading letter. H5 finds the H2 row, the last H
    // row, not H1. A2 finds A1, and no G row exists.
    EXPECT_EQ(FindSensor(other, "HF-77", "H5"), &other[3]);
    EXPECT_EQ(FindSensor(other, "HF-77", "A2"), &other[2]);
    EXPECT_EQ(FindSensor(other, "HF-77", "G1"), nullptr);
    // The sensor ID is compared with letter case. A blank query does not return the blank row 0.
    EXPECT_EQ(FindSensor(other, "hf-77", "H1"), nullptr);
    EXPECT_EQ(FindSensor(other, "", ""), nullptr);
}
