// The data view as a child window of the main window, on the example
// recording: load modes and captions, lanes, keys, zoom and paging, clicks,
// marks and statistics on the plot and on the stroke strip, Get Data, Save
// Data byte for byte, Export, the edits, two views at once, the read's
// progress, and the View commands that open it. With KESTANE_SCREENSHOTS set,
// pictures of a view are saved there.
#include "analysis/fData02view.h"
#include "analysis/ExampleView.h"

#include "acquisition/PacketFramer.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComLink.h"
#include "acquisition/mZQRRaw.h"
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "live/mLiveStroke.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

using Dialogs::Kind;

namespace {

// A primary data file: header with the last sample index, real distance and
// time, then per sample the time and channels 1 to chans, by default
// s * 0.04 s and c * 100 + s, else value(c, s).
QByteArray primaryFile(int samples, int chans, double dist, double time,
                       const std::function<double(int c, int s)>& value = {})
{
    QByteArray b(800, '\0');
    qToLittleEndian<qint32>(samples - 1, b.data() + 12);
    qToLittleEndian<double>(dist, b.data() + 16);
    qToLittleEndian<double>(time, b.data() + 24);
    for (int s = 0; s < samples; ++s) {
        for (int c = 0; c <= chans; ++c) {
            char v[8];
            qToLittleEndian<double>(value ? value(c, s) : c == 0 ? s * 0.04 : c * 100 + s, v);
            b.append(v, 8);
        }
    }
    return b;
}

void key(QWidget* w, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Types a text into a box over what it holds, key by key.
void typeOver(QLineEdit* box, const QString& text)
{
    box->selectAll();
    key(box, Qt::Key_Backspace);
    for (QChar c : text)
        key(box, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
}

// The focus leaves a box for a click elsewhere.
void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
    QApplication::processEvents();
}

// Distance of a selection from sample a to sample b on the speed row "Vs"
// (row 15), as the distance row puts it between the marks: its entry at a
// sample is the distance up to the next one, so the steps after a up to the
// one after b, the last sample ending it.
double distance(const SampleMatrix& m, int32_t a, int32_t b)
{
    double d = 0;
    for (int32_t j = a + 1; j <= b && j < m.LastSample(); ++j)
        d += (m(15, j) + m(15, j + 1)) / 2 * (m(0, j + 1) - m(0, j));
    return d;
}

class DataViewWindow : public ::testing::Test, protected ExampleView {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenExample(25, QStringLiteral("Single_Scull")));
        log = folder + QStringLiteral("/Single_Scull_000.zqr");
    }
    void TearDown() override { main.reset(); }

    QList<fData02view*> views() const
    {
        QApplication::processEvents();
        QList<fData02view*> out;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (auto* v = qobject_cast<fData02view*>(s->widget()))
                out << v;
        return out;
    }
    // Plot x in the middle of the point that shows sample s.
    static double xOf(const fData02view* v, int32_t s)
    {
        const double j = double(s - v->mViewStart) / gXScale;
        return v->mGeom.LeftMargin + (j + 0.5) * v->mGeom.XStep;
    }
    static void clickSample(fData02view* v, int32_t s) { v->PicB_MouseUp(xOf(v, s)); }
    // A start mark on sample a, then a stop mark on sample b, each clicked on the plot.
    static void markSamples(fData02view* v, int32_t a, int32_t b)
    {
        clickSample(v, a);
        v->CmdArr[8]->click();
        clickSample(v, b);
        v->CmdArr[9]->click();
    }
    // Strip x in the middle of entry k.
    static double stripX(const fData02view* v, int k) { return (k + 0.5) * v->mStrokeXStep; }
    // Start and stop marks on the strip's entries a and b, then Get Data.
    static void getStrokes(fData02view* v, int a, int b)
    {
        v->DataNav_MouseUp(stripX(v, a));
        v->CmdArr[8]->click();
        v->DataNav_MouseUp(stripX(v, b));
        v->CmdArr[9]->click();
        v->cmdGetRawData->click();
    }

    QString log;
};

} // namespace

// ---------------------------------------------------------------------------
// Loading

TEST_F(DataViewWindow, LoadModesCaptionTheViewAndFillItsOwnData)
{
    const QByteArray bytes = TestEnv::ReadFile(log);

    fData02view* raw = open(log, 0);
    EXPECT_EQ(raw->windowTitle(), QStringLiteral("Raw Data in ") + log);
    EXPECT_EQ(raw->parentWidget()->windowTitle(), raw->windowTitle());
    EXPECT_EQ(raw->mRawFN, log);
    EXPECT_EQ(raw->mRawInFN, log);
    EXPECT_TRUE(gRawInFileName.isEmpty()); // raw mode leaves the shared raw file alone
    const int samples = raw->mData.LastSample() + 1;
    EXPECT_GT(samples, 2000);
    ASSERT_EQ(int(raw->mDataPos.size()), samples);
    // Each position is the sync byte of the sample's packet.
    EXPECT_EQ(raw->mDataPos[0], 1);
    for (int s : {1, 100, samples - 1})
        EXPECT_EQ(uint8_t(bytes[raw->mDataPos[std::size_t(s)] - 1]) & 0x80, 0x80) << s;
    // Visible rows 1 to 7 and 15 are the lanes, in table order.
    EXPECT_EQ(raw->mVisCount, 8);
    EXPECT_EQ(raw->mVisChan[1], 1);
    EXPECT_EQ(raw->mVisChan[7], 7);
    EXPECT_EQ(raw->mVisChan[8], 15);

    // Loading starts without a stroke selection.
    gSelStartT = 1.5;
    gSelFinishT = 9;
    fData02view* read = open(log, 61);
    EXPECT_EQ(gSelStartT, 0);
    EXPECT_EQ(gSelFinishT, 0);
    EXPECT_EQ(read->windowTitle(), QStringLiteral("Quorvel Data in ") + log);
    EXPECT_EQ(gRawInFileName, log);
    EXPECT_EQ(read->mData.LastSample() + 1, samples);

    fData02view* scan = open(log, 62);
    EXPECT_EQ(scan->windowTitle(), QStringLiteral("Quorvel Data in ") + log);
    EXPECT_EQ(scan->mStrokeTab.size(), 40u);
    EXPECT_EQ(scan->mData.LastSample(), -1); // no samples until Get Data
    EXPECT_GT(scan->mStrokeXStep, 0);
    const QByteArray str = TestEnv::ReadFile(folder + QStringLiteral("/Single_Scull.str"));
    EXPECT_TRUE(str.startsWith("Single_Scull\t" + log.toUtf8() + "\r\n"));

    fData02view* typical = open(QString(), 2);
    EXPECT_EQ(typical->windowTitle(), QStringLiteral("Typical Patterns"));
    fData02view* other = open(log, 40);
    EXPECT_EQ(other->windowTitle(), QStringLiteral("DataView01"));
    EXPECT_EQ(other->mData.LastSample(), -1);
    EXPECT_TRUE(Dialogs::History().empty());
}

// A log longer than the view holds (here lowered to 1000 samples of the
// session's 16 channels): the view says how much it took and how to reach the
// rest, and what it stores describes the part it holds.
TEST_F(DataViewWindow, ALogLongerThanTheViewHoldsIsLoadedInPartAndSaysSo)
{
    mZQR::gMaxRawValues = 17 * 1000;
    // The session describes the log (a whole race of 2000 m in 400 s).
    gSess.Desc.resize(2);
    gSess.Desc[1].SampleID = QStringLiteral("S01");
    gSess.Desc[1].RawFN = QStringLiteral("Single_Scull_000.0qr");
    gSess.Desc[1].DistReal = 2000;
    gSess.Desc[1].TimeReal = 400;
    const int packets = int(TestEnv::ReadFile(log).size() / 51); // 51 bytes a packet of format 38

    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    fData02view* v = open(log, 61);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[0].text,
              QStringLiteral("Only the first 39 s of this log fit in the data view: 1000 of its %1 samples.\n\n"
                             "To see the rest, scan the log (View > Scan Quorvel file), mark its strokes on the stroke "
                             "strip and press Get Data.")
                  .arg(packets));
    ASSERT_EQ(v->mData.LastSample(), 999);
    EXPECT_NEAR(v->mData(0, 999), 39.88, 1e-9);
    // The whole race's distance and time are not those of its first part.
    EXPECT_TRUE(v->txtInps[0]->text().isEmpty());
    EXPECT_TRUE(v->txtInps[1]->text().isEmpty());

    // Proc All stores the range it processed.
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 2);
    const SampleRec& d = gSess.Desc[2];
    EXPECT_EQ(d.Start, 0);
    EXPECT_DOUBLE_EQ(d.Finish, 39.88 / 60);
    EXPECT_LT(d.TestTime, 39.88);
    EXPECT_EQ(d.DistReal, 0);
    EXPECT_EQ(d.TimeReal, 0);

    // Get Data of more strokes than the view holds says so too.
    fData02view* s = open(log, 62);
    const auto& t = s->mStrokeTab;
    s->DataNav_MouseUp(stripX(s, 2));
    s->CmdArr[8]->click();
    s->DataNav_MouseUp(stripX(s, 30));
    s->CmdArr[9]->click();
    // Their packets, with half a stroke either side: those that start in the range.
    int32_t from = 0, to = 0;
    ASSERT_TRUE(DataViewEdit::StrokeByteRange(t, 2, 31, from, to));
    const int selected = (to - from + 50) / 51;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    s->cmdGetRawData->click();
    ASSERT_EQ(Dialogs::History().size(), 3u);
    EXPECT_EQ(Dialogs::History()[2].text,
              QStringLiteral("Only the first 39 s of the strokes selected fit in the data view: 1000 of their %1 "
                             "samples.\n\nSelect fewer strokes to see the rest.")
                  .arg(selected));
    ASSERT_EQ(s->mData.LastSample(), 999);
    EXPECT_DOUBLE_EQ(s->mSelStartT, t[2].Time);
    // From the first stroke's start to the last sample held.
    const auto firstStroke = std::lower_bound(s->mDataPos.begin(), s->mDataPos.end(), t[2].Pos) - s->mDataPos.begin();
    ASSERT_GT(firstStroke, 10);
    EXPECT_DOUBLE_EQ(s->mSelFinishT, t[2].Time + s->mData(0, 999) - s->mData(0, int32_t(firstStroke)));

    // Within what the view holds nothing is said.
    mZQR::gMaxRawValues = mZQR::kMaxRawValues;
    v = open(log, 61);
    EXPECT_EQ(Dialogs::History().size(), 3u);
    EXPECT_EQ(v->mData.LastSample() + 1, packets);
    EXPECT_EQ(v->txtInps[0]->text(), QStringLiteral("2000"));
}

TEST_F(DataViewWindow, AFailedLoadShowsTheMessageAndNoCaptionOverOldData)
{
    const QString missing = folder + QStringLiteral("/missing.zqr");
    for (int16_t mode : {int16_t(0), int16_t(61), int16_t(62), int16_t(1)}) {
        SCOPED_TRACE(mode);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        fData02view* v = open(missing, mode);
        EXPECT_EQ(v->windowTitle(), QStringLiteral("DataView01"));
        EXPECT_EQ(v->mData.LastSample(), -1);
        EXPECT_TRUE(v->mStrokeTab.empty());
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + missing);
    }
}

TEST_F(DataViewWindow, PrimaryFileFillsTheDistanceAndTimeBoxesUnlessTheSessionDescribesIt)
{
    const QString prim = folder + QStringLiteral("/Single_Scull_001.1da");
    TestEnv::WriteFile(prim, primaryFile(50, 16, 500, 95.5));
    fData02view* v = open(prim, 1);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Primary Data in ") + prim);
    EXPECT_EQ(v->txtInps[0]->text(), QStringLiteral("500.0"));
    EXPECT_EQ(v->txtInps[1]->text(), QStringLiteral("95.5"));
    EXPECT_TRUE(v->mInpsChanged); // filled by loading: Enter saves first
    EXPECT_EQ(v->mData.LastSample(), 49);
    EXPECT_DOUBLE_EQ(v->mData(3, 10), 310);
    EXPECT_TRUE(v->mDataPos.empty());
    EXPECT_EQ(v->mSampleRow, -1);

    // A descriptor row for the file (name ".1da" part: Single_Scull_001.1da) replaces them; row 0 never counts.
    SampleRec d;
    d.PrimFN = QStringLiteral("Single_Scull_001.1da");
    d.DistReal = 480.25;
    d.TimeReal = 92;
    gSess.Desc = {d, d};
    v = open(prim, 1);
    EXPECT_EQ(v->mSampleRow, 0 + 0); // found at row 0 first: not a match
    EXPECT_EQ(v->txtInps[0]->text(), QStringLiteral("500.0"));
    gSess.Desc[0].PrimFN = QStringLiteral("other");
    v = open(prim, 1);
    EXPECT_EQ(v->mSampleRow, 1);
    EXPECT_EQ(v->txtInps[0]->text(), QStringLiteral("480.25"));
    EXPECT_EQ(v->txtInps[1]->text(), QStringLiteral("92"));
}

