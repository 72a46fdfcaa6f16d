/*
 * Tests the text sections that carry the video digitising tables: video rows, points, segments,
 * and coordinate and angle tracks. They are checked both through the mVidDigit section readers and
 * writers, on an in-memory LineReader and LineWriter, and through whole session files written and
 * read by mTextIO. Two helpers turn a list of lines into a CRLF-joined reader, and a writer's
 * output back into lines. The cases pin down the written formats, and how each reader counts
 * fields, ends its section, sizes its table and keeps values it cannot convert. Linking segments
 * to points and the stroke-count input dialog close the file.
 */
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "core/mVidDigit.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

using namespace mVidDigit;
using mTextIO::LineReader;
using mTextIO::LineWriter;

namespace {

// A reader placed after the section's name line, as the session reader leaves it.
LineReader section(const QStringList& lines)
{
    // Joins the lines with CRLF and ends the last one with CRLF too, so the reader sees the same
    // line endings a session file has.
    return LineReader(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QStringList written(const LineWriter& out)
{
    // Drops the final CRLF before splitting, so no empty trailing entry appears; an empty output
    // gives an empty list rather than one empty line.
    QString t = out.Result();
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t.isEmpty() ? QStringList() : t.split(QStringLiteral("\r\n"));
}

} // namespace

TEST(VidDigit, VideoRowsReadBackAsWritten)
{
    std::vector<VideoIDRec> rows(4);
    rows[0] = {QStringLiteral("T"), QStringLiteral("clip"), 0, 1, 250, 10.5f, 4, 0, 0};
    // A sample named "End" is a row like any other; the row after it is kept too.
    rows[1] = {QStringLiteral("End"), QStringLiteral("start"), 0, 1, 75, 3, 2, 0, 0};
    rows[2] = {QStringLiteral("S01"), QStringLiteral("race"), 0, 0, 1250, 50.25f, 0, 0, 0};
    rows[3] = {QStringLiteral("V3"), QString(), 0, 1, 0, 0, 12, 0, 0};
    LineWriter out;
    WriteVideoIDSection(out, rows);
    const QStringList l = written(out);
    // Four rows give six lines: the VideoID header, one line per row and the closing End. Every
    // field, the last included, is followed by a TAB.
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[0], QStringLiteral("VideoID"));
    // Duration is written with two decimals, so 3 becomes 3.00 and 50.25 stays 50.25, while the
    // integer fields are written plainly.
    EXPECT_EQ(l[2], QStringLiteral("End\tstart\t0\t1\t75\t3.00\t2\t0\t0\t"));
    EXPECT_EQ(l[3], QStringLiteral("S01\trace\t0\t0\t1250\t50.25\t0\t0\t0\t"));
    EXPECT_EQ(l[5], QStringLiteral("End"));

    std::vector<VideoIDRec> back(7); // a longer table is cut to the rows read
    // The reader starts after the header, as section() expects, and an extra line follows End to
    // show where the reader stops.
    LineReader in = section(l.mid(1) + QStringList{QStringLiteral("after")});
    ReadVideoIDSection(in, back);
    ASSERT_EQ(back.size(), 4u);
    // Only these fields are compared. The row with ID End has a line that goes on past End, and it
    // is read back as a row.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(back[k].SampleID, rows[k].SampleID) << k;
        EXPECT_EQ(back[k].VideoFN, rows[k].VideoFN) << k;
        EXPECT_EQ(back[k].Saved, rows[k].Saved) << k;
        EXPECT_EQ(back[k].FrameCount, rows[k].FrameCount) << k;
        EXPECT_FLOAT_EQ(back[k].Duration, rows[k].Duration) << k;
        EXPECT_EQ(back[k].PointsUBound, rows[k].PointsUBound) << k;
    }
    // The reader stops after its "End" line.
    EXPECT_EQ(in.Next(), u"after");
}

TEST(VidDigit, EmptyTablesWrite)
{
    LineWriter out;
    // Points and segments with no rows write nothing, not even a header, while an empty VideoID
    // table still writes its header and End.
    WriteVidDotsSection(out, {});
    WriteVidSegsSection(out, {});
    EXPECT_TRUE(out.Result().isEmpty());
    WriteVideoIDSection(out, {});
    EXPECT_EQ(written(out), (QStringList{"VideoID", "End"}));
}

