// The corrections window, opened from View > Correct Vars and driven through
// its boxes and buttons: each command's rows, points and result text, the
// refused factor, renames of channels the table lacks, and Save's backup and
// rewrite. With KESTANE_SCREENSHOTS set, a picture of the window is saved there.
#include "tables/fSwap.h"

#include "tables/TablesFixture.h"
#include "tables/mCorrect.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

// Builds a 51-point curve of base, base+1, … base+50 on side 1 for the given sample, variable and
// seat.
ColumnRec curve(const QString& sample, const QString& var, int16_t seat, double base)
{
    ColumnRec c;
    c.SampleID = sample;
    c.ParamID = var;
    c.Seat = seat;
    c.Side = 1;
    for (int i = 0; i < 51; ++i)
        c.Values.push_back(base + i);
    return c;
}

// Four samples; H1 in S1 to S3 only, A1 and G1 in all; channels H1 (seat 1), A1 (seat 2), G1 (seat 3).
SessionRec fourSamples()
{
    // Row 0 of Desc, DataCols and Calibr is a placeholder. The curve rows run S1 H1, S1 A1, S1 G1,
    // … and end with S4 A1, S4 G1: 11 rows, the last of them S4 G1.
    SessionRec rec;
    rec.Main.SysMode = 61;
    rec.Desc.assign(1, SampleRec{});
    rec.DataCols.assign(1, ColumnRec{});
    // Named H1 and filled with zeros, so a change to row 0 would show; lookups start at row 1 and
    // never reach it.
    rec.DataCols[0].ParamID = "H1"; // row 0 is never a curve
    rec.DataCols[0].Values.assign(51, 0.0);
    for (int s = 1; s <= 4; ++s) {
        SampleRec d;
        d.SampleID = QStringLiteral("S%1").arg(s);
        d.DataCount = 50;
        rec.Desc.push_back(d);
        if (s <= 3)
            rec.DataCols.push_back(curve(d.SampleID, "H1", 1, 100 * s));
        rec.DataCols.push_back(curve(d.SampleID, "A1", 2, 10 * s));
        rec.DataCols.push_back(curve(d.SampleID, "G1", 3, -s));
    }
    rec.Calibr.assign(1, ChannelRec{});
    const char* ids[] = {"H1", "A1", "G1"};
    for (int c = 1; c <= 3; ++c) {
        ChannelRec ch;
        ch.Chan = c;
        ch.ParamID = QString::fromLatin1(ids[c - 1]);
        ch.Seat = int16_t(c);
        rec.Calibr.push_back(ch);
    }
    rec.Main.ChanCount = 3;
    return rec;
}

// The session is written to S/S.txt and made current before View > Correct Vars is triggered, so
// Save has a real file to back up. Exactly one fSwap must be opened.
class CorrectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->show();
        gSess = fourSamples();
        file = TestEnv::ScratchFolder() + "/S/S.txt";
        QDir().mkpath(TestEnv::ScratchFolder() + "/S");
        ASSERT_TRUE(mTextIO::WriteSessionFile(file, gSess, "Any"));
        mGlobData::SetCurrentFile(file);
        ASSERT_TRUE(main->mnuViewSwap->isEnabled());
        main->mnuViewSwap->trigger();
        ASSERT_EQ(Children<fSwap>(*main).size(), 1u);
        w = Children<fSwap>(*main)[0];
    }

    // Fills all four boxes before clicking. The defaults repeat the window's starting texts.
    void run(QPushButton* button, const QString& what, const QString& with = QStringLiteral("With"),
             const QString& number = QStringLiteral("0"), const QString& target = QStringLiteral("With"))
    {
        w->txtWhat->setText(what);
        w->txtWith->setText(with);
        w->txtOffset->setText(number);
        w->txtAverTo->setText(target);
        button->click();
    }

    // Finds the row through the window's own lookup. A miss fails the expectation and falls back
    // to row 0, so at() never indexes at −1.
    const ColumnRec& at(const QString& sample, const QString& var) const
    {
        const int r = w->GetVarPos(sample, var);
        EXPECT_GE(r, 1);
        return gSess.DataCols.at(size_t(std::max(r, 0)));
    }

    std::unique_ptr<frmMain> main;
    fSwap* w = nullptr;
    QString file;
};

} // namespace