TEST_F(DataViewWindow, FillingTheBoxesRewritesNoSettingsButTypingStoresTheFilter)
{
    Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QStringLiteral("1.25"));
    fData02view* v = open(log, 61);
    EXPECT_EQ(v->txtFilter->text(), QStringLiteral("1.3"));
    EXPECT_DOUBLE_EQ(gStdFilter, 1.25);
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QString()),
              QStringLiteral("1.25"));
    v->txtFilter->setFocus();
    v->txtFilter->selectAll();
    key(v->txtFilter, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(v->txtFilter->text(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(gStdFilter, 2);
    EXPECT_DOUBLE_EQ(NumText::Val(Settings::GetSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QString())), 2);
}

TEST_F(DataViewWindow, TheFilterBoxTakesOnlyAPositiveNumberAndNeverStoresAnotherValue)
{
    Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QStringLiteral("1.5"));
    fData02view* v = open(log, 61);
    ASSERT_EQ(v->txtFilter->text(), QStringLiteral("1.5"));
    const SampleMatrix before = v->mData;
    for (const char* typed : {"abc", "0", "-2", "0.0", ""}) {
        SCOPED_TRACE(typed);
        Dialogs::SetScripted(true);
        typeOver(v->txtFilter, QString::fromLatin1(typed));
        EXPECT_EQ(v->txtFilter->text(), QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(gStdFilter, 1.5);
        EXPECT_EQ(Settings::GetSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QString()),
                  QStringLiteral("1.5"));
        // Filter refuses it too, and changes no sample.
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        v->CmdArr[6]->click();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("\"FilterSD\" must be a positive number."));
        EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
        EXPECT_EQ(v->txtFilter->text(), QStringLiteral("1.5"));
        EXPECT_EQ(v->mData.Row(3), before.Row(3));
        // Leaving the box says the same and puts the factor in use back.
        typeOver(v->txtFilter, QString::fromLatin1(typed));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        leave(v->txtFilter);
        ASSERT_EQ(Dialogs::History().size(), 2u);
        EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("\"FilterSD\" must be a positive number."));
        EXPECT_EQ(v->txtFilter->text(), QStringLiteral("1.5"));
    }
    // Leaving a good factor says nothing; the processing finds its strokes.
    Dialogs::SetScripted(true);
    typeOver(v->txtFilter, QStringLiteral("2"));
    leave(v->txtFilter);
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_DOUBLE_EQ(gStdFilter, 2);
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[12]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].kind, Kind::Input);
    EXPECT_EQ(UBound(gSess.Desc), 1);
}

TEST_F(DataViewWindow, AFilterFactorOfNoUseInTheSettingsStoreOpensAsTheDefault)
{
    for (const char* stored : {"0", "-1", "abc"}) {
        SCOPED_TRACE(stored);
        Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QString::fromLatin1(stored));
        SettingsKeys::LoadProgramSettings();
        EXPECT_DOUBLE_EQ(gStdFilter, 1);
        gStdFilter = 0;
        fData02view* v = open(log, 61);
        EXPECT_EQ(v->txtFilter->text(), QStringLiteral("1.0"));
        EXPECT_DOUBLE_EQ(gStdFilter, 1);
    }
    // A factor too small for one decimal shows in full: leaving its box or
    // pressing Filter takes it as it is.
    Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QStringLiteral("0.04"));
    fData02view* v = open(log, 61);
    EXPECT_EQ(v->txtFilter->text(), QStringLiteral("0.04"));
    Dialogs::SetScripted(true);
    leave(v->txtFilter);
    v->CmdArr[6]->click();
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_DOUBLE_EQ(gStdFilter, 0.04);
}

// ---------------------------------------------------------------------------
// Drawing, zoom and paging

TEST_F(DataViewWindow, LanesShowTheVisibleChannelsInTheirColours)
{
    for (ChannelRec& c : gSess.Calibr)
        c.Visible = 0;
    gSess.Calibr[2].Visible = 1;
    gSess.Calibr[5].Visible = 1;
    fData02view* v = open(log, 61);
    ASSERT_EQ(v->mVisCount, 2);
    EXPECT_EQ(v->mVisChan[1], 2);
    EXPECT_EQ(v->mVisChan[2], 5);
    ASSERT_EQ(v->mGeom.Lanes(), 2);
    // Lane 1 is drawn in curve colour 1 inside its band, lane 2 in colour 2 inside its own.
    const QImage img = v->PicB->Image();
    auto countIn = [&](uint32_t colour, double top, double bottom) {
        int n = 0;
        for (int y = int(top); y < int(bottom); ++y)
            for (int x = int(v->mGeom.LeftMargin); x < img.width(); ++x)
                n += img.pixelColor(x, y) == ToQColor(colour);
        return n;
    };
    const double h = v->mGeom.LaneHeight;
    EXPECT_GT(countIn(uint32_t(gRGBArr[1]), 0, h), 100);
    EXPECT_GT(countIn(uint32_t(gRGBArr[2]), h, 2 * h + 1), 100);
    EXPECT_EQ(countIn(uint32_t(gRGBArr[2]), 0, h - 25), 0);
}

TEST_F(DataViewWindow, ZoomKeysAndButtonsStoreTheScaleAndPagingNeedsThePlot)
{
    Settings::SaveSetting(QStringLiteral("fData02view"), QStringLiteral("gXScale"), QStringLiteral("99"));
    fData02view* v = open(log, 61);
    EXPECT_EQ(gXScale, 1); // a stored scale no zoom reaches takes the default
    auto stored = [] { return Settings::GetSetting(QStringLiteral("fData02view"), QStringLiteral("gXScale"), QString()); };
    key(v->PicB, Qt::Key_O, QStringLiteral("o"));
    EXPECT_EQ(gXScale, 2);
    EXPECT_EQ(stored(), QStringLiteral("2"));
    v->CmdArr[2]->click();
    EXPECT_EQ(gXScale, 4);
    key(v->txtInps[0], Qt::Key_I, QStringLiteral("I")); // the window sees keys before its boxes
    EXPECT_EQ(gXScale, 2);
    EXPECT_TRUE(v->txtInps[0]->text().isEmpty());
    v->CmdArr[3]->click();
    v->CmdArr[3]->click();
    EXPECT_EQ(gXScale, 1);
    EXPECT_EQ(stored(), QStringLiteral("1"));
    for (int i = 0; i < 8; ++i)
        v->ZoomOut();
    EXPECT_EQ(gXScale, 64);

    gXScale = 1;
    // Page Down on the plot moves a screen; from a box it only brings the focus to the plot.
    v->txtFilter->setFocus();
    key(v->txtFilter, Qt::Key_PageDown);
    EXPECT_EQ(v->mViewStart, 0);
    EXPECT_TRUE(v->PicB->hasFocus());
    key(v->PicB, Qt::Key_PageDown);
    EXPECT_EQ(v->mViewStart, 400);
    key(v->PicB, Qt::Key_Down);
    EXPECT_EQ(v->mViewStart, 600);
    key(v->PicB, Qt::Key_Up);
    key(v->PicB, Qt::Key_PageUp);
    key(v->PicB, Qt::Key_PageUp);
    EXPECT_EQ(v->mViewStart, 0);
    for (int i = 0; i < 20; ++i)
        key(v->PicB, Qt::Key_PageDown);
    EXPECT_EQ(v->mViewStart, v->mData.LastSample()); // stops at the last sample
    // The scroll bar sets the view start by its share of the range.
    v->HScroll1->setValue(500);
    EXPECT_EQ(v->mViewStart, int32_t(0.5f * v->mData.LastSample()));
    EXPECT_EQ(v->HScroll1->pageStep(), int(NumText::RoundHalfEven(1000.0 * 400 / v->mData.LastSample())));
}

TEST_F(DataViewWindow, EscClosesAndEnterSavesFirstWhenTheBoxesChanged)
{
    fData02view* v = open(log, 61);
    key(v->PicB, Qt::Key_Escape);
    EXPECT_TRUE(views().isEmpty());
    EXPECT_TRUE(Dialogs::History().empty());

    v = open(log, 61);
    key(v->PicB, Qt::Key_Return);
    EXPECT_TRUE(views().isEmpty());
    EXPECT_TRUE(Dialogs::History().empty());

    v = open(log, 61);
    v->txtInps[0]->setText(QStringLiteral("512"));
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, QString())); // Save Data asks for a name; cancelled
    key(v->txtInps[0], Qt::Key_Return);
    EXPECT_TRUE(views().isEmpty());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Save Raw Data as text"));
    EXPECT_EQ(Dialogs::History()[0].filter, QStringLiteral("All Files (*.zqr)"));
    EXPECT_DOUBLE_EQ(gDistReal, 512);
}

// ---------------------------------------------------------------------------
// Cursor, marks and statistics

TEST_F(DataViewWindow, PlotMarksGiveTheSelectionStatistics)
{
    fData02view* v = open(log, 61);
    // Six screens of 400 samples hold the 40 strokes.
    gXScale = 8;
    v->SetUpPoly();
    const int32_t a = 304, b = 2104; // samples on points of the 8-sample grid
    clickSample(v, a);
    EXPECT_EQ(v->mCursor, a);
    EXPECT_TRUE(v->mRawSel);
    EXPECT_EQ(v->txtCur[0]->text(), NumText::Format(v->mData(0, a), QStringLiteral("0.0")));
    EXPECT_EQ(v->lbCurDist->text(), NumText::Format(v->mData(16, a), QStringLiteral("0.00")));
    v->CmdArr[8]->click();
    EXPECT_EQ(v->mSelStart, a);
    EXPECT_EQ(v->txtSel[1]->text(), NumText::Format(v->mData(0, a), QStringLiteral("0.0")));
    clickSample(v, b);
    v->CmdArr[9]->click();
    EXPECT_EQ(v->mSelStop, b);

    // The same figures the stroke processing gives for the range.
    gData = v->mData;
    ASSERT_TRUE(mProcess::CycleStats(a, b));
    const double dur = v->mData(0, b) - v->mData(0, a);
    EXPECT_EQ(v->txtSel[3]->text(), NumText::Format(dur, QStringLiteral("0.0")));
    EXPECT_EQ(v->txtSel[4]->text(), QString::number(gStrokeCount));
    EXPECT_EQ(v->txtSel[5]->text(), NumText::Format(gStrokeRate, QStringLiteral("0.0")));
    EXPECT_EQ(v->txtSel[6]->text(), NumText::Format(gCycPeriodSD / gCycPeriod, QStringLiteral("0.0%")));
    EXPECT_TRUE(v->txtSel[6]->text().endsWith(u'%'));
    EXPECT_FALSE(v->txtSel[9]->text().isEmpty());
    EXPECT_FALSE(v->txtSel[12]->text().isEmpty());
    // No number row: distance and speed keep their text.
    EXPECT_TRUE(v->txtSel[7]->text().isEmpty());
    EXPECT_TRUE(v->txtSel[8]->text().isEmpty());

    // Dist adds a number row: the distance and speed of the selection follow.
    v->CmdArr[4]->click();
    EXPECT_EQ(v->mExtraRows, 1);
    v->CmdArr[9]->click();
    EXPECT_EQ(v->txtSel[7]->text(), NumText::Format(v->mDistCurve[b] - v->mDistCurve[a], QStringLiteral("0.0")));
    EXPECT_NEAR(NumText::Val(v->txtSel[8]->text()), 3.9, 0.4);

    // A click beyond the data shows nothing and a mark there is refused.
    const QString cur = v->txtCur[0]->text();
    v->mViewStart = v->mData.LastSample() - 10;
    clickSample(v, v->mData.LastSample() + 50);
    EXPECT_EQ(v->txtCur[0]->text(), cur);
    v->CmdArr[8]->click();
    EXPECT_EQ(v->mSelStart, a);
}

