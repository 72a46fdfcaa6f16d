/*
 * Plays recorded data in step with the program's play clock. One cData04play panel per play-view
 * row draws into picData, and the strip below holds step, play and correction controls, a slider
 * and boxes for the current time and cycle fraction. InitData must run first and picks one of
 * three kinds: primary data read from a sample file and moved row by row, or typical and complex
 * stroke data moved as a fraction of one stroke. The buttons, timer and correction all end in
 * GoCurTime, which passes the new place to every panel through forEachPanel; showPosition then
 * writes it into the boxes and slider.
 */
#include "playback/fData04play.h"

#include "acquisition/mBinIOSample.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/PanelPlace.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// The slider moves in tenths of the stretch or stroke.
constexpr int kSliderMax = 10;
// Each tick adds gTimeStep to the clock. With the 0.04 s a film's opening sets, the data play at
// the clock's own speed.
constexpr int kTimerMs = 40;

QString fmt(double v, const char* pattern) { return NumText::Format(v, QString::fromLatin1(pattern)); }

} // namespace

fData04play::fData04play(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fData04play"));
    setWindowTitle(QStringLiteral("Data View"));
    Tag = QStringLiteral("D");

    picData = new PictureBox(this);
    picData->setObjectName(QStringLiteral("picData"));

    picControl = new QWidget(this);
    picControl->setObjectName(QStringLiteral("picControl"));
    Slider1 = new QSlider(Qt::Horizontal, picControl);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(0, kSliderMax);
    Slider1->setTickPosition(QSlider::TicksBelow);
    // showPosition sets the slider from code while mSettingSlider is true, so only a user's change
    // reaches Slider1_Scroll. Without the guard, each redraw would feed back into another redraw.
    connect(Slider1, &QSlider::valueChanged, this, [this] {
        if (!mSettingSlider)
            Slider1_Scroll();
    });

    // The controls in two groups, side by side, or the second under the
    // first where the window is too narrow for one row (beside a film).
    mPlayGroup = new QWidget(picControl);
    mTimeGroup = new QWidget(picControl);

    const char* playCaptions[3] = {"<<=", "Play/ Pause", "=>>"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(playCaptions[i]), mPlayGroup);
        b->setObjectName(QStringLiteral("cmdPlay_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdPlay_Click(i); });
        cmdPlay[std::size_t(i)] = b;
    }

    Label1 = new QLabel(QStringLiteral("Correction"), mPlayGroup);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtCorr = new NumBox(QStringLiteral("0.0"), mPlayGroup);
    txtCorr->setObjectName(QStringLiteral("txtCorr"));
    txtCorr->setFixedWidth(txtCorr->fontMetrics().horizontalAdvance(QStringLiteral("-00.000")) + 12);
    connect(txtCorr, &QLineEdit::textChanged, this, &fData04play::txtCorr_Change);
    const Qt::ArrowType arrows[2] = {Qt::DownArrow, Qt::UpArrow};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(mPlayGroup);
        b->setObjectName(QStringLiteral("cmdCorr_%1").arg(i));
        b->setArrowType(arrows[i]);
        connect(b, &QToolButton::clicked, this, [this, i] { cmdCorr_Click(i); });
        cmdCorr[std::size_t(i)] = b;
    }

    const char* cycleCaptions[2] = {"Cur.Time (s):", "Cycle (%):"};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromLatin1(cycleCaptions[i]), mTimeGroup);
        l->setObjectName(QStringLiteral("lblCycle_%1").arg(i));
        l->setToolTip(QStringLiteral("Elapsed Time (Seconds)"));
        lblCycle[std::size_t(i)] = l;
        auto* t = new NumBox(mTimeGroup);
        t->setObjectName(QStringLiteral("txtCycle_%1").arg(i));
        t->setReadOnly(true);
        t->setToolTip(QStringLiteral("Elapsed Time (Seconds)"));
        t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 12);
        txtCycle[std::size_t(i)] = t;
    }
    chShowVals = new QCheckBox(QStringLiteral("Show Values"), mTimeGroup);
    chShowVals->setObjectName(QStringLiteral("chShowVals"));

    auto* play = new QHBoxLayout(mPlayGroup);
    play->setContentsMargins(0, 0, 0, 0);
    play->setSpacing(6);
    for (QPushButton* b : cmdPlay)
        play->addWidget(b);
    play->addSpacing(12);
    play->addWidget(Label1);
    play->addWidget(txtCorr);
    play->addWidget(cmdCorr[0]);
    play->addWidget(cmdCorr[1]);
    auto* time = new QHBoxLayout(mTimeGroup);
    time->setContentsMargins(0, 0, 0, 0);
    time->setSpacing(6);
    for (int i = 0; i < 2; ++i) {
        time->addWidget(lblCycle[std::size_t(i)]);
        time->addWidget(txtCycle[std::size_t(i)]);
    }
    time->addSpacing(12);
    time->addWidget(chShowVals);
    mRows = new QGridLayout;
    mRows->setContentsMargins(0, 0, 0, 0);
    mRows->setHorizontalSpacing(24);
    mRows->setVerticalSpacing(2);
    mRows->setColumnStretch(2, 1);
    auto* strip = new QVBoxLayout(picControl);
    strip->setContentsMargins(4, 2, 4, 4);
    strip->setSpacing(2);
    strip->addWidget(Slider1);
    strip->addLayout(mRows);
    // What one row and two rows take.
    arrangeRows(false);
    const QSize twoRows = picControl->sizeHint();
    arrangeRows(true);
    mOneRowWidth = picControl->sizeHint().width();
    mOneRowHeight = picControl->sizeHint().height();
    mTwoRowHeight = twoRows.height();
    picControl->setFixedHeight(mOneRowHeight);
    setMinimumWidth(twoRows.width());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, &fData04play::Timer1_Timer);

    Form_Load();
    // Laid out at once: the player is set up before it is first shown.
    resize(sizeHint());
    Form_Resize();
}