TEST(VidDigit, VideoRowsTakeOnlyFieldsThatATabEnds)
{
    std::vector<VideoIDRec> rows(1);
    rows[0].FrameCount = 77;
    rows[0].Duration = 3;
    // In the first line the sample, file, 0 and 1 are each followed by a TAB, but the closing 25
    // is not. The single preloaded row is extended to three.
    LineReader in = section({"S1\tclip\t0\t1\t25", "no tab here", "S3\t", "End"});
    ReadVideoIDSection(in, rows);
    // The line without a TAB is a row too: it exists because a later row follows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Saved, 1);
    EXPECT_EQ(rows[0].FrameCount, 77); // "25" has no TAB after it
    EXPECT_FLOAT_EQ(rows[0].Duration, 3);
    // The line without a TAB sets no field, so its SampleID stays empty. S3 is taken because a TAB
    // follows it.
    EXPECT_EQ(rows[1].SampleID, QString());
    EXPECT_EQ(rows[2].SampleID, QStringLiteral("S3"));

    // An empty section leaves the table as it was.
    LineReader none = section({"End"});
    ReadVideoIDSection(none, rows);
    EXPECT_EQ(rows.size(), 3u);
}

TEST(VidDigit, PointsAndSegmentsReadFromRowZero)
{
    gVidDots.resize(4);
    gVidDots[0].X = 5;
    gVidDots[3].PointID = QStringLiteral("gone");
    // Rows are filled from index 0. Of the five lines before End, "lonely" is skipped and three
    // are read, and the stale fourth row is cut off.
    LineReader in = section({"P1\tHip\t1\t", "lonely", "EndPt\tToe\t0\t", "P3\tHeel", "End", "next"});
    ReadVidDotsSection(in, gVidDots);
    // A line of one field is passed over; a point ID beginning with "End" is a row.
    ASSERT_EQ(gVidDots.size(), 3u);
    // gVidDotsN holds the last row's index: 2 for three rows.
    EXPECT_EQ(gVidDotsN, 2);
    EXPECT_EQ(gVidDots[0].IsAngle, 1);
    EXPECT_FLOAT_EQ(gVidDots[0].X, 5); // not stored in the file: kept
    EXPECT_EQ(gVidDots[1].PointID, QStringLiteral("EndPt"));
    EXPECT_EQ(gVidDots[2].PointName, QStringLiteral("Heel"));
    EXPECT_EQ(in.Next(), u"next");

    gVidSegs.resize(1);
    gVidSegs[0].X2 = 7;
    gVidSegs[0].Y2 = 8;
    // S2 stops after its fifth field and is passed over, so S1 and S3 become rows 0 and 1.
    LineReader segs = section({"S1\tThigh\tP1\tP2\t0\t1\t10\t20\t", "S2\tShort\tP1\tP2\t1", "S3\tShank\tP2\tP3\t1\t2\t1\t2\t3\t4\t",
                               "End"});
    ReadVidSegsSection(segs, gVidSegs);
    ASSERT_EQ(gVidSegs.size(), 2u);
    // gVidSegsN is the last index, 1 for two rows.
    EXPECT_EQ(gVidSegsN, 1);
    // Six to nine fields: strings and point numbers, the missing coordinates kept.
    EXPECT_EQ(gVidSegs[0].EndPointN, 1);
    EXPECT_FLOAT_EQ(gVidSegs[0].X1, 10);
    EXPECT_FLOAT_EQ(gVidSegs[0].Y1, 20);
    EXPECT_FLOAT_EQ(gVidSegs[0].X2, 7); // the empty field after the last TAB is no number: kept
    EXPECT_FLOAT_EQ(gVidSegs[0].Y2, 8);
    EXPECT_EQ(gVidSegs[1].SegmentName, QStringLiteral("Shank"));
    EXPECT_FLOAT_EQ(gVidSegs[1].Y2, 4);

    // An empty section keeps the rows; a row whose first field is "End" ends the section.
    LineReader none = section({"End\tx\t"});
    ReadVidSegsSection(none, gVidSegs);
    EXPECT_EQ(gVidSegs.size(), 2u);
}

