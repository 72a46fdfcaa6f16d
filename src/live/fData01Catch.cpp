#include "live/fData01Catch.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mBinIOSample.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mProcFuncs.h"
#include "live/cData01real.h"
#include "live/KeyNote.h"
#include "live/PanelPlace.h"
#include "live/mLiveStroke.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/TextFit.h"
#include "platform/VbColor.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace CatchLayout;

namespace {

constexpr uint32_t kBlack = RGB(0, 0, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kBoxGreen = RGB(0, 192, 0);
constexpr uint32_t kBoxRed = RGB(255, 128, 128);
constexpr double kTwipsPerInch = 1440;
constexpr double kNarrowCaptionPoints = 14;

// The "Models" keys the panel reads when it opens; their defaults are the panel's.
const char* const kModelsKeys[] = {"gSeatChan", "gTrunkChan", "gRSFmode", "gRSFval0", "gRSFval1",
                                   "gCFLow",    "gCFHigh",    "gCFmarg",  "gCFslope", "gRSFLow",
                                   "gRSFHigh",  "gRSFmarg",   "gFFLow",   "gFFHigh",  "gFFmarg",
                                   "gFFslope"};

void setColour(QLabel* l, uint32_t colour)
{
    QPalette p = l->palette();
    const QColor c = ToQColor(colour);
    if (p.color(QPalette::WindowText) == c)
        return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// A label's colour as the factors give it; 0 keeps the colour it has.
void setFactorColour(QLabel* l, uint32_t colour)
{
    if (colour != 0)
        setColour(l, colour);
}

// A label takes its designed size where its text fits its place, on its one
// line or its two; one that does not (a substitute font, a longer language, a
// value of more digits) takes a smaller size rather than being cut.
void fitText(QLabel* l)
{
    const double designed = l->property("designedPoints").toDouble();
    const auto fits = [l](const QFont& f) {
        return TextFit::Fits(f, l->text(), l->contentsRect(), l->alignment(), l->wordWrap());
    };
    QFont f = l->font();
    f.setPointSizeF(designed > 0 ? designed : f.pointSizeF());
    while (f.pointSizeF() > 8 && !fits(f))
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != l->font())
        l->setFont(f);
}

void setText(QLabel* l, const QString& text)
{
    if (l->text() == text)
        return;
    l->setText(text);
    fitText(l);
}

struct Caption {
    QLabel* fData01Catch::*label;
    const char* english;
    const char* russian;
};

} // namespace

// ---------------------------------------------------------------------------
// Shapes

CatchShape::CatchShape(QWidget* parent, uint32_t fill, bool round) : QWidget(parent), FillColor(fill), Round(round)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CatchShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, Round);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ToQColor(FillColor));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (Round)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

// ---------------------------------------------------------------------------
// Opening

fData01Catch::fData01Catch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kSection));
    setWindowTitle(QStringLiteral("Rower's Panel"));
    setFocusPolicy(Qt::StrongFocus);
    // The tag is part of the window: a panel that is only shown takes samples too.
    Tag = QStringLiteral("D");
    // It takes the unit's data: the main window's port stays open while it is.
    mComFast::HoldDataPort(this);
    buildControls();
    resize(px(kPB.Right()), py(kPB.Bottom()));
    Form_Load();
}

fData01Catch::~fData01Catch() = default;

int fData01Catch::px(double twips) const
{
    return int(std::lround(twips * logicalDpiX() / kTwipsPerInch));
}

int fData01Catch::py(double twips) const
{
    return int(std::lround(twips * logicalDpiY() / kTwipsPerInch));
}

void fData01Catch::placeTwips(QWidget* w, const Rect& r)
{
    // Of a fixed size: a new value then never has the panel's window laid out again.
    w->setFixedSize(std::max(0, px(r.Right()) - px(r.Left)), std::max(0, py(r.Bottom()) - py(r.Top)));
    w->move(px(r.Left), py(r.Top));
}