// The selection's own strokes, while a rower's panel on the unit counts its
// own and leaves its count and rate in the shared ones.
TEST_F(DataViewWindow, MarksWithoutTwoCatchesShowNoStrokesWhateverALivePanelCounts)
{
    fData02view* v = open(log, 61);
    gXScale = 1;
    v->SetUpPoly();
    std::vector<DataViewEdit::StrokeEvent> events; // the position a scan leaves after each
    {
        fData02view::Bound bound(*v, false);
        events = DataViewEdit::StrokeEvents();
    }
    ASSERT_GE(events.size(), 4u);
    auto mark = [&](int32_t a, int32_t b) {
        v->mViewStart = std::max(a - 10, 0);
        markSamples(v, a, b);
        ASSERT_EQ(v->mSelStart, a);
        ASSERT_EQ(v->mSelStop, b);
    };
    auto box = [&](int i) { return v->txtSel[std::size_t(i)]->text(); };

    // Three strokes first, so the boxes have figures that could stay.
    mark(events[0].Pos - 30, events[3].Pos + 10);
    EXPECT_EQ(box(4), QStringLiteral("3"));
    EXPECT_FALSE(box(5).isEmpty());

    mLiveStroke::RowerStroke panel;
    panel.Open();
    PacketFramer framer;
    framer.Feed(ExampleRecording::RawLog(6));
    Packet p;
    while (framer.Next(p))
        if (mComFast::TakePacket(p))
            panel.CheckCycle();
    ASSERT_GE(mComFast::gSourceStrokes.Count, 3);
    const mComFast::SourceStrokes counted = mComFast::gSourceStrokes;

    struct Case {
        const char* what;
        int32_t a, b;
    };
    const Case cases[] = {
        {"one catch", events[1].Pos - 30, events[1].Pos + 10},
        {"no catch", events[1].Pos + 5, events[1].Pos + 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark(c.a, c.b);
        EXPECT_EQ(box(3), NumText::Format(v->mData(0, c.b) - v->mData(0, c.a), QStringLiteral("0.0")));
        EXPECT_EQ(box(4), QStringLiteral("0"));
        EXPECT_EQ(box(5), QString());
        EXPECT_EQ(box(6), QString());
        EXPECT_EQ(box(9), QStringLiteral("0"));
        for (int i : {10, 11, 12})
            EXPECT_EQ(box(i), QString()) << i;
        // The panel's figures stay its own.
        EXPECT_EQ(mComFast::gSourceStrokes.Source, counted.Source);
        EXPECT_EQ(mComFast::gSourceStrokes.Count, counted.Count);
        EXPECT_EQ(mComFast::gSourceStrokes.Rate, counted.Rate);
    }

    // Strokes the SD filter keeps none of: a count of 0, none of the strokes in
    // per cent, and no rate or variation of nothing.
    // Periods of 3.04 and 2.96 s about their mean of 3.
    gStdFilter = 1e-6;
    mark(events[0].Pos - 30, events[2].Pos + 10);
    EXPECT_EQ(box(4), QStringLiteral("2"));
    EXPECT_EQ(box(9), QStringLiteral("0"));
    EXPECT_EQ(box(10), QStringLiteral("0.0%"));
    EXPECT_EQ(box(11), QString());
    EXPECT_EQ(box(12), QString());
}

TEST_F(DataViewWindow, DistFromTheStartOfALogCountsFromItsFirstTimeStep)
{
    // View > Read Quorvel file (F11): the reader gives the first samples the time 0.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->mnuViewZQR->trigger();
    fData02view* v = views().back();
    ASSERT_EQ(v->mData(0, 1), 0);
    ASSERT_EQ(v->mData(0, 2), 0);
    v->CmdArr[5]->click(); // Rate
    v->CmdArr[4]->click(); // Dist
    EXPECT_NEAR(v->mDistCurve[2], (v->mData(15, 2) + v->mData(15, 3)) / 2 * 0.04, 1e-12);
    gXScale = 8;
    v->SetUpPoly();
    const int32_t a = 304, b = 2104;
    markSamples(v, a, b);
    const double dist = distance(v->mData, a, b), dur = v->mData(0, b) - v->mData(0, a);
    EXPECT_GT(dist, 3 * dur);
    EXPECT_EQ(v->txtSel[7]->text(), NumText::Format(dist, QStringLiteral("0.0")));
    EXPECT_EQ(v->txtSel[8]->text(), NumText::Format(dist / dur, QStringLiteral("0.00")));
    // The same distance is stored with the sample of a water session.
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[12]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_NEAR(gSess.Desc[1].DistReal, dist, 1e-9);
}

TEST_F(DataViewWindow, AStoredRealDistanceIsThatOfTheSamplesProcessed)
{
    fData02view* v = open(log, 62);
    getStrokes(v, 3, 8);
    v->CmdArr[4]->click(); // Dist on these samples
    // Other strokes: other samples, every stroke event of them selected.
    getStrokes(v, 15, 30);
    ASSERT_GT(v->mSelStop.value_or(0), v->mSelStart);
    const double sel = distance(v->mData, v->mSelStart, *v->mSelStop);
    EXPECT_EQ(v->txtSel[7]->text(), NumText::Format(sel, QStringLiteral("0.0")));
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[12]->click(); // Proc Sel
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_NEAR(gSess.Desc[1].DistReal, sel, 1e-9);

    // Proc All after marking a part of the samples: the distance of them all.
    markSamples(v, 100, 300);
    EXPECT_EQ(v->txtSel[7]->text(), NumText::Format(distance(v->mData, 100, 300), QStringLiteral("0.0")));
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 2);
    const double all = distance(v->mData, 0, v->mData.LastSample());
    EXPECT_NEAR(gSess.Desc[2].DistReal, all, 1e-9);
    SessionRec disk;
    ASSERT_TRUE(mTextIO::ReadSessionFile(gCurrentFile, disk, QStringLiteral("Any")));
    ASSERT_EQ(UBound(disk.Desc), 2);
    EXPECT_NEAR(disk.Desc[1].DistReal, sel, 0.005);
    EXPECT_NEAR(disk.Desc[2].DistReal, all, 0.005);
}

TEST_F(DataViewWindow, StripMarksSummariseTheStrokeSelection)
{
    fData02view* v = open(log, 62);
    ASSERT_GT(v->mStrokeXStep, 0);
    const auto& t = v->mStrokeTab;
    v->DataNav_MouseUp(stripX(v, 11));
    EXPECT_TRUE(v->mStrokeSel);
    EXPECT_FALSE(v->mRawSel);
    EXPECT_EQ(v->lbCurTime->text(),
              QStringLiteral("Time = ") + NumText::Format((t[11].Time - t[1].Time) / 60, QStringLiteral("0.0")) +
                  QStringLiteral(" min"));
    EXPECT_EQ(v->lbCurDist->text(),
              QStringLiteral("Dist = ") + NumText::Format(t[11].Distance - t[1].Distance, QStringLiteral("0")) +
                  QStringLiteral(" m"));
    v->CmdArr[8]->click();
    EXPECT_EQ(v->mSelStroke1, 11); // where the clicked stroke starts

    // Stop left of the start: no summary.
    v->DataNav_MouseUp(stripX(v, 5));
    v->CmdArr[9]->click();
    EXPECT_TRUE(v->lbDurationT->text().isEmpty());
    EXPECT_TRUE(v->lbStrokes->text().isEmpty());

    v->DataNav_MouseUp(stripX(v, 20));
    v->CmdArr[9]->click();
    EXPECT_EQ(v->mSelStroke2, 21); // one right: the entry that ends the clicked stroke
    EXPECT_EQ(v->lbDurationT->text(), DataViewEdit::DurationText(t[21].Time - t[11].Time));
    // The clicked strokes 11 to 20, whose rates and speeds entries 12 to 21
    // hold: their rate together, 60 over their mean period.
    EXPECT_EQ(v->lbStrokes->text(), QStringLiteral("Strokes=10"));
    double period = 0, speed = 0;
    for (int i = 12; i <= 21; ++i) {
        period += 60 / t[std::size_t(i)].Rate / 10;
        speed += t[std::size_t(i)].Speed / 10;
    }
    const double rate = 60 / period;
    EXPECT_EQ(v->lbRate->text(), QStringLiteral("Rate=") + NumText::Format(rate, QStringLiteral("0.0")));
    EXPECT_EQ(v->lbSpeed->text(), QStringLiteral("Speed=") + NumText::Format(speed, QStringLiteral("0.00")));
    EXPECT_EQ(v->lbDist->text(),
              QStringLiteral("Distance=") + NumText::Format(t[21].Distance - t[11].Distance, QStringLiteral("0")));

    // Near the end of the table the stop stays on the clicked entry.
    v->DataNav_MouseUp(stripX(v, 38));
    v->CmdArr[9]->click();
    EXPECT_EQ(v->mSelStroke2, 38);
}

// The example's first four strokes, all at about 20 a minute, from either unit:
// marked from the first stroke on the strip, the summary is theirs.
TEST_F(DataViewWindow, AStrokeSelectionFromTheFirstStrokeSummarisesTheClickedStrokes)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(hz);
        const ExampleRecording::Unit unit{hz};
        const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/first_%1").arg(hz);
        const QString name = ExampleRecording::SessionName(unit);
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(dir) : ExampleRecording::WriteHundredHz(dir));
        mGlobData::SetCurrentFile(dir + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        fData02view* v = open(dir + u'/' + name + QStringLiteral("_000.zqr"), 62);
        const auto& t = v->mStrokeTab;
        ASSERT_GT(t.size(), 8u);
        // The first stroke start has no stroke before it, so no rate.
        EXPECT_EQ(t[1].Rate, 0);
        EXPECT_NEAR(t[2].Rate, 20, 0.5);

        // Start on the first stroke, stop on the fourth: strokes 1 to 4, ended by entry 5.
        v->DataNav_MouseUp(stripX(v, 1));
        v->CmdArr[8]->click();
        EXPECT_EQ(v->mSelStroke1, 1);
        v->DataNav_MouseUp(stripX(v, 4));
        v->CmdArr[9]->click();
        EXPECT_EQ(v->mSelStroke2, 5);
        // Each entry holds the rate and speed of the stroke that ends there.
        double period = 0, speed = 0;
        for (int i = 2; i <= 5; ++i) {
            period += 60 / t[std::size_t(i)].Rate / 4;
            speed += t[std::size_t(i)].Speed / 4;
        }
        const double rate = 60 / period;
        EXPECT_NEAR(rate, 19.9, 0.1);
        EXPECT_NEAR(speed, 3.5, 0.05);
        EXPECT_EQ(v->lbStrokes->text(), QStringLiteral("Strokes=4"));
        EXPECT_EQ(v->lbRate->text(), QStringLiteral("Rate=") + NumText::Format(rate, QStringLiteral("0.0")));
        EXPECT_EQ(v->lbSpeed->text(), QStringLiteral("Speed=") + NumText::Format(speed, QStringLiteral("0.00")));
        EXPECT_EQ(v->lbDurationT->text(), DataViewEdit::DurationText(t[5].Time - t[1].Time));
        EXPECT_EQ(v->lbDist->text(),
                  QStringLiteral("Distance=") + NumText::Format(t[5].Distance - t[1].Distance, QStringLiteral("0")));

        // The same marks from the stretch before the first stroke: it has no rate and is left out.
        v->DataNav_MouseUp(stripX(v, 0));
        v->CmdArr[8]->click();
        EXPECT_EQ(v->mSelStroke1, 0);
        v->DataNav_MouseUp(stripX(v, 4));
        v->CmdArr[9]->click();
        EXPECT_EQ(v->lbStrokes->text(), QStringLiteral("Strokes=4"));
        EXPECT_EQ(v->lbRate->text(), QStringLiteral("Rate=") + NumText::Format(rate, QStringLiteral("0.0")));

        // Get Data loads those four strokes, with half the stretch before
        // them and half the stroke after, and counts the four.
        v->DataNav_MouseUp(stripX(v, 1));
        v->CmdArr[8]->click();
        v->DataNav_MouseUp(stripX(v, 4));
        v->CmdArr[9]->click();
        v->cmdGetRawData->click();
        EXPECT_DOUBLE_EQ(v->mSelStartT, t[1].Time);
        EXPECT_DOUBLE_EQ(v->mSelFinishT, t[5].Time);
        const double packets = ((t[1].Time - t[0].Time) / 2 + (t[5].Time - t[1].Time) + (t[6].Time - t[5].Time) / 2) * hz;
        EXPECT_NEAR(v->mData.LastSample() + 1, packets, 2);
        EXPECT_EQ(v->txtSel[4]->text(), QStringLiteral("4"));
        main->mdiArea->closeAllSubWindows();
    }
}

