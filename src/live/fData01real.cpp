#include "live/fData01real.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mBinIOSample.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/KeyNote.h"
#include "live/PanelPlace.h"
#include "platform/NumText.h"
#include "platform/Settings.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("fData01real");
const QString kModels = QStringLiteral("Models");

// Value labels: a rower reads them from the boat.
constexpr int kLabW = 90, kDataW = 70, kRowH = 26;

} // namespace

fData01real::fData01real(QWidget* parent) : PictureBox(parent)
{
    setObjectName(QStringLiteral("fData01real"));
    setWindowTitle(QStringLiteral("Rower's Panel"));
    setFocusPolicy(Qt::StrongFocus);
    SetScaleMode(Pixels);
    Tag = QStringLiteral("D");
    // It takes the unit's data: the main window's port stays open while it is.
    mComFast::HoldDataPort(this);

    // 1. Play mode and the sample period of the session (a session without one keeps the link's).
    mPlayMode = 2;
    if (gSess.Main.SamplePeriod > 0)
        gDTcur = gSess.Main.SamplePeriod;

    const char* labs[4] = {"Time (s)", nullptr, "Stroke rate", "Strokes"};
    for (int i = 0; i < 4; ++i) {
        if (!labs[i])
            continue;
        auto* l = new QLabel(QString::fromLatin1(labs[i]), this);
        l->setObjectName(QStringLiteral("lbLabs_%1").arg(i));
        auto* d = new QLabel(this);
        d->setObjectName(QStringLiteral("lbData_%1").arg(i));
        QFont f = d->font();
        f.setPointSize(14);
        f.setBold(true);
        d->setFont(f);
        d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        d->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Of a fixed size: a new value (the time, every tenth of a second) then
        // never has the panel's window laid out again.
        l->setFixedSize(kLabW, kRowH);
        d->setFixedSize(kDataW, kRowH);
        lbLabs[std::size_t(i)] = l;
        lbData[std::size_t(i)] = d;
    }
    lbKeyNote = KeyNote::Make(this, lbData[3]->font());
    resize(800, 600);

    // 2. One graph per "View1" row.
    makeViews();

    // 3. The place is restored once the window stands in the main window (showEvent).
    // 4. Colours, line width and the background picture.
    BackColor = uint32_t(gRGBArr[0]) & 0xFFFFFF;
    DrawWidth = gDrawWidth;
    if (!gBackground.isEmpty() && mGlobFunc::FileExists(gBackground))
        mPicture.load(gBackground);

    // 5. A recording that runs goes on into the panel: it ends at the user's word.

    // 6. to 9. Detection level, seat channel, the panel's "Models" settings, channel coefficients.
    findSeat();
    gRSFmode = Settings::GetInt(kModels, QStringLiteral("gRSFmode"), 0);
    gRSFval0 = Settings::GetDouble(kModels, QStringLiteral("gRSFval0"), 0.2);
    gRSFval1 = Settings::GetDouble(kModels, QStringLiteral("gRSFval1"), 0.3);
    mRSFLevel = gRSFval1;
    gCFLow = Settings::GetDouble(kModels, QStringLiteral("gCFLow"), -35);
    gCFHigh = Settings::GetDouble(kModels, QStringLiteral("gCFHigh"), -15);
    gRSFLow = Settings::GetDouble(kModels, QStringLiteral("gRSFLow"), 85);
    gRSFHigh = Settings::GetDouble(kModels, QStringLiteral("gRSFHigh"), 100);
    openStroke();
    takeSeat();

    // 10. The target curve for the present size; every resize builds it again.
    InitTargCurves();
    Form_Resize();
}

fData01real::~fData01real() = default;

void fData01real::findSeat()
{
    for (int r = 0; r <= UBound(gSess.Calibr) - 1; ++r) {
        if (gSess.Calibr[std::size_t(r)].ParamID.startsWith(u'S')) {
            gSeatChan = int16_t(r);
            break;
        }
    }
}

bool fData01real::takeSeat()
{
    TakenRows rows;
    const ChannelRec* seat = rows.Channel(gSeatChan);
    const double channels = rows.Value(gSess.Main.ChanCount);
    mSeatBad = !seat || gSeatChan > channels;
    if (!mSeatBad) {
        mSeatQ1 = seat->Q1;
        mSeatQ0 = seat->Q0;
    }
    const bool changed = rows != mSeatRows;
    mSeatRows = std::move(rows);
    return changed;
}