TEST(VidDigit, PointAndSegmentNumbersThatCannotBeConvertedKeepTheirValues)
{
    struct Case {
        const char* field;
        int16_t isAngle; // the row held 5
        int32_t pointN;  // the row held 6
        float x1;        // the row held 9
    } cases[] = {{"1", 1, 1, 1},     {" 2.5 ", 2, 2, 2.5f}, {"3.5", 4, 4, 3.5f}, {"1e1", 10, 10, 10},
                 {"-.5", 0, 0, -0.5f}, {"", 5, 6, 9},       {"abc", 5, 6, 9},    {"7kg", 5, 6, 9},
                 {"1e", 5, 6, 9},    {"40000", 5, 40000, 40000}, {".", 5, 6, 9}, {"+", 5, 6, 9}};
    // Spaces around a number are accepted, and halves round to the even neighbour: " 2.5 " gives
    // 2, "3.5" gives 4 and "-.5" gives 0. "40000" fits the int32 and the float but not the int16,
    // which keeps 5. Empty, partial or trailing-garbage texts change nothing.
    for (const auto& c : cases) {
        const QString f = QString::fromLatin1(c.field);
        std::vector<VidDotRec> dots(1);
        dots[0].IsAngle = 5;
        LineReader d = section({QStringLiteral("P1\tHip\t") + f + u'\t', "End"});
        ReadVidDotsSection(d, dots);
        ASSERT_EQ(dots.size(), 1u) << c.field;
        EXPECT_EQ(dots[0].IsAngle, c.isAngle) << c.field;

        std::vector<VidSegRec> segs(1);
        segs[0].X1 = 9;
        segs[0].StartPointN = 6;
        // The segment line puts the same field at StartPointN and at X1, with a plain 1 between
        // them for EndPointN. One text is thus tried as a point number and as a coordinate.
        LineReader g = section({QStringLiteral("S1\tT\tP1\tP2\t") + f + QStringLiteral("\t1\t") + f + u'\t', "End"});
        ReadVidSegsSection(g, segs);
        ASSERT_EQ(segs.size(), 1u) << c.field;
        EXPECT_FLOAT_EQ(segs[0].X1, c.x1) << c.field;
        EXPECT_EQ(segs[0].StartPointN, c.pointN) << c.field;
        // EndPointN is fed a plain 1 and must read 1 in every case, so a bad field does not
        // disturb its neighbours.
        EXPECT_EQ(segs[0].EndPointN, 1) << c.field;
    }
}

TEST(VidDigit, PointsAndSegmentsWriteTheirFormats)
{
    std::vector<VidDotRec> dots(1);
    dots[0].PointID = QStringLiteral("P1");
    dots[0].PointName = QStringLiteral("Hip");
    dots[0].IsAngle = 1;
    std::vector<VidSegRec> segs(1);
    segs[0] = {QStringLiteral("S1"), QStringLiteral("Thigh"), QStringLiteral("P1"), QStringLiteral("P2"), 0, 1,
               10.25f, 20, -3.5f, 40.04f};
    // Points write their ID, name and IsAngle. Segment coordinates get one decimal, so 10.25 gives
    // 10.3, 20 gives 20.0 and 40.04 gives 40.0.
    LineWriter out;
    WriteVidDotsSection(out, dots);
    WriteVidSegsSection(out, segs);
    EXPECT_EQ(written(out), (QStringList{"VidDots", "P1\tHip\t1\t", "End", "VidSegs",
                                         "S1\tThigh\tP1\tP2\t0\t1\t10.3\t20.0\t-3.5\t40.0\t", "End"}));
}