TEST_F(DataViewWindow, AStripWithoutStrokesTakesNoClick)
{
    const QString empty = folder + QStringLiteral("/Single_Scull_002.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    fData02view* v = open(empty, 62);
    EXPECT_EQ(v->mStrokeTab.size(), 1u);
    EXPECT_EQ(v->mStrokeXStep, 0);
    v->DataNav_MouseUp(50);
    EXPECT_FALSE(v->mStrokeSel);
    EXPECT_TRUE(v->lbCurTime->text().isEmpty());
    v->cmdTrim->click();
    v->cmdGetRawData->click();
    EXPECT_EQ(v->mData.LastSample(), -1);
    // One stroke still has a place on the strip, half of it beside entry 0's:
    // the catch at 3 s, the log's first sample being none it can find.
    TestEnv::WriteFile(empty, ExampleRecording::RawLogOfPackets(100));
    v = open(empty, 62);
    ASSERT_EQ(v->mStrokeTab.size(), 2u);
    EXPECT_DOUBLE_EQ(v->mStrokeXStep, v->DataNav->width() / 2.0);
    v->DataNav_MouseUp(10);
    EXPECT_TRUE(v->mStrokeSel);
}

TEST_F(DataViewWindow, GetDataLoadsTheSelectedStrokesAndSelectsThem)
{
    fData02view* v = open(log, 62);
    v->DataNav_MouseUp(stripX(v, 11));
    v->CmdArr[8]->click();
    v->DataNav_MouseUp(stripX(v, 20));
    v->CmdArr[9]->click();
    QFile::remove(folder + QStringLiteral("/Single_Scull.str"));
    v->cmdGetRawData->click();

    const auto& t = v->mStrokeTab;
    // The samples from halfway through stroke 10 to halfway through stroke 21,
    // after the entry 21 that ends stroke 20.
    int32_t from = (t[10].Pos + t[11].Pos) / 2, to = (t[21].Pos + t[22].Pos) / 2;
    ASSERT_TRUE(mZQR::ReadRawRange(log, from, to));
    EXPECT_EQ(v->mData.LastSample(), gData.LastSample());
    EXPECT_EQ(v->mData.Row(1), gData.Row(1));
    EXPECT_EQ(v->mDataPos, gDataPos);
    EXPECT_DOUBLE_EQ(v->mSelStartT, t[11].Time);
    EXPECT_DOUBLE_EQ(v->mSelFinishT, t[21].Time);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Single_Scull.str")));
    // The ten strokes are selected, from their first catch to their last, and their statistics shown.
    EXPECT_GT(v->mSelStart, 0);
    ASSERT_GT(v->mSelStop.value_or(0), v->mSelStart);
    gData = v->mData;
    ASSERT_TRUE(mProcess::CycleStats(v->mSelStart, *v->mSelStop));
    EXPECT_EQ(gStrokeCount, 10);
    EXPECT_EQ(v->txtSel[4]->text(), QString::number(gStrokeCount));

    // A second Get Data of fewer strokes shows them from their start, wherever the plot was paged to.
    for (int i = 0; i < 3; ++i)
        key(v->PicB, Qt::Key_PageDown);
    ASSERT_GT(v->mViewStart, 400);
    v->DataNav_MouseUp(stripX(v, 30));
    v->CmdArr[8]->click();
    v->DataNav_MouseUp(stripX(v, 31));
    v->CmdArr[9]->click();
    v->cmdGetRawData->click();
    ASSERT_LT(v->mData.LastSample(), 400);
    EXPECT_EQ(v->mViewStart, 0);
    v->DataNav_MouseUp(stripX(v, 11));
    v->CmdArr[8]->click();
    v->DataNav_MouseUp(stripX(v, 20));
    v->CmdArr[9]->click();

    // Trim keeps the clicked strokes.
    v->cmdTrim->click();
    EXPECT_EQ(v->mStrokeTab.size(), 11u);
    EXPECT_EQ(v->mSelStroke1, 0);
    EXPECT_EQ(v->mSelStroke2, 10);
    v->cmdSaveStrokes->click();
    const QStringList lines =
        QString::fromUtf8(TestEnv::ReadFile(folder + QStringLiteral("/Single_Scull.str"))).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 2 + 10 + 1 + 1); // title, header, the ten kept strokes, "End", and the last line end
}

// After Get Data, Proc Start stores the first strokes of the selection whole,
// each from one catch to the next, as the boxes count them. (Its first
// "stroke" ran from the start mark, the few samples the stroke detection
// reads before the first catch, to that catch: 0.08 s at 750 a minute.)
TEST_F(DataViewWindow, AfterGetDataProcStartStoresWholeStrokesFromTheFirstCatch)
{
    fData02view* v = open(log, 62);
    getStrokes(v, 3, 8);
    gData = v->mData;
    const auto events = DataViewEdit::StrokeEvents();
    ASSERT_GT(events.size(), 4u);
    const std::size_t before = gSess.Desc.size();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("3")));
    for (int i = 0; i < 3; ++i)
        Dialogs::Queue(Dialogs::Type(QString()));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[14]->click();
    ASSERT_EQ(gSess.Desc.size(), before + 3);
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("3 strokes processed."));
    for (std::size_t i = 0; i < 3; ++i) {
        const SampleRec& d = gSess.Desc[before + i];
        EXPECT_NEAR(d.Start * 60, events[i].T, 1e-9) << i;
        EXPECT_NEAR(d.Finish * 60, events[i + 1].T, 1e-9) << i;
        EXPECT_NEAR(d.Rate, 20, 1) << i; // the example's first strokes, about 20 a minute
    }
}

TEST_F(DataViewWindow, AfterGetDataTheNumberRowsAndTheCursorShowTheNewSamples)
{
    fData02view* v = open(log, 62);
    getStrokes(v, 3, 8);
    v->CmdArr[4]->click(); // Dist
    v->CmdArr[5]->click(); // Rate
    ASSERT_EQ(v->mExtraRows, 2);
    clickSample(v, 150);
    ASSERT_FALSE(v->txtCur[1]->text().isEmpty());

    // Other strokes: the rows are those Dist and Rate give on the new samples.
    getStrokes(v, 15, 30);
    EXPECT_EQ(v->mExtraRows, 2);
    std::vector<double> dist;
    int32_t stop = 0;
    ASSERT_TRUE(DataViewEdit::DistanceCurve(v->mData, 15, 0, stop, dist));
    EXPECT_EQ(v->mDistCurve, dist);
    gData = v->mData;
    const auto rates = DataViewEdit::RatePoints(DataViewEdit::StrokeEvents());
    ASSERT_EQ(v->mRateList.size(), rates.size());
    ASSERT_GT(rates.size(), 10u);
    for (std::size_t i = 0; i < rates.size(); ++i) {
        EXPECT_EQ(v->mRateList[i].Pos, rates[i].Pos);
        EXPECT_EQ(v->mRateList[i].Rate, rates[i].Rate);
    }
    // The cursor's boxes show the new samples under it.
    EXPECT_EQ(v->txtCur[0]->text(), NumText::Format(v->mData(0, 150), QStringLiteral("0.0")));
    EXPECT_EQ(v->txtCur[1]->text(), NumText::Format(dist[150], QStringLiteral("0.0")));
    // The label under them tells of the last click, here the stop stroke's on the strip.
    EXPECT_TRUE(v->lbCurDist->text().startsWith(QStringLiteral("Dist = ")));

    // Fewer samples than the cursor's index: its boxes are emptied.
    clickSample(v, 380);
    getStrokes(v, 30, 31);
    ASSERT_LT(v->mData.LastSample(), 380);
    EXPECT_TRUE(v->txtCur[0]->text().isEmpty());
    EXPECT_TRUE(v->txtCur[1]->text().isEmpty());
    EXPECT_EQ(int(v->mDistCurve.size()), v->mData.LastSample() + 1);
}

TEST_F(DataViewWindow, WithoutASessionAScanWritesNoStrokeTableAndSaveStrokesSaysSo)
{
    mGlobData::SetCurrentFile(QString());
    fData02view* v = open(log, 62);
    ASSERT_GE(v->mStrokeTab.size(), 2u);
    EXPECT_TRUE(Dialogs::History().empty());
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->cmdSaveStrokes->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("No session is open.")));
    EXPECT_TRUE(Dialogs::History()[0].text.endsWith(QStringLiteral("The stroke table was not saved.")));
    // Neither beside the log nor in the working folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Single_Scull.str")));
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("*.str")}, QDir::Files | QDir::Hidden).isEmpty());
}

// ---------------------------------------------------------------------------
// Save Data and Export

TEST_F(DataViewWindow, SaveDataOfAPlotSelectionCopiesExactlyItsPackets)
{
    const QByteArray source = TestEnv::ReadFile(log);
    fData02view* v = open(log, 61);
    markSamples(v, 120, 390);
    ASSERT_EQ(v->mSelStart, 120);
    ASSERT_EQ(v->mSelStop, 390);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/part.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[0]->click();
    const int32_t a = v->mDataPos[120], b = v->mDataPos[391];
    EXPECT_TRUE(TestEnv::ReadFile(out) == source.mid(a - 1, b - a));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Save Raw Data as text"));

    // The copy reads back as the selected samples.
    fData02view* copy = open(out, 0);
    ASSERT_EQ(copy->mData.LastSample(), 270);
    EXPECT_DOUBLE_EQ(copy->mData(3, 10), v->mData(3, 130));

    // Never over the log being read, and a target that cannot be written says so.
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, log));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->fSaveData();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + log);
    EXPECT_TRUE(TestEnv::ReadFile(log) == source);
    const QString bad = TestEnv::ScratchFolder() + QStringLiteral("/no folder/part.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, bad));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->fSaveData();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + bad);
}

TEST_F(DataViewWindow, SaveDataAfterDeleteLeavesTheCutSamplesOut)
{
    const QByteArray source = TestEnv::ReadFile(log);
    fData02view* v = open(log, 61);
    const std::vector<int32_t> pos = v->mDataPos;
    v->mSelStart = 150;
    v->mSelStop = 250;
    key(v->PicB, Qt::Key_Delete);
    // Samples 100 to 200 now: the former 100 to 149 and 250 to 300.
    markSamples(v, 100, 200);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/cut.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[0]->click();
    const QByteArray expected =
        source.mid(pos[100] - 1, pos[150] - pos[100]) + source.mid(pos[250] - 1, pos[301] - pos[250]);
    EXPECT_TRUE(TestEnv::ReadFile(out) == expected);
}

TEST_F(DataViewWindow, SaveDataOfAStripSelectionOrOfNothing)
{
    const QByteArray source = TestEnv::ReadFile(log);
    fData02view* v = open(log, 62);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/whole.zqr");
    // Neither a plot nor a strip selection: the whole log.
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->fSaveData();
    EXPECT_TRUE(TestEnv::ReadFile(out) == source);

    v->DataNav_MouseUp(stripX(v, 3));
    v->CmdArr[8]->click();
    v->DataNav_MouseUp(stripX(v, 6));
    v->CmdArr[9]->click();
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->fSaveData();
    const auto& t = v->mStrokeTab;
    EXPECT_DOUBLE_EQ(v->mSelStartT, t[3].Time);
    EXPECT_DOUBLE_EQ(v->mSelFinishT, t[7].Time);
    // The packets Get Data loads for strokes 3 to 6, from half a stroke
    // before the first one's start to half a stroke after the last one's end
    // (positions are 1-based).
    v->cmdGetRawData->click();
    const std::vector<int32_t>& pos = v->mDataPos;
    ASSERT_GT(pos.size(), 2u);
    EXPECT_LT(pos.front(), t[3].Pos);
    EXPECT_GT(pos.back(), t[7].Pos);
    const int32_t packet = pos[1] - pos[0];
    EXPECT_TRUE(TestEnv::ReadFile(out) == source.mid(pos.front() - 1, pos.back() + packet - pos.front()));
}

TEST_F(DataViewWindow, AfterTheLinkWasOpenedTheWholeLogIsStillReadAndSaved)
{
    // Opening the link sets the packet length, as before every recording.
    const QByteArray source = TestEnv::ReadFile(log);
    fData02view* before = open(log, 61);
    mComFast::gPacketLen = int16_t(before->mDataPos[1] - before->mDataPos[0]);
    fData02view* v = open(log, 61);
    EXPECT_EQ(v->mData.LastSample(), before->mData.LastSample());
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/whole.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->fSaveData();
    EXPECT_TRUE(TestEnv::ReadFile(out) == source);
}

TEST_F(DataViewWindow, ExportAsksWithoutASelectionAndKeepsTheWholeSampleSelected)
{
    fData02view* v = open(log, 61);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/export.txt");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Cancel));
    key(v->PicB, Qt::Key_X, QStringLiteral("x"));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("The selection is not set. Do you want to export the whole sample?"));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OKCancel);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(v->mSelStop);

    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[1]->click();
    EXPECT_EQ(Dialogs::History()[2].filter, QStringLiteral("All Files (*.txt)"));
    EXPECT_EQ(v->mSelStop, v->mData.LastSample());
    const QStringList lines = QString::fromUtf8(TestEnv::ReadFile(out)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("N\tT\tA1\tA2\tH1\tH2\tAb\tS1\tT1\tAz\tRr\tRy\tHd\tSat\tLat\tLon\tVs\tDs\t"));
    EXPECT_EQ(lines.size(), v->mData.LastSample() + 1 + 2);
}