TEST_F(CorrectionsTest, CaptionsAndFirstTexts)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Correct Vars"));
    EXPECT_EQ(w->txtWhat->text(), QStringLiteral("What"));
    EXPECT_EQ(w->txtWith->text(), QStringLiteral("With"));
    EXPECT_EQ(w->txtAverTo->text(), QStringLiteral("With"));
    EXPECT_EQ(w->txtOffset->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("Output"));
    EXPECT_EQ(w->lstFiles->count(), 0);
    QStringList labels;
    for (const QLabel* l : w->findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Replace", "With", "Average To:", "Offset/Scale", "Files List"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(caption))) << caption;
    QStringList buttons;
    for (QPushButton* b : {w->cmdOffset, w->cmdScale, w->cmdSwap, w->cmdRename, w->cmdReplace, w->cmdAverage,
                           w->cmdSave})
        buttons << b->text();
    EXPECT_EQ(buttons.join(u','), QStringLiteral("Offset,Scale,Swap Seats,Rename,Replace,Average,Save"));
}

TEST_F(CorrectionsTest, LookUpStartsAtRowOne)
{
    // Rows count from 1, a missing pair gives −1, and S4 G1 is the last row, UBound.
    EXPECT_EQ(w->GetVarPos("S1", "H1"), 1);
    EXPECT_EQ(w->GetVarPos("S4", "H1"), -1);
    EXPECT_EQ(w->GetVarPos("S4", "G1"), UBound(gSess.DataCols));
    EXPECT_EQ(w->GetVarPos("", "H1"), -1) << "row 0 is no curve";
}

TEST_F(CorrectionsTest, OffsetAndScaleEveryPointOfTheSamplesThatHoldTheVariable)
{
    // H1 lies in three samples, hence "3 times". Each of its 51 points gains 2.5; S1's point i
    // becomes 100 + i + 2.5.
    run(w->cmdOffset, "H1", "With", "2.5");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("H1 was offsetted 3 times."));
    EXPECT_EQ(w->mCount, 3);
    for (int s = 1; s <= 3; ++s)
        for (int i = 0; i < 51; ++i)
            ASSERT_DOUBLE_EQ(at(QStringLiteral("S%1").arg(s), "H1").Values[size_t(i)], 100 * s + i + 2.5);
    EXPECT_EQ(gSess.DataCols[0].Values[0], 0.0);

    // The last curve row is corrected like every other.
    run(w->cmdScale, "G1", "With", "-2");
    // S4's G1 runs −4…46; scaled by −2, point 50 becomes −2 × 46 = −92.
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("G1 was scaled 4 times."));
    EXPECT_DOUBLE_EQ(gSess.DataCols.back().Values[50], -2 * (-4 + 50));

    // Pressing again repeats the command.
    run(w->cmdOffset, "H1", "With", "1e1 and more");
    // "1e1 and more" offsets by 10, so S1 H1 point 0 goes from 102.5 to 112.5; the leading number
    // is used and the rest is ignored.
    EXPECT_DOUBLE_EQ(at("S1", "H1").Values[0], 112.5);

    run(w->cmdOffset, "X9", "With", "5");
    // An unknown variable counts 0 and shows no message.
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("X9 was offsetted 0 times."));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(CorrectionsTest, ScaleRefusesAFactorThatIsNoNumber)
{
    const SessionRec before = gSess;
    // The output label is reset to "Output" each time, so any change to it by a refused scale
    // would show.
    for (const char* factor : {"", "abc", "2,5", "3x", "1,500", "nan", "inf", "-inf", "1e999"}) {
        SCOPED_TRACE(factor);
        w->lbOutput->setText("Output");
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        run(w->cmdScale, "A1", "With", QString::fromLatin1(factor));
        EXPECT_EQ(Dialogs::History().back().text,
                  "The factor \"" + QString::fromLatin1(factor) + "\" is not a number: nothing was scaled.");
        EXPECT_EQ(w->lbOutput->text(), QStringLiteral("Output"));
    }
    for (size_t r = 1; r < gSess.DataCols.size(); ++r)
        EXPECT_EQ(gSess.DataCols[r].Values, before.DataCols[r].Values);
    // The spaces around " 0.5 " are accepted: S2 A1 point 4 is (20 + 4) × 0.5 = 12.
    run(w->cmdScale, "A1", "With", " 0.5 ");
    EXPECT_DOUBLE_EQ(at("S2", "A1").Values[4], 12.0);
}

TEST_F(CorrectionsTest, SwapSeatsInChannelsAndCurves)
{
    // The count is channels H1 (seat 1) and A1 (seat 2), plus 3 H1 curves and 4 A1 curves: 9.
    run(w->cmdSwap, "1", "2");
    // Channels H1 and A1 plus 3 H1 and 4 A1 curves.
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("Seat 1 was swapped with Seat 2 9 times."));
    EXPECT_EQ(gSess.Calibr[1].Seat, 2);
    EXPECT_EQ(gSess.Calibr[2].Seat, 1);
    EXPECT_EQ(gSess.Calibr[3].Seat, 3);
    EXPECT_EQ(at("S1", "H1").Seat, 2);
    EXPECT_EQ(at("S4", "A1").Seat, 1);
    EXPECT_EQ(at("S4", "G1").Seat, 3);

    // The same seat twice changes nothing but counts its rows; the last channel row is visited too.
    run(w->cmdSwap, "3", "3.4");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("Seat 3 was swapped with Seat 3 5 times."));
    EXPECT_EQ(gSess.Calibr[3].Seat, 3);
}

