/*
 * Checks the look-up and session-name helpers of mGlobData on small hand-built tables.
 * FindChannel, FindColumn and FindSample return an index, or -1 when nothing matches.
 * SetCurrentFile splits a path into globals and sends the name to panel 1 through gMainForm.
 * RenameSession stamps the file's base name into the rows of a record. Panels stands in for the
 * main form so the panel text can be read back.
 */
#include "core/MainFormLink.h"
#include "core/mGlobData.h"

#include <gtest/gtest.h>

namespace {

ChannelRec channel(int chan, const char* id)
{
    ChannelRec c;
    c.Chan = chan;
    c.ParamID = QString::fromLatin1(id);
    return c;
}

// Stores only text sent to panel 1, and PanelText ignores its index and returns that stored text.
class Panels : public MainFormLink {
public:
    QString one;
    void SetPanelText(int panel, const QString& text) override
    {
        if (panel == 1)
            one = text;
    }
    QString PanelText(int) const override { return one; }
};

} // namespace

TEST(GlobData, FindChannelTakesTheFirstExactMatch)
{
    // H1 appears at both index 1 and index 3, so a result of 1 shows the search stops at the first
    // match.
    const std::vector<ChannelRec> table{ChannelRec{}, channel(1, "H1"), channel(2, "A1"), channel(3, "H1")};
    EXPECT_EQ(mGlobData::FindChannel(table, "H1"), 1);
    EXPECT_EQ(mGlobData::FindChannel(table, "A1"), 2);
    // Matching is exact: case differences and trailing spaces both fail.
    EXPECT_EQ(mGlobData::FindChannel(table, "h1"), -1);
    EXPECT_EQ(mGlobData::FindChannel(table, "H1 "), -1);
    EXPECT_EQ(mGlobData::FindChannel(table, ""), 0); // row 0 carries no ID
    EXPECT_EQ(mGlobData::FindChannel({}, "H1"), -1);
    // A channel number that does not fit the result fails the look-up.
    EXPECT_EQ(mGlobData::FindChannel({ChannelRec{}, channel(70000, "X1")}, "X1"), -1);
}

TEST(GlobData, FindColumnAndFindSample)
{
    std::vector<ColumnRec> cols(3);
    cols[1].SampleID = "S01";
    cols[1].ParamID = "A1";
    cols[2].SampleID = "S01";
    cols[2].ParamID = "H1";
    EXPECT_EQ(mGlobData::FindColumn(cols, "S01", "H1"), 2);
    EXPECT_EQ(mGlobData::FindColumn(cols, "S02", "H1"), -1);
    EXPECT_EQ(mGlobData::FindColumn({}, "S01", "H1"), -1);

    SessionRec rec;
    EXPECT_EQ(mGlobData::FindSample(rec, "S01", "TestID"), -1); // no descriptors at all
    rec.Desc.resize(3);
    rec.Desc[1].SampleID = "S01";
    rec.Desc[1].RawFN = "S_001.zqr";
    rec.Desc[2].SampleID = "S02";
    rec.Desc[2].PrimFN = "S02.dat";
    EXPECT_EQ(mGlobData::FindSample(rec, "S02", "TestID"), 2);
    // The third argument picks which descriptor field is compared, and an unknown field name
    // matches nothing.
    EXPECT_EQ(mGlobData::FindSample(rec, "S_001.zqr", "RawFN"), 1);
    EXPECT_EQ(mGlobData::FindSample(rec, "S02.dat", "PrimFN"), 2);
    EXPECT_EQ(mGlobData::FindSample(rec, "", "TestID"), -1);
    EXPECT_EQ(mGlobData::FindSample(rec, "S01", "Other"), -1);
}

TEST(GlobData, SetCurrentFileSplitsThePathAndShowsTheName)
{
    Panels panels;
    // Points gMainForm at the fake so the name that SetCurrentFile shows can be checked.
    gMainForm = &panels;
    mGlobData::SetCurrentFile("D:\\Data\\S1\\S1.txt");
    EXPECT_EQ(gSessionName, QStringLiteral("S1"));
    // The folder keeps its trailing separator, with either backslashes or slashes.
    EXPECT_EQ(gSessionFolder, QStringLiteral("D:\\Data\\S1\\"));
    EXPECT_EQ(panels.one, QStringLiteral("S1"));
    mGlobData::SetCurrentFile("/data/S2/S2.txt");
    EXPECT_EQ(gSessionFolder, QStringLiteral("/data/S2/"));
    // An empty path clears the current file, the session name and the folder together.
    mGlobData::SetCurrentFile("");
    EXPECT_TRUE(gCurrentFile.isEmpty() && gSessionName.isEmpty() && gSessionFolder.isEmpty());
}

TEST(GlobData, RenameSessionStampsTheTitleIntoTheRowsThatCarryASource)
{
    SessionRec rec;
    rec.Crew.resize(2);
    rec.Calibr.resize(2);
    rec.Desc.resize(2);
    rec.DataCols.resize(2);
    rec.StdCols.resize(2);
    rec.StdCols[1].Source = "old";
    // The title is the file's base name without its folder or extension.
    mGlobData::RenameSession("/data/New/New.txt", rec);
    EXPECT_EQ(rec.Sess.SessName, QStringLiteral("New"));
    EXPECT_EQ(rec.Crew[0].Source, QStringLiteral("New")); // row 0 too
    EXPECT_EQ(rec.Calibr[1].Source, QStringLiteral("New"));
    EXPECT_EQ(rec.Desc[1].Source, QStringLiteral("New"));
    EXPECT_EQ(rec.DataCols[1].Source, QStringLiteral("New"));
    // StdCols rows keep their own Source, and Boat, which was never sized, stays empty.
    EXPECT_EQ(rec.StdCols[1].Source, QStringLiteral("old"));
    EXPECT_TRUE(rec.Boat.empty());
}