TEST_F(DataViewWindow, MarksSetBackwardsAreOrderedOrRefusedWithTheReason)
{
    // Plot marks: Export writes the samples between them, the start mark set after the stop.
    fData02view* v = open(log, 61);
    const int32_t last = v->mData.LastSample();
    v->mViewStart = last - 200;
    markSamples(v, last, last - 50);
    ASSERT_EQ(v->mSelStart, last);
    ASSERT_EQ(v->mSelStop, last - 50);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/export.txt");
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[1]->click();
    QStringList lines = QString::fromUtf8(TestEnv::ReadFile(out)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 51 + 1);
    EXPECT_TRUE(lines[1].startsWith(QString::number(last - 50) + u'\t'));
    EXPECT_TRUE(lines[51].startsWith(QString::number(last) + u'\t'));
    // Save Data copies the same samples' packets.
    const QString copy = TestEnv::ScratchFolder() + QStringLiteral("/part.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, copy));
    v->CmdArr[0]->click();
    const std::vector<double> h1 = v->mData.Row(3);
    fData02view* part = open(copy, 0);
    ASSERT_EQ(part->mData.LastSample(), 50);
    EXPECT_DOUBLE_EQ(part->mData(3, 0), h1[std::size_t(last - 50)]);
    EXPECT_DOUBLE_EQ(part->mData(3, 50), h1[std::size_t(last)]);
    // The last sample alone is no export: the view says so and writes nothing.
    QFile::remove(out);
    clickSample(v, last);
    v->CmdArr[9]->click();
    ASSERT_EQ(v->mSelStop, last);
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[1]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("The selection starts at the last sample: nothing was exported."));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_FALSE(QFile::exists(out));

    // Strip marks: the start set right of the stop leaves no stroke between them.
    fData02view* s = open(log, 62);
    getStrokes(s, 5, 10);
    const SampleMatrix loaded = s->mData;
    ASSERT_GT(loaded.LastSample(), 100);
    s->DataNav_MouseUp(stripX(s, 30));
    s->CmdArr[8]->click();
    ASSERT_GT(s->mSelStroke1, s->mSelStroke2);
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    s->cmdGetRawData->click();
    // Save Data says the same before it asks for a file.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    QFile::remove(copy);
    s->CmdArr[0]->click();
    const auto& h = Dialogs::History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].text, QStringLiteral("The stroke selection is empty or backwards: nothing was loaded."));
    EXPECT_EQ(h[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(h[1].text, QStringLiteral("The stroke selection is empty or backwards: nothing was saved."));
    EXPECT_EQ(s->mData.LastSample(), loaded.LastSample());
    EXPECT_EQ(s->mData.Row(3), loaded.Row(3));
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(DataViewWindow, BackwardPlotMarksAreProcessedAndDescribedInOrder)
{
    // A start mark at 10.0 s, then a stop mark at 2.0 s.
    fData02view* v = open(log, 61);
    gXScale = 1;
    v->SetUpPoly();
    const int32_t late = 252, early = 52;
    ASSERT_NEAR(v->mData(0, late), 10.0, 1e-9);
    ASSERT_NEAR(v->mData(0, early), 2.0, 1e-9);
    v->CmdArr[4]->click(); // Dist: a number row, so the distance is shown and stored
    markSamples(v, late, early);
    ASSERT_EQ(v->mSelStart, late);
    ASSERT_EQ(v->mSelStop, early);

    // The boxes describe the samples between the marks: the same figures as marks set forwards.
    gData = v->mData;
    ASSERT_TRUE(mProcess::CycleStats(early, late));
    const int strokes = gStrokeCount;
    const double dist = distance(v->mData, early, late);
    EXPECT_EQ(v->txtSel[3]->text(), QStringLiteral("8.0"));
    EXPECT_EQ(v->txtSel[4]->text(), QString::number(strokes));
    EXPECT_EQ(v->txtSel[5]->text(), NumText::Format(gStrokeRate, QStringLiteral("0.0")));
    EXPECT_EQ(v->txtSel[7]->text(), NumText::Format(dist, QStringLiteral("0.0")));
    EXPECT_EQ(v->txtSel[8]->text(), NumText::Format(dist / 8, QStringLiteral("0.00")));
    EXPECT_GT(dist, 20);
    // The distance row too runs between them.
    v->CmdArr[4]->click();
    EXPECT_NEAR(v->mDistCurve[std::size_t(late)] - v->mDistCurve[std::size_t(early)], dist, 1e-9);

    // Proc Sel stores the typical stroke of those samples, asking only for its comment.
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Type(QStringLiteral("backwards")));
    v->CmdArr[12]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].kind, Kind::Input);
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_EQ(gSess.Desc[1].Comment, QStringLiteral("backwards"));
    EXPECT_GE(gSess.Desc[1].StrokeCount, strokes - 1);
    EXPECT_GT(gSess.Desc[1].StrokeCount, 0);
    EXPECT_NEAR(gSess.Desc[1].DistReal, dist, 1e-9);
    EXPECT_EQ(v->mSelStart, late); // the marks stay as they were set
    EXPECT_EQ(v->mSelStop, early);

    // Plot Proc: a report of those samples with their typical stroke.
    v->cmdPlotProc->click();
    EXPECT_EQ(Dialogs::History().size(), 1u);
    fData03report* report = nullptr;
    for (QMdiSubWindow* s : main->mdiArea->subWindowList())
        if (auto* r = qobject_cast<fData03report*>(s->widget()))
            report = r;
    ASSERT_NE(report, nullptr);
    ASSERT_FALSE(report->mPrimGraphs.empty());
    EXPECT_EQ(report->mPrimGraphs[0]->xs.size(), std::size_t(late - early));
    EXPECT_EQ(report->mTypGraphs.size(), report->mPrimGraphs.size());

    // Proc Strokes writes a line for each of their strokes.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[10]->click();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_TRUE(Dialogs::History()[1].text.startsWith(QStringLiteral("Stroke date was recorded into the file ")));
    const QStringList rows =
        QString::fromUtf8(TestEnv::ReadFile(mProcess::gStrokeLogName)).split(QStringLiteral("\r\n"));
    EXPECT_GE(rows.size(), 1 + strokes - 1);
}

// Proc Strokes writes a line for each stroke with a finish, numbered as they
// are written, and where the boxes count more strokes says how many lines it
// wrote and why. The samples: four cycles of 16, 0.25 s apart, the key rising
// from 0 (the catch) to 8 (the finish) by one a sample and falling back, the
// force 4 a step of the rise; the third cycle holds still at its catch and
// steps to its top in one sample, so its stroke shows no finish. (The file had
// a line for each of the 3 strokes the boxes count, the second holding its rate
// alone.)
TEST_F(DataViewWindow, ProcStrokesWritesNoLineForAStrokeWithoutFinishAndSaysSo)
{
    ASSERT_GT(gKeyChan, 0);
    ASSERT_GT(gH1Chan, 0);
    ASSERT_NE(gKeyChan, gH1Chan);
    gSess.Main.Threshold = 5.5f;
    gSess.Main.KeyMode = 0;
    gKeyMode = 0;
    const auto key = [](int s) {
        const int m = s % 16;
        if (s > 32 && s < 39)
            return 0.0;
        if (s == 39)
            return 8.0;
        return double(m <= 8 ? m : 16 - m);
    };
    const QString prim = folder + QStringLiteral("/Single_Scull_001.1da");
    TestEnv::WriteFile(prim, primaryFile(64, gSess.Main.ChanCount, 0, 0, [&key](int c, int s) {
                           if (c == 0)
                               return s * 0.25;
                           if (c == gKeyChan)
                               return key(s);
                           return c == gH1Chan && s % 16 <= 8 ? 4.0 * (s % 16) : 0.0;
                       }));
    fData02view* v = open(prim, 1);
    ASSERT_EQ(v->mData.LastSample(), 63);
    markSamples(v, 0, 63);
    ASSERT_EQ(v->txtSel[4]->text(), QStringLiteral("3"));

    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[10]->click();
    const QString file = mProcess::gStrokeLogName;
    const QString line = QStringLiteral("15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n");
    EXPECT_EQ(QString::fromUtf8(TestEnv::ReadFile(file)),
              QStringLiteral("Str N\tRate\tDriveT\tMaxFT\tRecovT\tLength\tMaxForce\tAverForce\tImpulse\tWPS\tPower\r\n"
                             "1\t") + line + QStringLiteral("2\t") + line);
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Stroke date was recorded into the file ") + file);
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("3 strokes counted, 2 lines written into the file ") + file +
                                              QStringLiteral(": a stroke whose finish the samples do not show has "
                                                             "no line."));
    EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Information"));
}