TEST(VidDigit, TrackSectionsAppendPairsOfLines)
{
    std::vector<VidTrackRec> tracks(1);
    tracks[0].PointID = QStringLiteral("first");
    // Each track is an X line then a Y line that share sample, point, frame count and last frame.
    // Tracks are appended after the preloaded one, which stays in front.
    LineReader in = section({"S1\tP1\t2\t1\t\t\t\tX\t1\t2\t3\t", "S1\tP1\t2\t1\t\t\t\tY\t4\t5\t6\t",
                             "S1\tP2\t1\t0\tq\tq\tq\tZ\t9\t9\t", "S1\tP2\t1\t0\t\t\t\tX\t7\t",
                             "S1\tP2\t1\t0\t\t\t\tY\t8\t9\t", "End", "next"});
    ReadVidTrackSection(in, tracks);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].PointID, QStringLiteral("first"));
    const VidTrackRec& t = tracks[1];
    EXPECT_EQ(t.SampleID, QStringLiteral("S1"));
    EXPECT_EQ(t.FrameCount, 2);
    EXPECT_EQ(t.LastFrame, 1);
    // Points hold FrameCount + 1 entries, so a count of 2 gives three points, the third being X 3,
    // Y 6.
    ASSERT_EQ(t.Points.size(), 3u);
    EXPECT_FLOAT_EQ(t.Points[2].X, 3);
    EXPECT_FLOAT_EQ(t.Points[2].Y, 6);
    // A line that is neither X nor Y leaves the track current; the missing value after "7" reads as 0.
    const VidTrackRec& u = tracks[2];
    ASSERT_EQ(u.Points.size(), 2u);
    EXPECT_FLOAT_EQ(u.Points[0].X, 7);
    // P2's X line holds 7 and an empty field, so its second X is 0; its Y line gives 8 and 9.
    EXPECT_FLOAT_EQ(u.Points[1].X, 0);
    EXPECT_FLOAT_EQ(u.Points[1].Y, 9);
    EXPECT_EQ(in.Next(), u"next");

    // A section whose first line is "End" reads nothing and leaves the next line alone.
    LineReader none = section({"End", "VidDots"});
    ReadVidTrackSection(none, tracks);
    EXPECT_EQ(tracks.size(), 3u);
    EXPECT_EQ(none.Next(), u"VidDots");
}

TEST(VidDigit, TrackLineCannotClaimMoreFramesThanItHolds)
{
    std::vector<VidTrackRec> tracks;
    // The count claims two billion, but the X line holds only 1, 2 and an empty field. The track
    // is sized to those three values, and FrameCount becomes 2.
    LineReader in = section({"S\tP\t2000000000\t0\t\t\t\tX\t1\t2\t", "S\tP\t2000000000\t0\t\t\t\tY\t3\t4\t",
                             "S\tP\t-5\t0\t\t\t\tX\t1\t", "End"});
    ReadVidTrackSection(in, tracks);
    ASSERT_EQ(tracks.size(), 2u);
    // Taken as the values the line holds (the empty field after the last TAB included).
    ASSERT_EQ(tracks[0].Points.size(), 3u);
    EXPECT_EQ(tracks[0].FrameCount, 2);
    EXPECT_FLOAT_EQ(tracks[0].Points[1].X, 2);
    EXPECT_FLOAT_EQ(tracks[0].Points[1].Y, 4);
    // A negative count sizes nothing.
    EXPECT_TRUE(tracks[1].Points.empty());
}

TEST(VidDigit, ATrackLineOfNeitherAxisCannotMakeLaterSavesHuge)
{
    // Short lines whose frame counts run to millions: without its "X" or "Y" a line still
    // sets the track's count, which every later save would write out in zeros.
    gSess.Main.SysMode = 61;
    const QString p = TestEnv::ScratchFolder() + QStringLiteral("/huge.txt");
    TestEnv::WriteFile(p, "VidCoords\r\n"
                          "S\tP1\t5000000\t0\t\t\t\tZ\t\r\n"
                          "S\tP2\t1\t0\t\t\t\tX\t7\t8\t\r\n"
                          "S\tP2\t5000000\t3\t\t\t\t\r\n"
                          "End\r\n"
                          "VidAngles\r\n"
                          "S\tP1\t4000000\t0\r\n"
                          "End\r\nEOF\r\n");
    ASSERT_TRUE(mTextIO::ReadSessionFile(p, gSess, QStringLiteral("Any")));
    // The axis-less P1 line adds no track, so only P2 is read. The later axis-less P2 line sets
    // LastFrame to 3, but leaves FrameCount and the two points from the X line.
    ASSERT_EQ(gVidDigit.VidCoords.size(), 1u);
    EXPECT_EQ(gVidDigit.VidCoords[0].PointID, QStringLiteral("P2"));
    EXPECT_EQ(gVidDigit.VidCoords[0].FrameCount, 1) << "the X line's count stays";
    EXPECT_EQ(gVidDigit.VidCoords[0].LastFrame, 3);
    ASSERT_EQ(gVidDigit.VidCoords[0].Points.size(), 2u) << "the values the X line gave stay";
    EXPECT_FLOAT_EQ(gVidDigit.VidCoords[0].Points[1].X, 8);
    ASSERT_EQ(gVidDigit.VidAngles.size(), 1u);
    // The VidAngles line stops after its last-frame field; it still makes a track, but with
    // FrameCount 0 instead of four million.
    EXPECT_EQ(gVidDigit.VidAngles[0].FrameCount, 0);

    // Each of two save-and-reload rounds must keep the file under 2000 bytes, so no claimed count
    // is ever written out as zeros.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(mTextIO::WriteSessionFile(p, gSess, QStringLiteral("Any")));
        EXPECT_LT(QFileInfo(p).size(), 2000);
        ASSERT_TRUE(mTextIO::ReadSessionFile(p, gSess, QStringLiteral("Any")));
    }
}