std::vector<std::unique_ptr<cData01real>> fData01real::newViews()
{
    std::vector<std::unique_ptr<cData01real>> views;
    for (int r = 0; r < int(gSess.View1.size()); ++r) {
        auto v = std::make_unique<cData01real>();
        v->Parent = this;
        v->Strokes = &mStroke.mTally;
        v->InitViewID(int16_t(r), mPlayMode);
        views.push_back(std::move(v));
    }
    return views;
}

void fData01real::makeViews()
{
    mViews = newViews();
}

void fData01real::placeLabels()
{
    // Top right corner, one row per value.
    const int x = width() - kLabW - kDataW - 8;
    int y = 4;
    for (int i : {0, 2, 3}) {
        lbLabs[std::size_t(i)]->move(x, y);
        lbData[std::size_t(i)]->move(x + kLabW, y);
        y += kRowH;
    }
    // Top left, beside them.
    KeyNote::Place(lbKeyNote, 8, 4, x - 16);
}

void fData01real::openStroke()
{
    mGlobData::ResolveKeyChannels();
    mStroke = {};
    mStroke.Open();
    KeyNote::Show(lbKeyNote, mStroke.mKeyBad);
}

// ---------------------------------------------------------------- targets

void fData01real::InitTargCurves()
{
    mTargPts = mLiveStroke::TargetCurve(ScaleWidth(), ScaleHeight());
    mTargN = int16_t(int(mTargPts.size()) - 1);
}

void fData01real::DrawTargets()
{
    if (gIsTargCurves <= 0)
        return;
    ForeColor = 0;
    DrawWidth = 4; // and it stays so for what is drawn afterwards
    for (int j = 0; j + 1 < int(mTargPts.size()); ++j) {
        const QPoint a = mTargPts[std::size_t(j)], b = mTargPts[std::size_t(j + 1)];
        Line(a.x(), a.y(), b.x(), b.y());
    }
}

// ---------------------------------------------------------------- modes

void fData01real::InitMode(int16_t LMode, const QString& FN)
{
    Q_UNUSED(LMode);
    if (mPlayMode == 1) {
        gDTcur = gDT;
        if (gMainForm)
            if (QTimer* t = gMainForm->ReplayTimer())
                t->setInterval(NumText::ToInt32(gDTcur * 1000 / 10));
    } else if (mPlayMode == 2) {
        // A session without a sample period keeps the period of the link's frequency.
        if (gSess.Main.SamplePeriod > 0)
            gDT = gDTcur = gSess.Main.SamplePeriod;
    } else if (mPlayMode == 4) {
        mBinIO::ReadSampleFile(FN);
    }
    Tag = QStringLiteral("D");
    mComFast::gPacketCount = 0;
}

// ---------------------------------------------------------------- per sample

void fData01real::DrawData()
{
    lbData[0]->setText(NumText::Format(mComFast::gSampleTime, QStringLiteral("00.0")));
    const bool IsStroke = CheckCycle();
    if (IsStroke && mPlayMode < 10) {
        // The first stroke starts the count and has no rate.
        if (mStroke.mTally.Count > 0)
            lbData[2]->setText(NumText::Format(mStroke.mTally.Rate, QStringLiteral("00.0")));
        lbData[3]->setText(NumText::Format(mStroke.mTally.Count, QStringLiteral("000")));
        clearSurface();
        mLiveStroke::RestartRing(mCurP, mNextP);
        for (auto& v : mViews)
            v->DrawScales();
        DrawTargets();
    }
    for (auto& v : mViews)
        v->DrawData(mPrevP, mCurP, mNextP, IsStroke);
    mLiveStroke::AdvanceRing(mPrevP, mCurP, mNextP);
}

void fData01real::NewTables()
{
    // The stroke detection, the seat and the graphs compare what they took
    // with the tables as they are now; the count goes on. The seat channel
    // setting stays the user's (SetUp > Settings may just have set it).
    mStroke.TakeChannel();
    KeyNote::Show(lbKeyNote, mStroke.mKeyBad);
    if (takeSeat())
        mRSFArmed = false;
    auto views = newViews();
    const bool same = cData01real::SameRows(mViews, views);
    if (same && mLiveStroke::TargetCurve(ScaleWidth(), ScaleHeight()) == mTargPts)
        return;
    // Graphs of other rows (or other channels, colours, crew or boat) start
    // afresh; the surface is drawn again, with the target curve as it is now.
    if (!same) {
        mViews = std::move(views);
        mPrevP = mCurP = mNextP = 0;
    }
    Form_Resize();
}