TEST_F(DataViewWindow, BackwardMarksWithTheStopOnTheFirstSampleAreTheRangeEveryCommandTakes)
{
    // A start mark at 10.0 s, then a stop mark on the first sample.
    fData02view* v = open(log, 61);
    gXScale = 1;
    v->SetUpPoly();
    const int32_t late = 252, last = v->mData.LastSample();
    ASSERT_NEAR(v->mData(0, late), 10.0, 1e-9);
    v->CmdArr[4]->click(); // Dist: a number row, so the distance is shown and stored
    markSamples(v, late, 0);
    ASSERT_EQ(v->mSelStart, late);
    ASSERT_EQ(v->mSelStop, 0);
    EXPECT_EQ(v->txtSel[3]->text(), QStringLiteral("10.0"));
    gData = v->mData;
    ASSERT_TRUE(mProcess::CycleStats(0, late));
    const int strokes = gStrokeCount;
    EXPECT_EQ(v->txtSel[4]->text(), QString::number(strokes));
    const QString dist = v->txtSel[7]->text();
    EXPECT_GT(NumText::Val(dist), 20);

    // The plot marks the span between them on the lanes' bottom lines.
    {
        const QImage img = v->PicB->Image();
        const int y = int(v->mGeom.LaneBottom[1]);
        int green = 0, all = 0;
        for (int x = int(xOf(v, 0)) + 2; x < int(xOf(v, late)) - 2; ++x, ++all)
            green += img.pixelColor(x, y) == ToQColor(fData02view::kGreen);
        EXPECT_GT(green, all * 3 / 4);
    }

    // Proc Sel stores the strokes the boxes count, over those 10 s and that distance.
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[12]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    const SampleRec& d = gSess.Desc[1];
    EXPECT_GE(d.StrokeCount + d.BadStrokes, strokes);
    EXPECT_LE(d.StrokeCount + d.BadStrokes, strokes + 1);
    EXPECT_LE(d.TestTime, 10.0);
    EXPECT_EQ(NumText::Format(d.DistReal, QStringLiteral("0.0")), dist);
    EXPECT_EQ(v->mSelStart, late); // the marks stay as they were set
    EXPECT_EQ(v->mSelStop, 0);

    // Plot Proc reports those samples; Proc Strokes writes a line for each of their strokes.
    v->cmdPlotProc->click();
    fData03report* report = nullptr;
    for (QMdiSubWindow* s : main->mdiArea->subWindowList())
        if (auto* r = qobject_cast<fData03report*>(s->widget()))
            report = r;
    ASSERT_NE(report, nullptr);
    ASSERT_FALSE(report->mPrimGraphs.empty());
    EXPECT_EQ(report->mPrimGraphs[0]->xs.size(), std::size_t(late));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[10]->click();
    const QStringList rows =
        QString::fromUtf8(TestEnv::ReadFile(mProcess::gStrokeLogName)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_LE(rows.size(), 1 + strokes + 1);
    EXPECT_EQ(v->mSelStop, 0);

    // Dist builds the distance row over them.
    v->CmdArr[4]->click();
    EXPECT_EQ(v->mSelStop, 0);
    ASSERT_EQ(int(v->mDistCurve.size()), last + 1);
    EXPECT_GT(v->mDistCurve[std::size_t(late - 1)], 20);
    EXPECT_EQ(v->mDistCurve[std::size_t(late + 10)], 0);

    // Acc. to Vel. integrates over them.
    double vel = 0;
    for (int j = 1; j <= late; ++j)
        vel += (v->mData(5, j - 1) + v->mData(5, j)) / 2 * (v->mData(0, j) - v->mData(0, j - 1));
    const double after = v->mData(15, late + 1);
    v->cmdAccVel->click();
    EXPECT_NEAR(v->mData(15, late), vel, 1e-12);
    EXPECT_EQ(v->mData(15, late + 1), after);

    // Proc Start stores the first strokes of them, none past the later mark.
    Dialogs::SetScripted(true);
    Dialogs::SetUnexpectedHandler([](const Dialogs::Shown&, const QString&) {});
    Dialogs::Queue(Dialogs::Type(QStringLiteral("8")));
    v->CmdArr[14]->click();
    ASSERT_FALSE(Dialogs::History().empty());
    const QString said = Dialogs::History().back().text;
    EXPECT_TRUE(said.endsWith(QStringLiteral(" strokes processed."))) << said.toStdString();
    EXPECT_LE(NumText::Val(said), strokes + 1);
    ASSERT_GT(UBound(gSess.Desc), 1);
    EXPECT_EQ(gSess.Desc[2].Start, 0);
    EXPECT_LE(gSess.Desc.back().Finish * 60, 10.0 + 1e-9);

    // Delete cuts them out: the later mark's sample is now the first.
    const double at = v->mData(3, late);
    key(v->PicB, Qt::Key_Delete);
    EXPECT_EQ(v->mData.LastSample(), last - late);
    EXPECT_EQ(v->mData(3, 0), at);
}

TEST_F(DataViewWindow, AStartMarkAloneRunsToTheEndAndAStopOnTheFirstSampleIsAMark)
{
    fData02view* v = open(log, 61);
    gXScale = 1;
    v->SetUpPoly();
    const int32_t last = v->mData.LastSample(), from = last - 100;
    v->mViewStart = from - 10;
    clickSample(v, from);
    v->CmdArr[8]->click();
    ASSERT_EQ(v->mSelStart, from);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/export.txt");
    // Export, without asking, the samples from the start mark to the last.
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[1]->click();
    QStringList lines = QString::fromUtf8(TestEnv::ReadFile(out)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 101);
    EXPECT_TRUE(lines[1].startsWith(QString::number(from) + u'\t'));
    EXPECT_TRUE(lines[101].startsWith(QString::number(last) + u'\t'));
    // A cut needs its end marked, and says so.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    key(v->PicB, Qt::Key_Delete);
    EXPECT_EQ(Dialogs::Pending(), 0);
    EXPECT_EQ(v->mData.LastSample(), last);

    // Start and stop on the first sample: that sample alone.
    v->mViewStart = 0;
    clickSample(v, 0);
    v->CmdArr[8]->click();
    v->CmdArr[9]->click();
    ASSERT_EQ(v->mSelStart, 0);
    ASSERT_EQ(v->mSelStop, 0);
    EXPECT_EQ(v->txtSel[3]->text(), QStringLiteral("0.0"));
    EXPECT_EQ(v->txtSel[4]->text(), QStringLiteral("0"));
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[12]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Could not find any cycle!"));
    EXPECT_EQ(UBound(gSess.Desc), 0);
    EXPECT_EQ(v->mSelStop, 0);
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    v->CmdArr[1]->click();
    EXPECT_EQ(Dialogs::History().size(), 2u); // no question: the selection is set
    lines = QString::fromUtf8(TestEnv::ReadFile(out)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0\t")));
}

// ---------------------------------------------------------------------------
// Edits

TEST_F(DataViewWindow, DeleteFilterRateAndVelocityWorkOnTheViewsSamples)
{
    fData02view* v = open(log, 61);
    const int last = v->mData.LastSample();
    const double at250 = v->mData(1, 250);
    v->CmdArr[4]->click(); // a distance row over the whole sample
    const double dist250 = v->mDistCurve[250];
    v->mSelStart = 100;
    v->mSelStop = 250;
    v->PicB->setFocus();
    key(v->PicB, Qt::Key_Delete);
    EXPECT_EQ(v->mData.LastSample(), last - 150);
    EXPECT_EQ(v->mData(1, 100), at250);
    EXPECT_EQ(int(v->mDataPos.size()), last - 150 + 1);
    EXPECT_EQ(v->mSelStart, 0);
    EXPECT_FALSE(v->mSelStop);
    // The distance row stays under its samples.
    ASSERT_EQ(int(v->mDistCurve.size()), last - 150 + 1);
    EXPECT_EQ(v->mDistCurve[100], dist250);

    // Rate: a second number row, a rate at every stroke event after the first.
    v->CmdArr[5]->click();
    EXPECT_EQ(v->mExtraRows, 2);
    EXPECT_GE(v->mRateList.size(), 30u);
    EXPECT_NEAR(v->mRateList[3].Rate, 20, 0.6);

    // Velocity from the acceleration row over a selection; the plot is left as it is.
    v->mSelStart = 10;
    v->mSelStop = 40;
    const double before = v->mData(15, 10);
    v->cmdAccVel->click();
    EXPECT_EQ(v->mData(15, 10), before);
    double vel = 0;
    for (int j = 11; j <= 40; ++j)
        vel += (v->mData(5, j - 1) + v->mData(5, j)) / 2 * (v->mData(0, j) - v->mData(0, j - 1));
    EXPECT_NEAR(v->mData(15, 40), vel, 1e-12);

    // Filter: the time starts at the first positive time; values out of a channel's range are replaced.
    gSess.Calibr[3].Max = 300;
    v->txtFilter->setText(QStringLiteral("3"));
    v->CmdArr[6]->click();
    EXPECT_DOUBLE_EQ(gStdFilter, 3);
    double hMax = 0;
    for (int s = 1; s < v->mData.LastSample(); ++s)
        hMax = std::max(hMax, v->mData(3, s));
    EXPECT_LT(hMax, 600);

    // Dist without a "Vs" channel, Rate where no stroke is found, and Acc. to
    // Vel. and Delete without a stop mark or with both marks on one sample do
    // nothing, and say why. (They said nothing.)
    const SampleMatrix samples = v->mData;
    struct Case {
        const char* what;
        std::function<void()> press;
        QString said;
    } cases[] = {
        {"Dist",
         [&] {
             gSess.Calibr[15].ParamID = QStringLiteral("V");
             v->CmdArr[4]->click();
         },
         QStringLiteral("The channel table has no speed channel \"Vs\": no distance row was added.")},
        {"Rate",
         [&] {
             gKeyChan = -1;
             v->CmdArr[5]->click();
         },
         QStringLiteral("No stroke was found in the samples: no rate row was added.")},
        {"Acc. to Vel.",
         [&] {
             v->mSelStop.reset();
             v->cmdAccVel->click();
         },
         QStringLiteral("Acc. to Vel. integrates from the start mark to the stop mark, and no stop is marked: nothing "
                        "was changed.")},
        {"Delete",
         [&] {
             v->mSelStart = 10;
             v->mSelStop.reset();
             v->PicB->setFocus();
             key(v->PicB, Qt::Key_Delete);
         },
         QStringLiteral("Delete cuts out the samples from the start mark to the stop mark, and no stop is marked: "
                        "nothing was deleted.")},
        {"Acc. to Vel., both marks on one sample",
         [&] {
             v->mSelStart = 12;
             v->mSelStop = 12;
             v->cmdAccVel->click();
         },
         QStringLiteral("Acc. to Vel. integrates from the start mark to the stop mark, and both marks are on one "
                        "sample: nothing was changed.")},
        {"Delete, both marks on one sample",
         [&] {
             v->mSelStart = 12;
             v->mSelStop = 12;
             v->PicB->setFocus();
             key(v->PicB, Qt::Key_Delete);
         },
         QStringLiteral("Delete cuts out the samples from the start mark to the stop mark, and both marks are on one "
                        "sample: nothing was deleted.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        c.press();
        EXPECT_EQ(Dialogs::Pending(), 0);
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_EQ(Dialogs::History().back().text, c.said);
        EXPECT_EQ(v->mExtraRows, 2);
        EXPECT_EQ(v->mData.LastSample(), samples.LastSample());
        EXPECT_EQ(v->mData.Row(15), samples.Row(15));
    }
}

// ---------------------------------------------------------------------------
// Two views, progress, and the main window's commands

TEST_F(DataViewWindow, TwoViewsKeepTheirOwnSamplesRawLogAndStrokes)
{
    const QString log2 = folder + QStringLiteral("/Single_Scull_001.zqr");
    TestEnv::WriteFile(log2, ExampleRecording::RawLog(4).mid(39 * 51)); // a later, shorter piece
    fData02view* a = open(log, 62);
    fData02view* b = open(log2, 61);
    fData02view* c = open(log2, 62);
    EXPECT_EQ(gRawInFileName, log2);
    EXPECT_LT(c->mStrokeTab.size(), a->mStrokeTab.size());

    // a's strokes, read from a's log.
    a->DataNav_MouseUp(stripX(a, 3));
    a->CmdArr[8]->click();
    a->DataNav_MouseUp(stripX(a, 8));
    a->CmdArr[9]->click();
    a->cmdGetRawData->click();
    int32_t from = 0, to = 0;
    ASSERT_TRUE(DataViewEdit::StrokeByteRange(a->mStrokeTab, 3, 9, from, to));
    ASSERT_TRUE(mZQR::ReadRawRange(log, from, to));
    EXPECT_EQ(a->mData.Row(1), gData.Row(1));
    // b still shows its own samples.
    SampleMatrix bData = b->mData;
    from = to = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(log2, from, to));
    EXPECT_EQ(bData.Row(3), gData.Row(3));

    // a's Save Data of a plot selection copies from a's log.
    gXScale = 1;
    a->SetUpPoly();
    markSamples(a, 5, 20);
    const QString out = TestEnv::ScratchFolder() + QStringLiteral("/a.zqr");
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
    a->CmdArr[0]->click();
    const QByteArray source = TestEnv::ReadFile(log);
    EXPECT_TRUE(TestEnv::ReadFile(out) == source.mid(a->mDataPos[5] - 1, a->mDataPos[21] - a->mDataPos[5]));
    EXPECT_EQ(b->mData.Row(3), bData.Row(3));
}

namespace {

class ProgressMain : public MainFormLink {
public:
    void SetPanelText(int panel, const QString& text) override
    {
        if (panel == 3)
            shown.push_back({text, refreshes});
    }
    QString PanelText(int) const override { return QString(); }
    void RefreshStatusBar() override { ++refreshes; }
    std::vector<std::pair<QString, int>> shown;
    int refreshes = 0;
};

} // namespace

TEST_F(DataViewWindow, AReadShowsItsProgressAsItGoes)
{
    ProgressMain progress;
    MainFormLink* saved = gMainForm;
    gMainForm = &progress;
    int32_t first = 0, end = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(log, first, end));
    gMainForm = saved;
    // Every percent is painted as soon as it is written.
    ASSERT_GE(progress.shown.size(), 90u);
    EXPECT_EQ(progress.shown.front().first, QStringLiteral("1%"));
    EXPECT_EQ(progress.refreshes, int(progress.shown.size()));
    for (std::size_t i = 0; i < progress.shown.size(); ++i)
        EXPECT_EQ(progress.shown[i].second, int(i));
}

TEST_F(DataViewWindow, ViewCommandsOfTheMainWindowOpenTheView)
{
    for (const char* name : {"mnuViewZQR", "mnuViewScanZQR", "mnuViewRaw", "mnuViewPrim"})
        EXPECT_TRUE(main->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(main->cmdToolBar[7]->isEnabled());

    struct Case {
        const char* action;
        const char* title;
        const char* filter;
        const char* caption;
    } cases[] = {
        {"mnuViewZQR", "Quorvel Data Files", "All Files (*.zqr)", "Quorvel Data in "},
        {"mnuViewScanZQR", "Quorvel Data Files", "All Files (*.zqr)", "Quorvel Data in "},
        {"mnuViewRaw", "Raw Files to Load", "All Files (*.zqr)", "Raw Data in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
        main->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(Dialogs::History()[0].filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(Dialogs::History()[0].value, gSessionFolder);
        EXPECT_EQ(mBinIO::gLogFileName, log);
        EXPECT_EQ(views().back()->windowTitle(), QString::fromLatin1(c.caption) + log);
    }
    EXPECT_EQ(views().size(), 3);
    // The tool bar's "Analise" scans.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->cmdToolBar[7]->click();
    ASSERT_EQ(views().size(), 4);
    EXPECT_EQ(views().back()->mStrokeTab.size(), 40u);

    // Primary files, named by the filter "1*"; the raw log name is left alone.
    const QString prim = folder + QStringLiteral("/Single_Scull_001.1da");
    TestEnv::WriteFile(prim, primaryFile(10, 16, 0, 0));
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, prim));
    main->mnuViewPrim->trigger();
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Primary Files to Load"));
    EXPECT_EQ(Dialogs::History()[0].filter, QStringLiteral("All Files (*.1*)"));
    EXPECT_EQ(views().back()->windowTitle(), QStringLiteral("Primary Data in ") + prim);
    EXPECT_EQ(mBinIO::gLogFileName, log);

    // Cancelled: no view, and the raw log name is emptied.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->mnuViewRaw->trigger();
    EXPECT_EQ(views().size(), 5);
    EXPECT_TRUE(mBinIO::gLogFileName.isEmpty());
    // Each view fills the client area.
    EXPECT_EQ(views().back()->parentWidget()->size(), main->mdiArea->viewport()->size());
}

// A file of another kind is refused with a message, and no view opens: a
// targets file or a session file picked as a raw log would show an empty view,
// a raw log picked as a primary file a plot of noise. A raw log that is merely
// empty or cut short still opens, as one does.
TEST_F(DataViewWindow, ViewCommandsOpenNothingOnAFileOfAnotherKind)
{
    const QString targets = folder + QStringLiteral("/Targets.ini");
    const QString session = folder + QStringLiteral("/Single_Scull.txt");
    const QByteArray whole = TestEnv::ReadFile(log);
    const QString empty = folder + QStringLiteral("/Single_Scull_001.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    const QString cut = folder + QStringLiteral("/Single_Scull_002.zqr");
    TestEnv::WriteFile(cut, whole.left(whole.size() / 2 + 7));
    const QString prim = folder + QStringLiteral("/Single_Scull_001.1da");
    TestEnv::WriteFile(prim, primaryFile(10, 16, 0, 0));

    const QString notRaw = QStringLiteral("\" is not a raw log: it does not begin with a telemetry packet.\n\n"
                                          "It was not opened.");
    struct Case {
        const char* action;
        QString file;
        QString refusal; // empty: a view opens
    } cases[] = {
        {"mnuViewRaw", targets, u'"' + targets + notRaw},
        {"mnuViewZQR", targets, u'"' + targets + notRaw},
        {"mnuViewScanZQR", session, u'"' + session + notRaw},
        {"mnuViewPrim", log, u'"' + log + QStringLiteral("\" is not a primary data file: it is a raw log.\n\nIt was not opened.")},
        {"mnuViewPrim", targets, u'"' + targets + QStringLiteral("\" is not a primary data file: it is shorter than the "
                                                                 "800-byte header of one.\n\nIt was not opened.")},
        {"mnuViewRaw", empty, QString()},
        {"mnuViewScanZQR", empty, QString()},
        {"mnuViewZQR", cut, QString()},
        {"mnuViewScanZQR", cut, QString()},
        {"mnuViewPrim", prim, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.file.toStdString());
        Dialogs::SetScripted(true);
        const qsizetype before = views().size();
        Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, c.file));
        if (!c.refusal.isEmpty())
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        main->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(Dialogs::History().size(), 1u);
            EXPECT_EQ(views().size(), before + 1);
            continue;
        }
        ASSERT_EQ(Dialogs::History().size(), 2u);
        EXPECT_EQ(Dialogs::History()[1].text, c.refusal);
        EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Warning!"));
        EXPECT_EQ(views().size(), before);
        EXPECT_EQ(main->mdiArea->subWindowList().size(), before);
    }
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(DataViewWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    QDir().mkpath(dir);
    fData02view* v = open(log, 62);
    getStrokes(v, 11, 20);
    v->CmdArr[4]->click();
    v->CmdArr[5]->click();
    markSamples(v, 120, 260);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/dataview_scan.png")));

    v->parentWidget()->close();
    v = open(log, 61);
    gXScale = 4;
    v->SetUpPoly();
    v->DrawData();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/dataview_read.png")));

    // The main window at its first size: the controls left of the plot still fit.
    v->parentWidget()->close();
    main->resize(1024, 720);
    QApplication::processEvents();
    v = open(log, 62);
    v->DataNav_MouseUp(stripX(v, 30));
    v->CmdArr[8]->click();
    v->DataNav_MouseUp(stripX(v, 36));
    v->CmdArr[9]->click();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/dataview_small.png")));

    // The first five strokes marked on the strip, their samples loaded and marked backwards on the plot.
    getStrokes(v, 1, 5);
    v->CmdArr[4]->click();
    markSamples(v, 300, 60);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/dataview_first_strokes.png")));
}


// Get Data describes in its boxes the strokes the "Sample" frame counts, and
// Proc Sel processes those: the example at 25 and at 100 Hz, the strip's
// strokes 1 to 11 marked from the stretch before the first stroke or from
// the first stroke. The frame read "Strokes=11, Rate=24.7" and a duration from
// the log's start, the boxes "Strokes 9, Rate 23.9" (100 Hz): the samples read
// began and ended on a catch, which the stroke detection cannot see there.
TEST(DataViewGetData, TheBoxesCountTheStrokesTheSampleFrameCounts)
{
    for (const int hz : {25, 100}) {
        const ExampleRecording::Unit unit{hz};
        const QString name = ExampleRecording::SessionName(unit);
        const QString folder = TestEnv::ScratchFolder() + u'/' + name;
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        // The link set to the unit's rate, as its user would have it. The scan
        // times the strip by the log's own clock, never by this setting
        // (DataViewStrip.TimedByTheLogsOwnClockWhateverRateIsSet).
        Settings::SaveInt(QStringLiteral("Options"), QStringLiteral("gDataFreq"), hz);
        auto main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        main->OpenDataView(folder + u'/' + name + QStringLiteral("_000.zqr"), 62, QString());
        QApplication::processEvents();
        auto* v = qobject_cast<fData02view*>(main->mdiArea->activeSubWindow()->widget());
        ASSERT_NE(v, nullptr);
        const auto& t = v->mStrokeTab;
        ASSERT_GT(t.size(), 14u);
        for (const int startCell : {0, 1}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, start on cell " + std::to_string(startCell));
            v->DataNav_MouseUp((startCell + 0.5) * v->mStrokeXStep);
            v->CmdArr[8]->click();
            v->DataNav_MouseUp((11 + 0.5) * v->mStrokeXStep);
            v->CmdArr[9]->click();
            ASSERT_EQ(v->mSelStroke2, 12);
            // Strokes 1 to 11, from entry 1 to entry 12: the stretch before entry 1 is no stroke.
            EXPECT_EQ(v->lbStrokes->text(), QStringLiteral("Strokes=11"));
            EXPECT_EQ(v->lbDurationT->text(), DataViewEdit::DurationText(t[12].Time - t[1].Time));
            const double frameRate = NumText::Val(v->lbRate->text().mid(5));

            v->cmdGetRawData->click();
            EXPECT_DOUBLE_EQ(v->mSelStartT, t[1].Time);
            EXPECT_DOUBLE_EQ(v->mSelFinishT, t[12].Time);
            EXPECT_EQ(v->txtSel[4]->text(), QStringLiteral("11"));
            EXPECT_NEAR(NumText::Val(v->txtSel[5]->text()), frameRate, 0.15);
            // The marks take in the first and the last catch and little more.
            EXPECT_NEAR(NumText::Val(v->txtSel[3]->text()), t[12].Time - t[1].Time, 10.0 / hz);
            if (const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS"); !dir.isEmpty() && startCell == 0) {
                QDir().mkpath(dir);
                EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/dataview_getdata_%1Hz.png").arg(hz)));
            }

            // Proc Sel processes the same eleven strokes.
            Dialogs::Queue(Dialogs::Type(QString()));
            const std::size_t samples = gSess.Desc.size();
            v->CmdArr[12]->click();
            ASSERT_EQ(gSess.Desc.size(), samples + 1);
            EXPECT_EQ(gSess.Desc.back().StrokeCount + gSess.Desc.back().BadStrokes, 11);
        }
    }
}

namespace {

// What the four count of the strokes marked on the strip from entry `first`
// to the entry after cell `stopCell`: the "Sample" frame, the boxes after Get
// Data, Proc Sel (kept and bad strokes) and the lines Proc Strokes writes, with
// the strokes its message says have no line (a stroke without a finish).
struct Counts {
    int frame = -1, boxes = -1, procSel = -1, procStrokes = -1;
    std::vector<int> lineNumbers; // "Str N" of each line
    QStringList lines;
    bool toldMissing = false;
    int missing = 0; // strokes counted less lines written, as the message says
};

// A main window showing a data view that has scanned the log for strokes.
fData02view* openScanned(std::unique_ptr<frmMain>& main, const QString& log)
{
    main = std::make_unique<frmMain>();
    main->resize(1200, 800);
    main->show();
    main->OpenDataView(log, 62, QString());
    QApplication::processEvents();
    return qobject_cast<fData02view*>(main->mdiArea->activeSubWindow()->widget());
}

Counts countStrokes(fData02view* v, int first, int stopCell)
{
    Counts c;
    v->DataNav_MouseUp((first + 0.5) * v->mStrokeXStep);
    v->CmdArr[8]->click();
    v->DataNav_MouseUp((stopCell + 0.5) * v->mStrokeXStep);
    v->CmdArr[9]->click();
    c.frame = int(NumText::Val(v->lbStrokes->text().mid(8)));
    v->cmdGetRawData->click();
    c.boxes = int(NumText::Val(v->txtSel[4]->text()));
    Dialogs::Queue(Dialogs::Type(QString()));
    const std::size_t samples = gSess.Desc.size();
    v->CmdArr[12]->click();
    if (gSess.Desc.size() == samples + 1)
        c.procSel = gSess.Desc.back().StrokeCount + gSess.Desc.back().BadStrokes;
    // Its closing message, and one more when a stroke has no line.
    const std::size_t shown = Dialogs::History().size();
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->CmdArr[10]->click();
    const QRegularExpression told(QStringLiteral("^(\\d+) strokes counted, (\\d+) lines written into the file .*: a "
                                                 "stroke whose finish the samples do not show has no line\\.$"));
    for (std::size_t i = shown; i < Dialogs::History().size(); ++i) {
        const QRegularExpressionMatch m = told.match(Dialogs::History()[i].text);
        if (m.hasMatch()) {
            c.toldMissing = true;
            c.missing = m.captured(1).toInt() - m.captured(2).toInt();
        }
    }
    // Without that message its answer is left over.
    if (Dialogs::Pending() > 0)
        Dialogs::SetScripted(true);
    c.lines = QString::fromUtf8(TestEnv::ReadFile(mProcess::gStrokeLogName)).split(QStringLiteral("\r\n"),
                                                                                    Qt::SkipEmptyParts);
    c.procStrokes = int(c.lines.size()) - 1;
    for (int i = 1; i < c.lines.size(); ++i)
        c.lineNumbers.push_back(c.lines[i].section(u'\t', 0, 0).toInt());
    return c;
}

} // namespace

// The frame, the boxes, Proc Sel and Proc Strokes count the same strokes in
// every key mode, at 25 and at 100 Hz, from the strip's first entry (the
// stretch before the first stroke), its first stroke or later ones: Proc
// Strokes has a line, numbered in turn, for each stroke with a finish and says
// how many have none. (Key mode 1 at
// -40 degrees, the 25 Hz example's strokes from the first entry: "Strokes=26"
// in the frame, 26 in the boxes and Proc Sel, 25 lines from Proc Strokes: the
// first stroke's drive begins at the log's first sample, a catch no scan can
// see, and it had no line.)
TEST(DataViewGetData, EveryKeyModeCountsTheSameStrokesFromAnyFirstEntry)
{
    for (const int hz : {25, 100}) {
        const ExampleRecording::Unit unit{hz};
        const QString name = ExampleRecording::SessionName(unit);
        for (const int16_t keyMode : {0, 1, 2, 3}) {
            const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/key_mode_%1_").arg(keyMode) + name;
            ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
            mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
            mMain::LoadCurrentFile();
            ASSERT_EQ(gSess.Main.Threshold, -40);
            gSess.Main.KeyMode = keyMode;
            gKeyMode = keyMode;
            std::unique_ptr<frmMain> main;
            fData02view* v = openScanned(main, folder + u'/' + name + QStringLiteral("_000.zqr"));
            ASSERT_NE(v, nullptr);
            ASSERT_GT(v->mStrokeTab.size(), 14u);
            const int stopCell = hz == 25 ? 26 : 11;
            for (const int first : {0, 1, 2, 5}) {
                SCOPED_TRACE(std::to_string(hz) + " Hz, key mode " + std::to_string(keyMode) + ", from entry " +
                             std::to_string(first));
                const Counts c = countStrokes(v, first, stopCell);
                EXPECT_EQ(c.frame, stopCell - std::max(first, 1) + 1);
                EXPECT_EQ(c.boxes, c.frame);
                EXPECT_EQ(c.procSel, c.frame);
                // A stroke whose finish the samples do not show has no line,
                // and Proc Strokes says how many have none.
                EXPECT_EQ(c.procStrokes + c.missing, c.boxes);
                EXPECT_EQ(c.toldMissing, c.procStrokes < c.boxes);
                std::vector<int> numbers(std::size_t(std::max(c.procStrokes, 0)));
                std::iota(numbers.begin(), numbers.end(), 1);
                EXPECT_EQ(c.lineNumbers, numbers);
            }
        }
    }
}

// A recording seldom begins at a catch. The 25 Hz example's log from packet
// 70 begins five samples before a catch, at the end of the recovery (key mode
// 1 crosses -40 eight samples later); from packet 77 it begins on the drive,
// six samples before key mode 1's crossing. Marked from the strip's first
// entry, the four count the same strokes, and a drive the log shows from its
// catch has a full line. (Get Data read half the stretch before the first
// stroke: too little to see its catch, so the boxes and Proc Sel counted one
// stroke fewer than the frame in key mode 2 from packet 70 and in key mode 1
// from packet 77, and in key mode 1 from packet 70 the first line had no drive.)
TEST(DataViewGetData, ARecordingBegunShortlyBeforeAStrokeCountsItFromTheFirstEntry)
{
    struct Case {
        int packet;
        int16_t keyMode;
    };
    for (const Case c : {Case{70, 0}, Case{70, 1}, Case{70, 2}, Case{70, 3}, Case{77, 1}}) {
        SCOPED_TRACE("from packet " + std::to_string(c.packet) + ", key mode " + std::to_string(c.keyMode));
        const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/begun_%1_%2").arg(c.packet).arg(c.keyMode);
        ASSERT_TRUE(ExampleRecording::Write(folder));
        mGlobData::SetCurrentFile(folder + QStringLiteral("/Single_Scull.txt"));
        mMain::LoadCurrentFile();
        const QString log = folder + QStringLiteral("/Single_Scull_000.zqr");
        int32_t from = 0, to = 0;
        ASSERT_TRUE(mZQR::ReadRawRange(log, from, to));
        TestEnv::WriteFile(log, TestEnv::ReadFile(log).mid(gDataPos[std::size_t(c.packet)] - 1));
        gSess.Main.KeyMode = c.keyMode;
        gKeyMode = c.keyMode;
        std::unique_ptr<frmMain> main;
        fData02view* v = openScanned(main, log);
        ASSERT_NE(v, nullptr);
        const Counts n = countStrokes(v, 0, 10);
        EXPECT_EQ(n.frame, 10);
        EXPECT_EQ(n.boxes, n.frame);
        EXPECT_EQ(n.procSel, n.frame);
        EXPECT_EQ(n.procStrokes, n.frame);
        if (c.packet == 70 && n.lines.size() > 1)
            EXPECT_FALSE(n.lines[1].section(u'\t', 2, 2).isEmpty()) << n.lines[1].toStdString();
    }
}

namespace {

// The view a main window opened last on a file, by load mode.
fData02view* openIn(frmMain& main, const QString& path, int16_t mode)
{
    main.OpenDataView(path, mode, QString());
    QApplication::processEvents();
    return qobject_cast<fData02view*>(main.mdiArea->activeSubWindow()->widget());
}

// Where the strip's picture shows entry k's speed dot (blue over white, within
// two pixels of its speed's height) in the columns of the entry's place, the
// place a click on the strip chooses it by: the middle column of the dot, or
// none when the place holds no such dot or lies outside the picture.
std::optional<int> speedDotColumn(const fData02view& v, int k)
{
    const QImage& img = v.DataNav->Image();
    const double step = v.mStrokeXStep;
    const double y = img.height() - double(v.mStrokeTab[std::size_t(k)].Speed) * img.height() / 8;
    std::vector<int> columns;
    for (int x = int(std::ceil(k * step)); x < (k + 1) * step && x < img.width(); ++x) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint at(x, int(std::lround(y)) + dy);
            if (!img.rect().contains(at))
                continue;
            const QColor c = img.pixelColor(at);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) {
                columns.push_back(x);
                break;
            }
        }
    }
    if (columns.empty())
        return std::nullopt;
    return columns[columns.size() / 2];
}