TEST(VidDigit, SessionFileCarriesTheVideoTables)
{
    gSess.Main.SysMode = 61;
    gVidDots.resize(2);
    gVidDots[0].PointID = QStringLiteral("P1");
    gVidDots[1].PointID = QStringLiteral("P2");
    gVidSegs.resize(1);
    gVidSegs[0].StartPointID = QStringLiteral("P1");
    gVidDigit.VideoID.resize(1);
    gVidDigit.VideoID[0].VideoFN = QStringLiteral("clip");
    const QString p = TestEnv::ScratchFolder() + QStringLiteral("/v.txt");
    // With only points, segments and one video row, the file ends with VidDots, VidSegs and
    // VideoID in that order, then EOF. Empty fields still carry their TABs, and zero numbers keep
    // their formats.
    ASSERT_TRUE(mTextIO::WriteSessionFile(p, gSess, QStringLiteral("Any")));
    const QString text = QString::fromUtf8(TestEnv::ReadFile(p));
    // Without tracks no track section.
    EXPECT_TRUE(text.endsWith(QStringLiteral("VidDots\r\nP1\t\t0\t\r\nP2\t\t0\t\r\nEnd\r\nVidSegs\r\n\t\tP1\t\t0\t0\t0.0\t0.0\t0.0\t0.0\t"
                                             "\r\nEnd\r\nVideoID\r\n\tclip\t0\t0\t0\t0.00\t0\t0\t0\t\r\nEnd\r\nEOF\r\n")));

    // Tables are not cleared before reading: track sections add to what is there.
    gVidDots.clear();
    // The tables are cleared, and a VidAngles section is spliced in before EOF. VidCoords is
    // preset to one track, which the file leaves untouched because it has no such section.
    gVidSegs.clear();
    gVidDigit.VideoID.clear();
    TestEnv::WriteFile(p, text.toUtf8().replace("EOF\r\n", "VidAngles\r\nS\tP\t0\t0\t\t\t\tX\t5\t\r\nS\tP\t0\t0\t\t\t\tY\t0\t\r\nEnd\r\nEOF\r\n"));
    gVidDigit.VidCoords.resize(1);
    ASSERT_TRUE(mTextIO::ReadSessionFile(p, gSess, QStringLiteral("Any")));
    // Points and segments refill the emptied tables with two rows and one; gVidDotsN is 1, the
    // last index of two points.
    EXPECT_EQ(gVidDots.size(), 2u);
    EXPECT_EQ(gVidDotsN, 1);
    EXPECT_EQ(gVidSegs.size(), 1u);
    EXPECT_EQ(gVidDigit.VideoID.size(), 1u);
    EXPECT_EQ(gVidDigit.VidCoords.size(), 1u);
    ASSERT_EQ(gVidDigit.VidAngles.size(), 1u);
    EXPECT_FLOAT_EQ(gVidDigit.VidAngles[0].Points[0].X, 5);
}