void fData01real::NewSource()
{
    makeViews();
    // The count starts again at the first stroke: else the first stroke's
    // period would run from the old source's clock to the new one's.
    openStroke();
    mRSFArmed = false;
    mRSF = 0;
    lbData[2]->clear();
    lbData[3]->clear();
    mPrevP = mCurP = mNextP = 0;
    Form_Resize();
}

bool fData01real::CheckCycle()
{
    return mStroke.CheckCycle();
}

bool fData01real::CheckCatch2()
{
    return false;
}

bool fData01real::CheckRSF()
{
    if (mStroke.mKeyBad || mSeatBad)
        return false;
    const auto raw = [](int16_t ch) { return mComFast::gRawRow[std::size_t(ch)]; };
    const double handle = raw(mStroke.mKeyChan) * mStroke.mKeyQ1 + mStroke.mKeyQ0;
    const double seat = raw(gSeatChan) * mSeatQ1 + mSeatQ0;
    if (!mRSFArmed || handle - mHandleAtCatch < mRSFLevel)
        return false;
    mRSF = 100 * mGlobFunc::SafeDiv(seat - mSeatAtCatch, handle - mHandleAtCatch);
    mRSFArmed = false;
    return true;
}

void fData01real::DoAction(int16_t Index)
{
    if (Index == 6) {
        close();
    } else if (Index >= 0 && Index <= 5 && Index != 3) {
        mProcFuncs::SeekTimeRow(gCurTime);
        DrawData();
    }
}

// ---------------------------------------------------------------- surface

void fData01real::clearSurface()
{
    Cls();
    if (!mPicture.isNull())
        PaintPicture(mPicture, 0, 0, mPicture.width(), mPicture.height());
}

void fData01real::Form_Resize()
{
    placeLabels();
    clearSurface();
    for (auto& v : mViews)
        v->SetScales();
    InitTargCurves();
    DrawTargets();
}

void fData01real::resizeEvent(QResizeEvent* e)
{
    PictureBox::resizeEvent(e);
    Form_Resize();
}

void fData01real::showEvent(QShowEvent* e)
{
    PictureBox::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    PanelPlace::Restore(this, kSection);
}

// ---------------------------------------------------------------- keys and closing

void fData01real::Form_KeyDown(int KeyCode)
{
    if (KeyCode == 32) {
        if (mPlayMode == 1) {
            mBinIO::StartLog();
            update();
        } else if (mPlayMode == 2 && mBinIO::ReplayFileOpen()) {
            // Pauses and resumes a replay; with no replay open there is nothing to pause.
            gReplayOn = !gReplayOn;
        }
    } else if (KeyCode == 27) {
        close();
    }
}

void fData01real::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        Form_KeyDown(32);
    else if (e->key() == Qt::Key_Escape)
        Form_KeyDown(27);
    else
        PictureBox::keyPressEvent(e);
}

void fData01real::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (mClosed)
        return;
    mClosed = true;
    // No more samples for a closing window.
    Tag.clear();
    gDTcur = gDT;
    if (mPlaced)
        PanelPlace::Save(this, kSection);
    // The last live panel that carries a recording ends it; one of several ends nothing.
    if (mBinIO::LogFileOpen() && !(gMainForm && gMainForm->RecordingCarriedOn(this))) {
        // The log this recording wrote: the shared name follows every raw log
        // the user picks meanwhile, and a cancelled pick empties it.
        const QString raw = mBinIO::RecordingPath();
        // The view is titled by the log it shows, whatever title a panel opened since took.
        const QString title = mBinIO::RecordingTitle();
        mBinIO::CloseLog();
        if (mPlayMode < 16 && gMainForm && !raw.isEmpty())
            gMainForm->OpenDataView(raw, 0, title);
    }
    mComFast::ReleaseDataPort(this);
    // The replay this panel was opened to show ends with it: the unit's packets reach the windows again.
    mBinIO::EndReplay(OwnReplay);
}