// A mouse button released on the strip at (x, y), as a user clicks.
void releaseOnStrip(fData02view* v, int x, int y)
{
    const QPointF at(x + 0.5, y + 0.5);
    QMouseEvent release(QEvent::MouseButtonRelease, at, v->DataNav->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v->DataNav, &release);
}

// The "Strokes" box of a view that holds samples, marked on the plot from the
// first sample to the last.
QString strokesOfAllSamples(fData02view* v)
{
    gXScale = 1;
    v->SetUpPoly();
    const auto mark = [v](int32_t s, int command) {
        v->mViewStart = std::max(s - 10, 0);
        v->PicB_MouseUp(v->mGeom.LeftMargin + (s - v->mViewStart + 0.5) * v->mGeom.XStep);
        v->CmdArr[std::size_t(command)]->click();
    };
    mark(0, 8);
    mark(v->mData.LastSample(), 9);
    return v->txtSel[4]->text();
}

} // namespace

// Save Data of the strip's strokes 3 to 12 ("Strokes=10" in the frame) writes
// a log that reads back as those strokes, at 25 and at 100 Hz: scanned, its
// strip shows ten strokes with their rates; read whole and marked from end to
// end, its boxes count ten. (The log saved ran from the packet at which the
// first stroke starts to the one before the last stroke ends, so no scan of it
// saw either: its strip showed 8 strokes with a rate, and its boxes counted 8.)
// Each of the ten is drawn inside the strip, in the place a click chooses it
// by. (The strip drew its last entry on its right edge, out of sight: a coach
// counted 9 at 100 Hz and 8 of 9 at 25.)
TEST(DataViewSaveData, AStripSelectionReadsBackAsTheStrokesSaved)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const ExampleRecording::Unit unit{hz};
        const QString name = ExampleRecording::SessionName(unit);
        const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/save_") + name;
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        std::unique_ptr<frmMain> main;
        fData02view* v = openScanned(main, folder + u'/' + name + QStringLiteral("_000.zqr"));
        ASSERT_NE(v, nullptr);
        const std::vector<StrokeRec> t = v->mStrokeTab;
        ASSERT_GT(t.size(), 14u);
        v->DataNav_MouseUp(3.5 * v->mStrokeXStep);
        v->CmdArr[8]->click();
        // The stop mark takes the entry after the one clicked, but for the
        // last three (the 100 Hz example's strip has 14 strokes) the one clicked.
        v->DataNav_MouseUp((hz == 25 ? 12.5 : 13.5) * v->mStrokeXStep);
        v->CmdArr[9]->click();
        ASSERT_EQ(v->mSelStroke2, 13);
        ASSERT_EQ(v->lbStrokes->text(), QStringLiteral("Strokes=10"));
        const QString out = folder + QStringLiteral("/strokes_3_to_12.zqr");
        Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
        v->CmdArr[0]->click();
        ASSERT_TRUE(QFile::exists(out));

        // Its strip: a stroke with a rate for each stroke saved, rowed at the rate it was.
        fData02view* scanned = openIn(*main, out, 62);
        std::vector<float> rates;
        for (const StrokeRec& r : scanned->mStrokeTab)
            if (r.Rate > 0)
                rates.push_back(r.Rate);
        ASSERT_EQ(rates.size(), 10u);
        for (std::size_t k = 0; k < rates.size(); ++k)
            EXPECT_NEAR(rates[k], t[k + 4].Rate, 1e-3) << "stroke " << k + 3;
        if (const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS"); !dir.isEmpty())
            scanned->parentWidget()->grab().save(dir + QStringLiteral("/strip_saved_") + name + QStringLiteral(".png"));
        // Each drawn in its place, the last as the others; a click on a dot says its stroke's time.
        const auto& saved = scanned->mStrokeTab;
        const int last = int(saved.size()) - 1;
        ASSERT_GT(saved[std::size_t(last)].Rate, 0);
        std::optional<int> column;
        for (int k = 0; k <= last; ++k) {
            if (saved[std::size_t(k)].Rate > 0) {
                column = speedDotColumn(*scanned, k);
                EXPECT_TRUE(column) << "entry " << k << " of " << last << " is not drawn in its place";
            }
        }
        ASSERT_TRUE(column);
        releaseOnStrip(scanned, *column, scanned->DataNav->height() / 2);
        EXPECT_EQ(scanned->lbCurTime->text(),
                  QStringLiteral("Time = ") +
                      NumText::Format((saved[std::size_t(last)].Time - saved[1].Time) / 60, QStringLiteral("0.0")) +
                      QStringLiteral(" min"));

        // Its samples: ten strokes in the boxes.
        fData02view* read = openIn(*main, out, 61);
        EXPECT_EQ(strokesOfAllSamples(read), QStringLiteral("10"));
    }
}