fData04play::~fData04play() = default;

// Wide enough for the controls in one row, and never under 900 px.
QSize fData04play::sizeHint() const { return {std::max(900, mOneRowWidth), 560}; }

void fData04play::arrangeRows(bool oneRow)
{
    // Nothing to do when both groups are placed and the time group already sits where asked:
    // beside the play group at (0, 1) for one row, or under it otherwise. The first call finds the
    // grid empty and places them.
    if (mRows->count() == 2 && (mRows->itemAtPosition(0, 1) != nullptr) == oneRow)
        return;
    mRows->removeWidget(mPlayGroup);
    mRows->removeWidget(mTimeGroup);
    mRows->addWidget(mPlayGroup, 0, 0, Qt::AlignLeft);
    if (oneRow)
        mRows->addWidget(mTimeGroup, 0, 1, Qt::AlignLeft);
    else
        mRows->addWidget(mTimeGroup, 1, 0, Qt::AlignLeft);
    // The strip measures itself anew.
    picControl->layout()->invalidate();
}

void fData04play::Form_Load()
{
    picData->SetScaleMode(PictureBox::Pixels);
    picData->BackColor = uint32_t(gRGBArr[0]);
    picData->DrawWidth = gDrawWidth;
    picData->Cls();
}

// ---------------------------------------------------------------------------
// Setting up