TEST(VidDigit, DigitisedTracksRoundTripThroughTheSessionFile)
{
    gSess.Main.SysMode = 61;
    const auto track = [](const char* sample, const char* point, std::vector<VidPoint> pts, int32_t last) {
        VidTrackRec t;
        t.SampleID = QString::fromLatin1(sample);
        t.PointID = QString::fromLatin1(point);
        // FrameCount is one less than the number of points, so a track of three points writes the
        // count 2.
        t.FrameCount = int32_t(pts.size()) - 1;
        t.LastFrame = last;
        t.Points = std::move(pts);
        return t;
    };
    gVidDigit.VideoID = {{QStringLiteral("V0"), QStringLiteral("clip"), 0, 1, 2, 0.08f, 1, 0, 0}};
    gVidDigit.VidCoords = {track("V0", "P1", {{12, 30.5f}, {13.25f, 31}, {0, 0}}, 1),
                           track("V0", "P2", {{40, 7}, {41, 8}, {0, 0}}, 1)};
    gVidDigit.VidAngles = {track("V0", "P1", {{0, 0}, {0, 0}, {0, 0}}, 1),
                           track("V0", "P2", {{123.4567f, 0}, {89.5f, 0}, {0, 0}}, 1)};
    const QString p = TestEnv::ScratchFolder() + QStringLiteral("/t.txt");
    ASSERT_TRUE(mTextIO::WriteSessionFile(p, gSess, QStringLiteral("Any")));
    // VidCoords follows VideoID, and VidAngles follows VidCoords. Floats are written without
    // padding: 13.25 and 30.5 as given, whole values as 12 or 0.
    const QString text = QString::fromUtf8(TestEnv::ReadFile(p));
    // After "VideoID", two lines a track.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "End\r\nVidCoords\r\nV0\tP1\t2\t1\t0\t0\t0\tX\t12\t13.25\t0\t\r\nV0\tP1\t2\t1\t0\t0\t0\tY\t30.5\t31\t0\t\r\n"
        "V0\tP2\t2\t1\t0\t0\t0\tX\t40\t41\t0\t\r\nV0\tP2\t2\t1\t0\t0\t0\tY\t7\t8\t0\t\r\nEnd\r\nVidAngles\r\n")))
        << text.toStdString();
    // Angles keep four decimals, as in 123.4567. An angle track's Y line is all zeros, and
    // VidAngles is the last section before EOF.
    EXPECT_TRUE(text.endsWith(QStringLiteral("V0\tP2\t2\t1\t0\t0\t0\tX\t123.4567\t89.5\t0\t\r\n"
                                             "V0\tP2\t2\t1\t0\t0\t0\tY\t0\t0\t0\t\r\nEnd\r\nEOF\r\n")));

    // A copy is kept and the global emptied, so what the read fills in can be compared field by
    // field with what was written.
    const VidDigitRec before = gVidDigit;
    gVidDigit = VidDigitRec{};
    ASSERT_TRUE(mTextIO::ReadSessionFile(p, gSess, QStringLiteral("Any")));
    for (const auto& [read, written] : {std::pair{&gVidDigit.VidCoords, &before.VidCoords},
                                        std::pair{&gVidDigit.VidAngles, &before.VidAngles}}) {
        ASSERT_EQ(read->size(), written->size());
        for (size_t i = 0; i < read->size(); ++i) {
            const VidTrackRec& r = (*read)[i];
            const VidTrackRec& w = (*written)[i];
            EXPECT_EQ(r.SampleID, w.SampleID);
            EXPECT_EQ(r.PointID, w.PointID);
            EXPECT_EQ(r.FrameCount, w.FrameCount);
            EXPECT_EQ(r.LastFrame, w.LastFrame);
            ASSERT_EQ(r.Points.size(), w.Points.size());
            for (size_t k = 0; k < r.Points.size(); ++k) {
                EXPECT_FLOAT_EQ(r.Points[k].X, w.Points[k].X) << i << ' ' << k;
                EXPECT_FLOAT_EQ(r.Points[k].Y, w.Points[k].Y) << i << ' ' << k;
            }
        }
    }
    ASSERT_EQ(gVidDigit.VideoID.size(), 1u);
    EXPECT_EQ(gVidDigit.VideoID[0].SampleID, QStringLiteral("V0"));

    // A track holding fewer values than its count writes zeros for the rest.
    std::vector<VidTrackRec> shortTrack = {track("S", "P", {{1, 2}}, 0)};
    // The count of 2 asks for three values while one point exists, so both lines are padded with
    // zeros; the empty VidAngles table writes no section.
    shortTrack[0].FrameCount = 2;
    LineWriter out;
    WriteVidTrackSection(out, QStringLiteral("VidCoords"), shortTrack);
    WriteVidTrackSection(out, QStringLiteral("VidAngles"), {});
    EXPECT_EQ(written(out), (QStringList{"VidCoords", "S\tP\t2\t0\t0\t0\t0\tX\t1\t0\t0\t",
                                         "S\tP\t2\t0\t0\t0\t0\tY\t2\t0\t0\t", "End"}));
}