// A log's strip is timed by the log's own clock, whatever sampling rate is set
// for the unit attached now: the 25 and the 100 Hz examples, each opened with
// 25 and with 100 Hz set, show the same stroke times (the times of their
// packets in the log), strip labels, "Time =", duration, count and rate, write
// the same stroke table, and Get Data loads and stores the same times. (The
// 100 Hz example opened with 25 Hz set took each packet for 0.04 s: "Time =",
// "Duration=", the stroke table and the times Get Data stored four times too
// long; the 25 Hz one with 100 Hz set a quarter.)
TEST(DataViewStrip, TimedByTheLogsOwnClockWhateverRateIsSet)
{
    for (const int hz : {25, 100}) {
        const ExampleRecording::Unit unit{hz};
        const QString name = ExampleRecording::SessionName(unit);
        const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/own_clock_") + name;
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        const QString log = folder + u'/' + name + QStringLiteral("_000.zqr");
        // The log's own times: each packet's, by where it begins.
        int32_t first = 0, end = 0;
        ASSERT_TRUE(mZQR::ReadRawRange(log, first, end));
        const std::vector<int32_t> starts = gDataPos;
        const std::vector<double> times = gData.Row(0);
        const auto timeAt = [&](int32_t pos) {
            const auto at = std::lower_bound(starts.begin(), starts.end(), pos);
            return at == starts.end() ? -1.0 : times[std::size_t(at - starts.begin())];
        };

        struct Seen {
            std::vector<double> time, rate;
            std::vector<std::string> texts;
            double selStart = 0, selFinish = 0;
            QImage strip;
        };
        std::vector<Seen> seen;
        for (const int set : {25, 100}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz log, " + std::to_string(set) + " Hz set");
            Settings::SaveInt(QStringLiteral("Options"), QStringLiteral("gDataFreq"), set);
            SettingsKeys::LoadProgramSettings();
            auto main = std::make_unique<frmMain>();
            main->resize(1200, 800);
            main->show();
            main->OpenDataView(log, 62, QString());
            QApplication::processEvents();
            auto* v = qobject_cast<fData02view*>(main->mdiArea->activeSubWindow()->widget());
            ASSERT_NE(v, nullptr);
            const auto& t = v->mStrokeTab;
            ASSERT_GT(t.size(), 14u);
            Seen s;
            for (std::size_t k = 1; k < t.size(); ++k) {
                EXPECT_NEAR(t[k].Time - t[1].Time, timeAt(t[k].Pos) - timeAt(t[1].Pos), 1e-9) << k;
                s.time.push_back(t[k].Time);
                s.rate.push_back(t[k].Rate);
            }
            // The strokes 1 to 11 marked on the strip, the 12th clicked.
            v->DataNav_MouseUp(1.5 * v->mStrokeXStep);
            v->CmdArr[8]->click();
            v->DataNav_MouseUp(11.5 * v->mStrokeXStep);
            v->CmdArr[9]->click();
            s.texts = {v->lbDurationT->text().toStdString(), v->lbStrokes->text().toStdString(),
                       v->lbRate->text().toStdString()};
            EXPECT_EQ(v->lbDurationT->text(), DataViewEdit::DurationText(t[12].Time - t[1].Time));
            v->DataNav_MouseUp(12.5 * v->mStrokeXStep);
            s.texts.push_back(v->lbCurTime->text().toStdString());
            EXPECT_EQ(v->lbCurTime->text(), QStringLiteral("Time = ") +
                                                NumText::Format((t[12].Time - t[1].Time) / 60, QStringLiteral("0.0")) +
                                                QStringLiteral(" min"));
            // The strip as drawn, its minute labels among it.
            v->DrawStrokeData();
            s.strip = v->DataNav->Image().copy();
            v->cmdGetRawData->click();
            s.selStart = v->mSelStartT;
            s.selFinish = v->mSelFinishT;
            for (int i : {3, 4, 5})
                s.texts.push_back(v->txtSel[std::size_t(i)]->text().toStdString());
            // The loaded samples span the strokes' time in the log.
            EXPECT_NEAR(NumText::Val(v->txtSel[3]->text()), t[12].Time - t[1].Time, 10.0 / hz);
            s.texts.push_back(TestEnv::ReadFile(folder + u'/' + name + QStringLiteral(".str")).toStdString());
            seen.push_back(std::move(s));
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].time, seen[1].time);
        EXPECT_EQ(seen[0].rate, seen[1].rate);
        EXPECT_EQ(seen[0].texts, seen[1].texts);
        EXPECT_EQ(seen[0].selStart, seen[1].selStart);
        EXPECT_EQ(seen[0].selFinish, seen[1].selFinish);
        EXPECT_TRUE(seen[0].strip == seen[1].strip);
    }
}