bool fData04play::InitData(int16_t DType, const QString& FN, double VidTime, int32_t Strokes, int32_t Frames)
{
    try {
        // The typical stroke without a video plays as typical data.
        mDType = DType == kNormalised ? kTypical : DType;
        QString caption;
        if (mDType == kPrimary) {
            mPlayFN = FN;
            if (!mBinIO::ReadSampleFile(FN))
                throw std::runtime_error("primary data file not read");
            // The samples just read are the reader's, in gData: no window holds them.
            if (SampleMatrix* loaded = gData.Loaded())
                mBinIO::RebaseTime(*loaded);
            // Only a watch on the data read here, kept so closeEvent can tell whether gData still
            // holds them.
            mPrimary = gData.Watch();
            mLastRow = gData.LastSample();
            if (mLastRow < 0)
                throw std::runtime_error("no samples");
            mEndTime = gData(0, mLastRow);
            // Half the window's span at the file's own sample period, from its time row.
            mHalfWin = mGlobFunc::SafeDiv(mEndTime - gData(0, 0), mLastRow) * cData04play::kHalfWindow;
            caption = QStringLiteral("Primary Data in ") + FN;
        } else if (mDType == kTypical || mDType == kComplex) {
            mSampleN = gSelSample;
            if (mSampleN < 1)
                throw std::out_of_range("no sample chosen");
            // at() throws for a row past the session's list, which ends in the catch below like
            // the other bad parameters.
            const SampleRec& d = gSess.Desc.at(std::size_t(mSampleN));
            mRate = d.Rate;
            // An empty player would not say why: it says so itself.
            if (mDType == kTypical && !HasCurvesToPlay(mSampleN)) {
                unload();
                return false;
            }
            if (mDType == kTypical) {
                if (Strokes == 0)
                    throw std::domain_error("no strokes");
                mVidDuration = VidTime;
                mVidStrokeN = Strokes;
                // A 12 s video of 10 strokes gives 1.2 s per stroke, the period MoveNorm wraps the
                // play time in.
                mVidStrokeTime = mVidDuration / mVidStrokeN;
                mFramesInStroke = mVidStrokeTime / 25;
                mSampleID = d.SampleID;
                caption = QStringLiteral("Typical Data at Stroke Rate ");
            } else {
                mSampleID = gSelSampleID;
                mFramesInStroke = Frames;
                // The given frames at the clock's step make one stroke: 30 frames at 0.04 s make
                // 1.2 s.
                mVidDuration = Frames * gTimeStep;
                mVidStrokeN = 1;
                mVidStrokeTime = mVidDuration;
                caption = QStringLiteral("Complex Data at Stroke Rate ");
            }
            caption += fmt(mRate, "0.0");
        }

        if (gSess.View4.empty())
            throw std::out_of_range("no play view rows");
        mViews.clear();
        // Rebuilt each time: one panel for each row of gSess.View4, drawing into picData with its
        // row index and this data's kind, sample and frames per stroke.
        for (std::size_t k = 0; k < gSess.View4.size(); ++k) {
            auto v = std::make_unique<cData04play>();
            v->Parent = picData;
            v->InitViewID(mDType, int32_t(k), mSampleID, mFramesInStroke);
            mViews.push_back(std::move(v));
        }
        SetDrawScale();
        DrawData();
        setWindowTitle(caption);
        return true;
    } catch (const std::exception&) {
        Dialogs::MsgBox(QStringLiteral("Wrong Play View parameter"), Dialogs::Buttons::OK, QStringLiteral("Error"));
        unload();
        return false;
    }
}