TEST(VidDigit, LinkingListsSegmentsAtTheirPoints)
{
    gVidDots.resize(3);
    gVidDots[0].PointID = QStringLiteral("A");
    gVidDots[1].PointID = QStringLiteral("B");
    gVidDots[2].PointID = QStringLiteral("C");
    gVidSegs.resize(3);
    gVidSegs[0].StartPointID = QStringLiteral("A");
    gVidSegs[0].EndPointID = QStringLiteral("C");
    gVidSegs[1].StartPointID = QStringLiteral("B");
    gVidSegs[1].EndPointID = QStringLiteral("C");
    gVidSegs[2].StartPointID = QStringLiteral("c"); // no such point: comparison is exact
    gVidSegs[2].EndPointID = QStringLiteral("A");
    gVidSegs[2].StartPointN = 9;
    // Each segment is matched to points by exact ID, and its index is listed under its start and
    // end point; A, B and C sit at indices 0, 1 and 2.
    LinkSegsToDots();
    LinkSegsToDots(); // linking again lists nothing twice
    // gVidDotsN and gVidSegsN are the last indexes: 2 for three rows each.
    EXPECT_EQ(gVidDotsN, 2);
    EXPECT_EQ(gVidSegsN, 2);
    EXPECT_EQ(gVidSegs[0].StartPointN, 0);
    EXPECT_EQ(gVidSegs[1].EndPointN, 2);
    // Segment 2's start c matches no point, so StartPointN keeps its 9, while its end A puts it in
    // point 0's EndSegs.
    EXPECT_EQ(gVidSegs[2].StartPointN, 9);
    // C ends segments 0 and 1, so EndCount is 2 and EndSegs lists them once each, in order,
    // although linking ran twice.
    EXPECT_EQ(gVidDots[2].EndCount, 2);
    EXPECT_EQ(gVidDots[2].EndSegs, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(gVidDots[0].StartSegs, (std::vector<int16_t>{0}));
    EXPECT_EQ(gVidDots[0].EndSegs, (std::vector<int16_t>{2}));
    EXPECT_EQ(gVidDots[1].StartCount, 1);
}

TEST(VidDigit, AskVideoStrokeCountReadsTheAnswer)
{
    struct Case {
        const char* answer; // nullptr: Cancel
        int16_t want;
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"abc", 0}, {"", 0}, {nullptr, 0}, {" 7 strokes", 7}, {"40000", 0},
                 {"-3", -3}};
    // Halves round to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. A number before text
    // is taken, and -3 is kept. "40000" gives 0, and so do a Cancel, an empty answer and a
    // non-numeric one.
    for (const auto& c : cases) {
        Dialogs::SetScripted(true);
        Dialogs::Queue(c.answer ? Dialogs::Type(QString::fromLatin1(c.answer)) : Dialogs::CancelInput());
        EXPECT_EQ(AskVideoStrokeCount(2), c.want) << (c.answer ? c.answer : "Cancel");
        ASSERT_EQ(Dialogs::History().size(), 1u);
        const Dialogs::Shown& s = Dialogs::History()[0];
        EXPECT_EQ(s.kind, Dialogs::Kind::Input);
        EXPECT_EQ(s.text, QStringLiteral("Number of strokes in the video file"));
        EXPECT_EQ(s.title, QStringLiteral("Input"));
        // The dialog shows the passed count, 2, as its preset text, and History holds exactly one
        // dialog after each ask.
        EXPECT_EQ(s.value, QStringLiteral("2"));
    }
}