TEST_F(CorrectionsTest, RenameChannelAndCurves)
{
    // A second G2 after the rename: lookups find the first.
    gSess.Calibr[2].ParamID = "G2";
    // Channel 2 is renamed G2 first, so the rename leaves two G2 channels, and FindChannel returns
    // the first, row 2.
    run(w->cmdRename, "G1", "G2");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("G1 was renamed with G2 4 times."));
    EXPECT_EQ(gSess.Calibr[3].ParamID, QStringLiteral("G2"));
    EXPECT_EQ(mGlobData::FindChannel(gSess.Calibr, "G2"), 2);
    EXPECT_EQ(w->GetVarPos("S1", "G1"), -1);
    EXPECT_EQ(at("S1", "G2").Values[0], -1.0);

    // A name no channel bears (A1 became G2 above) renames the curves alone.
    const std::vector<ChannelRec> channels = gSess.Calibr;
    // No channel is named A1 any more, so only the 4 A1 curves are renamed. The copy of Calibr
    // proves that no channel changed, and the curves keep seat 2.
    run(w->cmdRename, "A1", "A2");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("A1 was renamed with A2 4 times."));
    for (size_t r = 1; r < channels.size(); ++r)
        EXPECT_EQ(gSess.Calibr[r].ParamID, channels[r].ParamID);
    EXPECT_EQ(at("S4", "A2").Seat, 2);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(CorrectionsTest, ReplaceAndAverageWhereTheSamplesHoldTheCurves)
{
    // Only S1 to S3 hold both curves, hence 3. S4's A1 keeps its own 10 × 4 = 40.
    run(w->cmdReplace, "A1", "H1");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("A1 was replaced with H1 3 times."));
    EXPECT_EQ(at("S2", "A1").Values, at("S2", "H1").Values);
    EXPECT_DOUBLE_EQ(at("S4", "A1").Values[0], 40.0) << "S4 has no H1";

    // The target may be one of the two sources.
    run(w->cmdAverage, "G1", "H1", "0", "G1");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("G1 was averaged with H1 3 times."));
    EXPECT_DOUBLE_EQ(at("S1", "G1").Values[50], ((-1 + 50) + (100 + 50)) / 2.0);
    EXPECT_DOUBLE_EQ(at("S4", "G1").Values[0], -4.0);

    // A target that no sample holds counts 0.
    run(w->cmdAverage, "G1", "A1", "0", "Z9");
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("G1 was averaged with A1 0 times."));
}

TEST_F(CorrectionsTest, SaveBacksUpAndRewritesTheSessionFile)
{
    const QByteArray before = TestEnv::ReadFile(file);
    // After Save, S.bak holds the file's earlier bytes, and the rewritten file holds S1 H1 point 0
    // as 100 + 1000 = 1100 and channel A9 at row 2. The output still shows the last command.
    run(w->cmdOffset, "H1", "With", "1000");
    run(w->cmdRename, "A1", "A9");
    w->cmdSave->click();
    EXPECT_EQ(TestEnv::ReadFile(TestEnv::ScratchFolder() + "/S/S.bak"), before);
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(mCorrect::GetVarPos(back, "S1", "A1"), -1);
    const int r = mCorrect::GetVarPos(back, "S1", "H1");
    ASSERT_GE(r, 1);
    EXPECT_DOUBLE_EQ(back.DataCols[size_t(r)].Values[0], 1100.0);
    EXPECT_EQ(mGlobData::FindChannel(back.Calibr, "A9"), 2);
    EXPECT_EQ(w->lbOutput->text(), QStringLiteral("A1 was renamed with A9 4 times."));
    EXPECT_TRUE(Dialogs::History().empty());

    // Without a session there is nothing to save into.
    mGlobData::SetCurrentFile(QString());
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdSave->click();
    EXPECT_TRUE(Dialogs::History().back().text.startsWith("No session is open"));
}

TEST_F(CorrectionsTest, Picture)
{
    // A command is run first so the output label holds a result text in the picture.
    run(w->cmdOffset, "H1", "With", "2.5");
    SavePicture(w->parentWidget(), QStringLiteral("fSwap.png"));
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->parentWidget() != w)
            continue;
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r)) << c->objectName().toStdString();
    }
}