bool fData04play::HasCurvesToPlay(int32_t sampleRow)
{
    // A row outside the session's list returns false with no message; only a real sample without a
    // matching data column warns.
    if (sampleRow < 1 || sampleRow >= int32_t(gSess.Desc.size()))
        return false;
    const QString& id = gSess.Desc[std::size_t(sampleRow)].SampleID;
    for (std::size_t c = 1; c < gSess.DataCols.size(); ++c)
        if (gSess.DataCols[c].SampleID == id)
            return true;
    Dialogs::MsgBox(QStringLiteral("The sample ") + id
                        + QStringLiteral(" has no typical-stroke curves in the session: nothing was played."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

void fData04play::unload()
{
    mViews.clear();
    Tag.clear();
    Timer1->stop();
    // Inside an MDI area the whole subwindow is closed, not just this widget, so no empty frame is
    // left. deleteLater frees the widget once control returns to the event loop.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
    deleteLater();
}

// ---------------------------------------------------------------------------
// Drawing and moving

void fData04play::forEachPanel(const std::function<void(cData04play&)>& f)
{
    for (auto& v : mViews) {
        if (!v)
            continue;
        try {
            f(*v);
        } catch (const std::exception&) {
            // One panel that cannot follow does not hold up the others.
        }
    }
}

void fData04play::SetDrawScale()
{
    forEachPanel([](cData04play& v) { v.SetScales(); });
}

void fData04play::DrawData()
{
    // Packets of a live link, a resize or the slider redraw typical data where
    // the play clock put it: at the stroke's start, a stroke played while the
    // unit sends would snap back 25 times a second and never be seen to move.
    const double frac = mCycleFrac;
    // The panels draw at the fraction from the last move. For primary data, the time and fraction
    // are then retaken from the play row, and the box shows that time less mHalfWin.
    forEachPanel([frac](cData04play& v) { v.DrawData(true, frac); });
    if (mDType == kPrimary && gData.IsCreated() && gData.LastSample() >= 0) {
        // gPlayRow is held to the rows gData has now.
        const int row = std::clamp(mProcFuncs::gPlayRow, 0, gData.LastSample());
        mCycleTime = gData(0, row);
        mCycleFrac = mGlobFunc::SafeDiv(mCycleTime, mEndTime);
    }
    showPosition(mCycleTime - mHalfWin);
}

void fData04play::showPosition(double time)
{
    txtCycle[0]->setText(fmt(time, "0.00"));
    txtCycle[1]->setText(fmt(mCycleFrac, "0%"));
    mSettingSlider = true;
    // With kSliderMax 10, a fraction of 0.37 gives 3.7, which ToInt32 turns into a whole tick.
    Slider1->setValue(NumText::ToInt32(Slider1->maximum() * mCycleFrac));
    mSettingSlider = false;
}

void fData04play::ShowValues() { (void)chShowVals->isChecked(); }

void fData04play::GoCurTime()
{
    if (mDType == kPrimary)
        MovePrim(gCurTime);
    else if (mDType == kTypical || mDType == kComplex)
        MoveNorm(gCurTime);
}

void fData04play::MovePrim(double LTargT)
{
    const int32_t r0 = mProcFuncs::gPlayRow;
    mProcFuncs::SeekTimeRow(gCurTime + mCorrT);
    // The panels get how many rows the seek moved, not a time: from row 300 to 304 they shift by
    // 4.
    const double shift = double(mProcFuncs::gPlayRow) - r0;
    forEachPanel([shift](cData04play& v) { v.DrawDataArr(shift); });
    // The fraction and the shown time use the uncorrected LTargT, so the correction moves the data
    // but not the readout.
    mCycleFrac = mGlobFunc::SafeDiv(LTargT, mEndTime);
    showPosition(LTargT);
}

void fData04play::MoveNorm(double LTargT)
{
    const double t = LTargT + mCorrT;
    // The time within the stroke, also for a negative play time.
    const double n = std::floor(mGlobFunc::SafeDiv(t, mVidStrokeTime));
    // With a 1.2 s stroke, 2.7 s gives n 2, 0.3 s into the stroke and fraction 0.25. -0.3 s gives
    // n -1, 0.9 s in and fraction 0.75.
    mCycleTime = t - n * mVidStrokeTime;
    mCycleFrac = mGlobFunc::SafeDiv(mCycleTime, mVidStrokeTime);
    const double frac = mCycleFrac;
    forEachPanel([frac](cData04play& v) { v.DrawDataArr(frac); });
    showPosition(mCycleTime);
}

void fData04play::MoveComplex()
{
    // Counted from gStepN rather than gCurTime, not wrapped and without mCorrT: step 15 at 0.04 s
    // is 0.6 s, half of a 1.2 s stroke.
    mCycleTime = gStepN * gTimeStep;
    mCycleFrac = mGlobFunc::SafeDiv(mCycleTime, mVidStrokeTime);
    const double frac = mCycleFrac;
    forEachPanel([frac](cData04play& v) { v.DrawDataArr(frac); });
    showPosition(mCycleTime);
}

void fData04play::DoAction(int16_t Index) { (void)Index; }

// ---------------------------------------------------------------------------
// Controls

void fData04play::cmdPlay_Click(int Index)
{
    switch (Index) {
    case 0:
        // The step buttons move both counters: this view reads gCurTime, while f2Video::GoCurTime
        // reads gStepN.
        gCurTime -= gTimeStep;
        gStepN -= 1;
        break;
    case 1:
        // Toggling also redraws at once at the current time.
        if (Timer1->isActive())
            Timer1->stop();
        else
            Timer1->start();
        break;
    case 2:
        gCurTime += gTimeStep;
        gStepN += 1;
        break;
    default:
        return;
    }
    GoCurTime();
}

void fData04play::Timer1_Timer()
{
    // Only gCurTime moves; gStepN stays where the last step left it.
    gCurTime += gTimeStep;
    GoCurTime();
}

void fData04play::Slider1_Scroll()
{
    mCycleFrac = double(Slider1->value()) / Slider1->maximum();
    // Value 3 of 10 with a last row of 1000 puts the play row at 300. It is redrawn through
    // DrawData, not GoCurTime, so gCurTime is left as it was.
    mProcFuncs::gPlayRow = NumText::ToInt32(mCycleFrac * mLastRow);
    DrawData();
}

void fData04play::cmdCorr_Click(int Index)
{
    // One hundredth of a second per press: 0.05 becomes 0.04 or 0.06.
    mCorrT += Index == 0 ? -0.01 : 0.01;
    // The box's change re-reads the correction from its two decimals and moves the panels.
    txtCorr->setText(fmt(mCorrT, "0.00"));
    GoCurTime();
}

void fData04play::txtCorr_Change()
{
    // A typed value is taken as it parses. MovePrim and MoveNorm add it to the play time;
    // MoveComplex does not.
    mCorrT = NumText::Val(txtCorr->text());
    GoCurTime();
}

// ---------------------------------------------------------------------------
// Window

void fData04play::Form_Resize()
{
    // One row as soon as the window is as wide as the one-row strip. The data picture takes the
    // rest of the height, at least 1 px: 560 high with a 60 px strip leaves 500. It is cleared and
    // rescaled before the redraw because its size changed.
    const bool oneRow = width() >= mOneRowWidth;
    arrangeRows(oneRow);
    picControl->setFixedHeight(oneRow ? mOneRowHeight : mTwoRowHeight);
    const int h = picControl->height();
    const int dataH = std::max(height() - h, 1);
    picData->setGeometry(0, 0, width(), dataH);
    picControl->setGeometry(0, dataH, width(), h);
    picData->Cls();
    SetDrawScale();
    DrawData();
}

void fData04play::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fData04play::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    // The saved size is applied on the first show only.
    PanelPlace::RestoreOwnSize(this, QString::fromLatin1(kSection));
}

void fData04play::closeEvent(QCloseEvent* e)
{
    e->accept();
    Timer1->stop();
    // No more samples for a closing window; the primary data read for it go,
    // unless gData has since taken others.
    Tag.clear();
    // gData is cleared only while it still holds the very data this window read, so data read
    // since by another window stay.
    if (!mPrimary.expired() && gData.Watch().lock() == mPrimary.lock())
        gData.Clear();
    mPrimary.reset();
    if (mPlaced) {
        PanelPlace::Save(this, QString::fromLatin1(kSection));
        // Reset so that a later show of this window restores the saved size again.
        mPlaced = false;
    }
}