void fData01Catch::buildControls()
{
    auto label = [this](const char* name, const Rect& r, const char* text, double points, Qt::Alignment align,
                        bool bold = true, const char* family = "Arial") {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        QFont f(QString::fromLatin1(family));
        f.setPointSizeF(points);
        f.setBold(bold);
        l->setFont(f);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setWordWrap(points < 20); // captions of two lines
        l->setProperty("designedPoints", points);
        placeTwips(l, r);
        return l;
    };
    const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft, centre = Qt::AlignHCenter;
    const char* narrow = "Arial Narrow";

    lbTime = label("lbTime", kTime, "Time", 13.67, right);
    lbMin = label("lbMin", kMin, "min", 12, left, false);
    lbSec = label("lbSec", kSec, "sec", 12, left, false);
    lbData[0] = label("lbData_0", kData[0], "00", 24, centre);
    lbData[1] = label("lbData_1", kData[1], "00", 24, centre);
    lbStrokes = label("lbStrokes", kStrokes, "Strokes", 13.67, centre);
    lbStrokeN = label("lbStrokeN", kStrokeN, "00", 24, centre);
    lbLastStr = label("lbLastStr", kLastStr, "Last Stroke", 13.67, centre);
    lbAverage = label("lbAverage", kAverage, "Average", 13.67, centre);
    lbStrRate = label("lbStrRate", kStrRate, "Stroke Rate", 13.67, right);
    lbRate[0] = label("lbRate_0", kRate[0], "00", 24, centre);
    lbRate[1] = label("lbRate_1", kRate[1], "00", 24, centre);
    lbCF = label("lbCF", kCF, "Catch Factor (ms)", 13.67, right);
    lbCatch[0] = label("lbCatch_0", kCatch[0], "00", 36, centre);
    lbCatch[1] = label("lbCatch_1", kCatch[1], "00", 28.33, centre);
    lbLRSF = label("lbLRSF", kLRSF, "Rowing Style Factor (%)", 13.67, right);
    lbRSF[0] = label("lbRSF_0", kRSF[0], "00", 36, centre);
    lbRSF[1] = label("lbRSF_1", kRSF[1], "00", 28.33, centre);
    lbFinish = label("lbFinish", kFinish, "Finish Factor (ms)", 13.67, right);
    lbFF[0] = label("lbFF_0", kFF[0], "00", 36, centre);
    lbFF[1] = label("lbFF_1", kFF[1], "00", 28.33, centre);
    lbSeat = label("lbSeat", kSeat, "Seat", 16.33, centre, true, narrow);
    lbHandle = label("lbHandle", kHandle, "Handle", 16.33, centre, true, narrow);
    lbTravel = label("lbTravel", kTravel, "Travel (m)", kNarrowCaptionPoints, right, true, narrow);
    lbMaxV = label("lbMaxV", kMaxV, "Max. velocity (m/s)", kNarrowCaptionPoints, right, true, narrow);
    lbTravel->setWordWrap(false);
    lbMaxV->setWordWrap(false);
    lbSeatTravel = label("lbSeatTravel", kSeatTravel, "00", 28.33, centre);
    lbStrokeLength = label("lbStrokeLength", kStrokeLength, "00", 28.33, centre);
    lbMaxSeatVel = label("lbMaxSeatVel", kMaxSeatVel, "00", 28.33, centre);
    lbMaxHandleVel = label("lbMaxHandleVel", kMaxHandleVel, "00", 28.33, centre);
    for (QLabel* l : {lbSeat, lbSeatTravel, lbMaxSeatVel})
        setColour(l, kBlue);
    for (QLabel* l : {lbHandle, lbStrokeLength, lbMaxHandleVel})
        setColour(l, kRed);

    // Bars as stored; the opening lays them out again.
    const uint32_t highlight = FromQColor(palette().color(QPalette::Highlight));
    const std::array<uint32_t, 3> fills{highlight, kBoxGreen, kBoxRed};
    auto bar = [&](std::array<CatchShape*, 3>& boxes, const char* name, double top) {
        for (int i = 0; i < 3; ++i) {
            boxes[size_t(i)] = new CatchShape(this, fills[size_t(i)], false);
            boxes[size_t(i)]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            placeTwips(boxes[size_t(i)], {kBoxLeft[size_t(i)], top, kBoxWidth[size_t(i)], kBoxHeight});
        }
    };
    bar(CFbox, "CFbox", kCatchBarTop);
    bar(RSFbox, "RSFbox", kStyleBarTop);
    bar(FFbox, "FFbox", kFinishBarTop);
    auto mark = [&](const char* name, const Rect& r) {
        auto* m = new CatchShape(this, kBlack, true);
        m->setObjectName(QLatin1String(name));
        placeTwips(m, r);
        m->raise();
        return m;
    };
    CFmark = mark("CFmark", kCFmark);
    RSFmark = mark("RSFmark", kRSFmark);
    FFmark = mark("FFmark", kFFmark);

    PB = new PictureBox(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->SetScaleMode(PictureBox::Pixels);
    PB->setFocusPolicy(Qt::StrongFocus);
    PB->installEventFilter(this);
    // Its size follows the window's (placeGraphArea).
    PB->setGeometry(px(kPB.Left), py(kPB.Top), std::max(0, px(kPB.Right()) - px(kPB.Left)),
                    std::max(0, py(kPB.Bottom()) - py(kPB.Top)));

    lbKeyNote = KeyNote::Make(this, lbCF->font());
}

void fData01Catch::Form_Load()
{
    // 1. Play mode and the sample period of the session (a session without one keeps the link's).
    mPlayMode = 2;
    if (gSess.Main.SamplePeriod > 0)
        gDTcur = gSess.Main.SamplePeriod;

    // 2. The graph area.
    PB->BackColor = uint32_t(gRGBArr[0]);
    PB->DrawWidth = gDrawWidth;
    placeGraphArea();
    PB->Cls();

    // 3. One graph per "View1" row.
    makeViews();

    // 4. A recording that runs goes on into the panel: it ends at the user's word.

    // 5. The "Models" settings, with the panel's defaults.
    for (const char* key : kModelsKeys)
        SettingsKeys::Load(QStringLiteral("Models"), QLatin1String(key));

    // 7. Target curve; 8 to 10: the bars and the factors' zones at rate 20.
    InitTargCurves();
    mBars = LayOutBars(gCFmarg);
    for (int i = 0; i < 3; ++i) {
        placeTwips(CFbox[size_t(i)], mBars.Catch.Boxes[size_t(i)]);
        placeTwips(RSFbox[size_t(i)], mBars.Style.Boxes[size_t(i)]);
        placeTwips(FFbox[size_t(i)], mBars.Finish.Boxes[size_t(i)]);
    }
    // 6 and 11: calibration copies, zones, style bar, first stroke armed.
    openFactors();
    mFirstSample = true;

    // 12.
    InitLabels();
}

std::vector<std::unique_ptr<cData01real>> fData01Catch::newViews()
{
    std::vector<std::unique_ptr<cData01real>> views;
    for (std::size_t r = 0; r < gSess.View1.size(); ++r) {
        auto v = std::make_unique<cData01real>();
        v->Parent = PB;
        v->Strokes = &mF.Strokes;
        v->InitViewID(int16_t(r), mPlayMode);
        views.push_back(std::move(v));
    }
    return views;
}

void fData01Catch::makeViews()
{
    mViews = newViews();
    for (auto& v : mViews)
        v->SetScales();
}

void fData01Catch::openFactors()
{
    mGlobData::ResolveKeyChannels();
    mF = mFactors::CatchFactors{};
    mF.Open(mBars.Catch.Width, mBars.Catch.Origin, mBars.Finish.Width, mBars.Finish.Origin, mBars.Style.Width,
            mBars.Style.Origin);
    KeyNote::Show(lbKeyNote, mF.KeyMissing);
}

void fData01Catch::NewTables()
{
    // The measuring and the graphs compare what they took with the tables as
    // they are now (the measuring starts again on other rows); counts,
    // averages and marks stay.
    mF.TakeChannels();
    KeyNote::Show(lbKeyNote, mF.KeyMissing);
    const bool same = cData01real::SameRows(mViews, newViews());
    if (same && mLiveStroke::TargetCurve(PB->ScaleWidth(), PB->ScaleHeight()) == mTargPts)
        return;
    // The graph area is drawn again, with the graphs of other rows afresh and
    // the target curve as it is now.
    PB->Cls();
    if (!same) {
        mPrevP = mCurP = 0;
        mNextP = 1;
        makeViews();
    } else {
        for (auto& v : mViews)
            v->DrawScales();
    }
    InitTargCurves();
    DrawTargets();
}

void fData01Catch::NewSource()
{
    openFactors();
    mFirstSample = true;
    mElapsed = 0;
    for (QLabel* l : lbRSF)
        setText(l, QStringLiteral("00"));
    const std::pair<CatchShape*, Rect> marks[] = {{CFmark, kCFmark}, {RSFmark, kRSFmark}, {FFmark, kFFmark}};
    for (const auto& [mark, at] : marks)
        placeTwips(mark, at);
    mCFmarkLeft = kCFmark.Left;
    mRSFmarkLeft = kRSFmark.Left;
    mFFmarkLeft = kFFmark.Left;
    PB->Cls();
    mPrevP = mCurP = 0;
    mNextP = 1;
    makeViews();
    DrawTargets();
}

void fData01Catch::InitMode(int16_t LMode, const QString& FN)
{
    (void)LMode; // the branch follows the panel's own play mode
    switch (mPlayMode) {
    case 1:
        gDTcur = gDT;
        if (gMainForm) {
            if (QTimer* t = gMainForm->ReplayTimer())
                t->setInterval(int(NumText::RoundHalfEven(gDTcur * 1000 / 10)));
        }
        break;
    case 2:
        // A session without a sample period keeps the period of the link's frequency.
        if (gSess.Main.SamplePeriod > 0)
            gDT = gDTcur = gSess.Main.SamplePeriod;
        break;
    case 4: mBinIO::ReadSampleFile(FN); break;
    default: break;
    }
    Tag = QStringLiteral("D");
    mComFast::gPacketCount = 0;
}

void fData01Catch::InitLabels()
{
    static const Caption captions[] = {
        {&fData01Catch::lbTime, "Time", "Время"},
        {&fData01Catch::lbMin, "min", "мин"},
        {&fData01Catch::lbSec, "sec", "сек"},
        {&fData01Catch::lbStrokes, "Strokes", "Гребков"},
        {&fData01Catch::lbLastStr, "Last Stroke", "Последний"},
        {&fData01Catch::lbAverage, "Average", "Среднее"},
        {&fData01Catch::lbStrRate, "Stroke Rate", "Темп Гребли"},
        {&fData01Catch::lbCF, "Catch Factor (ms)", "Фактор Захвата (мс)"},
        {&fData01Catch::lbLRSF, "Rowing Style Factor (%)", "Фактор Стиля Гребли (%)"},
        {&fData01Catch::lbFinish, "Finish Factor (ms)", "Фактор Конца Гребка (мс)"},
        {&fData01Catch::lbSeat, "Seat", "Банка"},
        {&fData01Catch::lbHandle, "Handle", "Рукоятка"},
        {&fData01Catch::lbTravel, "Travel (m)", "Перемещение (м)"},
        {&fData01Catch::lbMaxV, "Max.Velocity (m/s)", "Макс.Скорость (м/с)"},
    };
    if (gLanguage != 0 && gLanguage != 1)
        return;
    for (const Caption& c : captions) {
        (this->*c.label)->setText(QString::fromUtf8(gLanguage == 0 ? c.english : c.russian));
        fitText(this->*c.label);
    }
}


// ---------------------------------------------------------------------------
// Per sample

void fData01Catch::CheckFactors() { mF.CheckFactors(); }
void fData01Catch::CFcorr(double& rate) { mF.CFcorr(rate); }
void fData01Catch::FFcorr(double& rate) { mF.FFcorr(rate); }

void fData01Catch::DrawData()
{
    // 1, 2. Elapsed time in whole seconds, as minutes and seconds.
    const double t = mComFast::gRawRow[0];
    if (mFirstSample) {
        mFirstT = t;
        mFirstSample = false;
    }
    mElapsed = t - mFirstT;
    // Clamped so that a unit clock gone wild still gives a number.
    const auto seconds = int64_t(std::clamp(NumText::RoundHalfEven(mElapsed), -1.0e12, 1.0e12));
    setText(lbData[0], NumText::Format((long long)(seconds / 60), QStringLiteral("0")));
    setText(lbData[1], NumText::Format((long long)(seconds % 60), QStringLiteral("0")));

    // 3. The factors, and what they give to show.
    CheckFactors();
    const mFactors::Display& s = mF.Shown;
    setText(lbStrokeN, s.StrokeN);
    for (int i = 0; i < 2; ++i) {
        setText(lbRate[size_t(i)], s.Rate[size_t(i)]);
        setText(lbCatch[size_t(i)], s.Catch[size_t(i)]);
        setFactorColour(lbCatch[size_t(i)], s.CatchColour[size_t(i)]);
        setText(lbFF[size_t(i)], s.FF[size_t(i)]);
        setFactorColour(lbFF[size_t(i)], s.FFColour[size_t(i)]);
    }
    setText(lbStrokeLength, s.StrokeLength);
    setText(lbSeatTravel, s.SeatTravel);
    setText(lbMaxHandleVel, s.MaxHandleVel);
    setText(lbMaxSeatVel, s.MaxSeatVel);
    if (s.CFmarkSet)
        placeMark(CFmark, s.CFmark);
    if (s.FFmarkSet)
        placeMark(FFmark, s.FFmark);

    // 4. A stroke event restarts the graphs (their own per-stroke values stay off).
    if (mF.NewStroke) {
        PB->Cls();
        mLiveStroke::RestartRing(mCurP, mNextP);
        for (auto& v : mViews) {
            v->DrawScales();
            v->RestartXAxis();
        }
        DrawTargets();
    }

    // 5, 6. Every graph, then the ring.
    for (auto& v : mViews)
        v->DrawData(mPrevP, mCurP, mNextP, false);
    mLiveStroke::AdvanceRing(mPrevP, mCurP, mNextP);

    // 7. A new style factor within 20 to 150.
    const double rsf = mF.StyleFactor;
    if (rsf > 20 && rsf < 150 && mF.StyleNew) {
        setColour(lbRSF[0], mFactors::StyleColour(rsf, gRSFLow, gRSFHigh));
        setText(lbRSF[0], NumText::Format(rsf, QStringLiteral("0.0")));
        placeMark(RSFmark, mF.StyleBar.MarkLeftReversed(rsf));
        mF.StyleNew = false;
        if (mF.Strokes.Count > 0) {
            mF.StyleSum += rsf;
            ++mF.StyleCount;
            mF.StyleAverage = mF.StyleSum / mF.StyleCount;
            setColour(lbRSF[1], mFactors::StyleColour(mF.StyleAverage, gRSFLow, gRSFHigh));
            setText(lbRSF[1], NumText::Format(mF.StyleAverage, QStringLiteral("0.0")));
        }
    }
}

void fData01Catch::placeMark(CatchShape* mark, double leftTwips)
{
    if (mark == CFmark)
        mCFmarkLeft = leftTwips;
    else if (mark == RSFmark)
        mRSFmarkLeft = leftTwips;
    else
        mFFmarkLeft = leftTwips;
    // A value beyond the bar's ends leaves its mark whole at the end it passed, in sight.
    const Bar& bar = mark == CFmark ? mBars.Catch : mark == RSFmark ? mBars.Style : mBars.Finish;
    const double lo = bar.Boxes[0].Left, hi = std::max(lo, bar.Boxes[2].Right() - kMarkSize);
    const int x = px(std::clamp(leftTwips, lo, hi));
    if (mark->x() != x)
        mark->move(x, mark->y());
}

// ---------------------------------------------------------------------------
// Target curve

void fData01Catch::InitTargCurves()
{
    // In the graph area: the window's own surface lies under it.
    mTargPts = mLiveStroke::TargetCurve(PB->ScaleWidth(), PB->ScaleHeight());
}

void fData01Catch::DrawTargets()
{
    if (gIsTargCurves <= 0 || mTargPts.size() < 2)
        return;
    const int width = PB->DrawWidth;
    PB->ForeColor = kBlack;
    PB->DrawWidth = 4;
    for (std::size_t j = 0; j + 1 < mTargPts.size(); ++j)
        PB->Line(mTargPts[j].x(), mTargPts[j].y(), mTargPts[j + 1].x(), mTargPts[j + 1].y());
    // The curves drawn after it keep their own width.
    PB->DrawWidth = width;
}

// ---------------------------------------------------------------------------
// Window events

void fData01Catch::placeGraphArea()
{
    const Rect a = GraphArea(width() * kTwipsPerInch / logicalDpiX(), height() * kTwipsPerInch / logicalDpiY());
    PB->setGeometry(px(a.Left), 0, std::max(0, width() - px(a.Left)), height());
    // Over the graph area.
    KeyNote::Place(lbKeyNote, PB->x() + 8, 4, PB->width() - 16);
}

void fData01Catch::Form_Resize()
{
    placeGraphArea();
    // Until the first sample the graph area shows only the frames.
    if (mFirstSample)
        PB->Cls();
    for (auto& v : mViews)
        v->SetScales();
    InitTargCurves();
    DrawTargets();
}

void fData01Catch::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fData01Catch::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    // The last place, or the main window's client area.
    PanelPlace::Restore(this, QString::fromLatin1(kSection));
}

void fData01Catch::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (!StartClosing())
        return;
    if (mPlaced)
        PanelPlace::Save(this, QString::fromLatin1(kSection));
    CloseLive(this, {.OpensView = false});
}

void fData01Catch::DoAction(int16_t Index)
{
    if (Index > 6 || Index == 3)
        return;
    if (Index == 6) {
        close();
        return;
    }
    mProcFuncs::SeekTimeRow(gCurTime);
    DrawData();
}

bool fData01Catch::Form_KeyDown(int key, bool onWindow)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key != Qt::Key_Space)
        return false;
    if (mPlayMode == 2) {
        // A pause needs a replay: with none open the key does nothing.
        if (mBinIO::ReplayFileOpen())
            gReplayOn = !gReplayOn;
    } else if (mPlayMode == 1 && onWindow) {
        mBinIO::StartLog();
        update();
    }
    return true;
}

void fData01Catch::keyPressEvent(QKeyEvent* e)
{
    if (!Form_KeyDown(e->key(), true))
        QWidget::keyPressEvent(e);
}

bool fData01Catch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PB && e->type() == QEvent::KeyPress) {
        if (Form_KeyDown(static_cast<QKeyEvent*>(e)->key(), false))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}
