#include "analysis/fData02view.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mBinIOSample.h"
#include "analysis/mProcess.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

using NumText::Format;
namespace L = DataViewLayout;

namespace {

// The designed layout of the controls left of the plot, in pixels: three
// columns of buttons under the boxes and frames. The plot begins right of
// "&Proc Sel", the last button of the right column.
constexpr int kMargin = 5;
constexpr int kPanelW = 230;
constexpr int kBoxH = 22;
constexpr int kButtonW = 88, kButtonH = 25, kButtonStep = 28; // wide enough for "Save Strokes"
constexpr int kButtonsTop = 420;
constexpr int kScrollH = 17;

QString fmt(double v, const char* pattern) { return Format(v, QString::fromLatin1(pattern)); }

const QString kCantOpen = QStringLiteral("Can't open file: ");

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// ---------------------------------------------------------------------------
// Binding the view's own data to the globals

fData02view::Bound::Bound(fData02view& view, bool takeBack) : mView(view), mTakeBack(takeBack)
{
    // Only the outermost scope binds: an inner one finds everything in place.
    if (view.mBindDepth++ > 0)
        return;
    mSamples.emplace(gData, view.mData);
    view.mBinding = &*mSamples;
    gStrokeTab = view.mStrokeTab;
    gRawInFileName = view.mRawInFN;
    gSelStartT = view.mSelStartT;
    gSelFinishT = view.mSelFinishT;
}

fData02view::Bound::~Bound()
{
    if (--mView.mBindDepth > 0)
        return;
    mView.mBinding = nullptr;
    if (!mTakeBack)
        return;
    mView.mStrokeTab = gStrokeTab;
    mView.mSelStartT = gSelStartT;
    mView.mSelFinishT = gSelFinishT;
}

// ---------------------------------------------------------------------------
// Creating and loading

fData02view::fData02view(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fData02view"));
    setWindowTitle(QString::fromLatin1(kDesignCaption));
    buildControls();
    Form_Load();
}

// The samples shown go with the window, and a long log's pages with them:
// its byte positions and distance curve first, so that theirs go too.
fData02view::~fData02view()
{
    std::vector<int32_t>().swap(mDataPos);
    std::vector<double>().swap(mDistCurve);
    mData.Clear();
}

QStringList fData02view::UnbuiltCommands() { return {}; }

QSize fData02view::sizeHint() const { return {1000, 600}; }

void fData02view::buildControls()
{
    auto box = [this](const QString& name, int x, int y, int w, bool readOnly = true) {
        auto* b = new NumBox(this);
        b->setObjectName(name);
        b->setGeometry(x, y, w, kBoxH);
        b->setReadOnly(readOnly);
        return b;
    };
    auto label = [](QWidget* parent, const QString& text, int x, int y, int w, int h = kBoxH) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, w, h);
        return l;
    };
    auto button = [this](const QString& caption, const QString& name, int column, int row) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(kMargin + column * (kButtonW + 1), kButtonsTop + row * kButtonStep, kButtonW, kButtonH);
        return b;
    };

    // Real distance and time of the sample, and the comment the live panels write.
    auto* lbInps = label(this, QStringLiteral("&Dist/Time"), kMargin, 5, 64);
    txtInps[0] = box(QStringLiteral("txtInps_0"), 72, 5, 78, false);
    txtInps[1] = box(QStringLiteral("txtInps_1"), 154, 5, 78, false);
    lbInps->setBuddy(txtInps[0]);
    txtComments = box(QStringLiteral("txtComments"), kMargin, 31, kPanelW);

    // Start and stop marks with their times, duration, distance and speed, and the filter factor.
    CmdArr[8] = new QPushButton(QStringLiteral("&1 Start"), this);
    CmdArr[8]->setGeometry(kMargin, 58, 64, kButtonH);
    CmdArr[9] = new QPushButton(QStringLiteral("&2 Stop"), this);
    CmdArr[9]->setGeometry(kMargin, 86, 64, kButtonH);
    txtSel[1] = box(QStringLiteral("txtSel_1"), 72, 59, 50);
    txtSel[2] = box(QStringLiteral("txtSel_2"), 72, 87, 50);
    label(this, QStringLiteral("Time (s)"), 128, 59, 52);
    txtSel[3] = box(QStringLiteral("txtSel_3"), 182, 59, 53);
    label(this, QStringLiteral("Dist (m)"), 128, 87, 52);
    txtSel[7] = box(QStringLiteral("txtSel_7"), 182, 87, 53);
    label(this, QStringLiteral("Speed"), 128, 115, 52);
    txtSel[8] = box(QStringLiteral("txtSel_8"), 182, 115, 53);
    label(this, QStringLiteral("FilterSD"), kMargin, 115, 60);
    txtFilter = box(QStringLiteral("txtFilter"), 72, 115, 50, false);

    frCurrent = new QGroupBox(QStringLiteral("Current"), this);
    frCurrent->setObjectName(QStringLiteral("frCurrent"));
    frCurrent->setGeometry(kMargin, 142, kPanelW, 86);
    label(frCurrent, QStringLiteral("Cur.Time"), 6, 18, 56);
    txtCur[0] = new NumBox(frCurrent);
    txtCur[0]->setGeometry(62, 18, 52, kBoxH);
    label(frCurrent, QStringLiteral("CurDist"), 120, 18, 50);
    txtCur[1] = new NumBox(frCurrent);
    txtCur[1]->setGeometry(170, 18, 54, kBoxH);
    for (int i = 0; i < 2; ++i) {
        txtCur[size_t(i)]->setObjectName(QStringLiteral("txtCur_%1").arg(i));
        txtCur[size_t(i)]->setReadOnly(true);
    }
    lbCurTime = label(frCurrent, QString(), 6, 44, 218, 18);
    lbCurTime->setObjectName(QStringLiteral("lbCurTime"));
    lbCurDist = label(frCurrent, QString(), 6, 62, 218, 18);
    lbCurDist->setObjectName(QStringLiteral("lbCurDist"));

    // Stroke statistics of the selection: all periods, and those the SD filter keeps.
    const int statTop = 236, statStep = 24, c1 = 104, c2 = 170, cw = 62;
    auto* total = label(this, QStringLiteral("Total"), c1, statTop, cw, 18);
    auto* proc = label(this, QStringLiteral("Proc."), c2, statTop, cw, 18);
    total->setAlignment(Qt::AlignCenter);
    proc->setAlignment(Qt::AlignCenter);
    const char* rows[3] = {"Strokes", "Rate", "Variation"};
    const int totalBox[3] = {4, 5, 6}, procBox[3] = {9, 11, 12};
    for (int r = 0; r < 3; ++r) {
        const int y = statTop + 20 + r * statStep;
        label(this, QString::fromLatin1(rows[r]), kMargin, y, 95);
        txtSel[size_t(totalBox[r])] = box(QStringLiteral("txtSel_%1").arg(totalBox[r]), c1, y, cw);
        txtSel[size_t(procBox[r])] = box(QStringLiteral("txtSel_%1").arg(procBox[r]), c2, y, cw);
    }
    label(this, QStringLiteral("Proc.Strokes(%)"), kMargin, statTop + 20 + 3 * statStep, 120);
    txtSel[10] = box(QStringLiteral("txtSel_10"), c2, statTop + 20 + 3 * statStep, cw);

    // Summary of the stroke selection on the strip.
    frSample = new QGroupBox(QStringLiteral("Sample"), this);
    frSample->setObjectName(QStringLiteral("frSample"));
    frSample->setGeometry(kMargin, 350, kPanelW, 64);
    lbDurationT = label(frSample, QString(), 6, 16, 218, 16);
    lbStrokes = label(frSample, QString(), 6, 31, 106, 16);
    lbRate = label(frSample, QString(), 116, 31, 108, 16);
    lbSpeed = label(frSample, QString(), 6, 46, 106, 16);
    lbDist = label(frSample, QString(), 116, 46, 108, 16);
    lbDurationT->setObjectName(QStringLiteral("lbDurationT"));
    lbStrokes->setObjectName(QStringLiteral("lbStrokes"));
    lbRate->setObjectName(QStringLiteral("lbRate"));
    lbSpeed->setObjectName(QStringLiteral("lbSpeed"));
    lbDist->setObjectName(QStringLiteral("lbDist"));

    // The commands. Index 7 (the Delete key) has no button.
    struct Cmd {
        int index;
        const char* caption;
        int column, row;
    };
    const Cmd cmds[] = {{0, "&Save Data", 0, 0}, {1, "E&xport", 1, 0},      {6, "Filter", 2, 0},
                        {2, "Zoom &Out", 0, 1},  {3, "Zoom &In", 1, 1},     {4, "Dist", 0, 2},
                        {5, "Rate", 1, 2},       {10, "Proc Strokes", 2, 3}, {14, "Proc Start", 0, 4},
                        {13, "Proc Splits", 1, 4}, {12, "&Proc Sel", 2, 4}, {11, "Proc All", 0, 5}};
    for (const Cmd& c : cmds)
        CmdArr[size_t(c.index)] = button(QString::fromLatin1(c.caption), QString(), c.column, c.row);
    cmdAccVel = button(QStringLiteral("Acc. to Vel."), QStringLiteral("cmdAccVel"), 2, 1);
    cmdSaveStrokes = button(QStringLiteral("Save &Strokes"), QStringLiteral("cmdSaveStrokes"), 2, 2);
    cmdTrim = button(QStringLiteral("&Trim"), QStringLiteral("cmdTrim"), 0, 3);
    cmdGetRawData = button(QStringLiteral("&Get Data"), QStringLiteral("cmdGetRawData"), 1, 3);
    cmdPlotProc = button(QStringLiteral("Plot Proc"), QStringLiteral("cmdPlotProc"), 1, 5);
    for (int i = 0; i < int(CmdArr.size()); ++i) {
        QPushButton* b = CmdArr[size_t(i)];
        if (!b)
            continue;
        b->setObjectName(QStringLiteral("CmdArr_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { CmdArr_Click(i); });
    }
    for (const QString& name : UnbuiltCommands()) {
        if (auto* b = findChild<QPushButton*>(name))
            b->setEnabled(false);
    }
    connect(cmdTrim, &QPushButton::clicked, this, &fData02view::cmdTrim_Click);
    connect(cmdGetRawData, &QPushButton::clicked, this, &fData02view::cmdGetRawData_Click);
    connect(cmdSaveStrokes, &QPushButton::clicked, this, &fData02view::cmdSaveStrokes_Click);
    connect(cmdAccVel, &QPushButton::clicked, this, &fData02view::cmdAccVel_Click);
    connect(cmdPlotProc, &QPushButton::clicked, this, &fData02view::cmdPlotProc_Click);

    // The plot with its scroll bar along the bottom, and the stroke strip below it.
    PicB = new PictureBox(this);
    PicB->setObjectName(QStringLiteral("PicB"));
    PicB->setFocusPolicy(Qt::StrongFocus);
    HScroll1 = new QScrollBar(Qt::Horizontal, PicB);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setRange(0, L::kScrollMax);
    HScroll1->setFocusPolicy(Qt::NoFocus);
    DataNav = new PictureBox(this);
    DataNav->setObjectName(QStringLiteral("DataNav"));
    connect(PicB, &PictureBox::MouseDown, this, [this] { PicB->setFocus(); });
    connect(PicB, &PictureBox::MouseUp, this, [this](int, int, double x, double) { PicB_MouseUp(x); });
    connect(DataNav, &PictureBox::MouseUp, this, [this](int, int, double x, double) { DataNav_MouseUp(x); });
    connect(HScroll1, &QScrollBar::valueChanged, this, &fData02view::HScroll1_Change);

    connect(txtFilter, &QLineEdit::textEdited, this, &fData02view::txtFilter_Change);
    for (QLineEdit* b : txtInps)
        connect(b, &QLineEdit::textChanged, this, &fData02view::txtInps_Change);

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setFocusProxy(PicB);
}

void fData02view::Form_Load()
{
    PicB->SetScaleMode(PictureBox::Pixels);
    DataNav->SetScaleMode(PictureBox::Pixels);
    SettingsKeys::Load(QStringLiteral("fData02view"), QStringLiteral("gXScale"));
    mViewStart = 0;
    mInpsChanged = false;
    mVisCount = 0;
    const int chans = std::max<int>(gSess.Main.ChanCount, 0);
    mVisChan.assign(std::size_t(chans) + 1, 0);
    // Rows beyond the session's channel count get no lane.
    const int rows = std::min(int(gSess.Calibr.size()) - 1, chans);
    for (int i = 1; i <= rows; ++i) {
        if (gSess.Calibr[std::size_t(i)].Visible != 0)
            mVisChan[std::size_t(++mVisCount)] = i;
    }
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gProcRuns"));
}

QString fData02view::NoLanesText() const
{
    if (mVisCount > 0)
        return {};
    QString text = QStringLiteral("The file was opened, but the data view shows no channel: it shows the channels of "
                                  "the session's channel table");
    if (gSess.Calibr.size() <= 1)
        return text + QStringLiteral(", and that table has none.\n\nEnter them with SetUp > Calibration, or open the "
                                     "session the file was recorded in with File > Open.");
    return text + QStringLiteral(" whose \"Visible\" is 1, up to the session's channel count (") +
           QString::number(gSess.Main.ChanCount) +
           QStringLiteral("), and there is none.\n\nSet them with SetUp > Calibration.");
}

void fData02view::InitData(const QString& FN, int16_t DType)
{
    // The readers fill gData: the view takes what they read, and gData then
    // holds again what it held before.
    std::optional<SampleBinding> samples(std::in_place, gData, mData);
    mDType = DType;
    QString caption, key, part;
    bool loaded = false;
    std::optional<mZQR::RangeRead> cut;
    std::vector<double> restarts;
    switch (DType) {
    case 0:
    case 61: {
        if (DType == 0)
            mRawFN = FN;
        else
            gRawInFileName = FN;
        int32_t first = DType == 0 ? 0 : -1, end = 0;
        mZQR::RangeRead read;
        if (mZQR::ReadRawRange(FN, first, end, &read)) {
            takeLoaded(*samples, true);
            mRawInFN = FN;
            loaded = true;
            restarts = read.Restarts;
            if (read.Cut())
                cut = read;
        } else {
            Dialogs::MsgBox(kCantOpen + FN);
        }
        caption = (DType == 0 ? QStringLiteral("Raw Data in ") : QStringLiteral("Quorvel Data in ")) + FN;
        key = QStringLiteral("RawFN");
        part = QStringLiteral("0");
        break;
    }
    case 1:
        mPrimFN = FN;
        // The reader reports a file it cannot open.
        if (mBinIO::ReadSampleFile(FN, &restarts)) {
            takeLoaded(*samples, false);
            mRawInFN.clear();
            fill(txtInps[0], fmt(gDistReal, "0.0"));
            fill(txtInps[1], fmt(gTimeReal, "0.0"));
            loaded = true;
        }
        caption = QStringLiteral("Primary Data in ") + FN;
        key = QStringLiteral("PrimFN");
        part = QStringLiteral("1");
        break;
    case 2:
        caption = QStringLiteral("Typical Patterns");
        loaded = true;
        break;
    case 62:
        gRawInFileName = FN;
        if (mZQR::ScanRawStrokes(FN, &restarts)) {
            mStrokeTab = gStrokeTab;
            mRawInFN = FN;
            mZQR::SaveStrokeTable(FN);
            loaded = true;
        } else {
            Dialogs::MsgBox(kCantOpen + FN);
        }
        caption = QStringLiteral("Quorvel Data in ") + FN;
        key = QStringLiteral("RawFN");
        part = QStringLiteral("0");
        break;
    default:
        break;
    }
    // A caption names only what the view shows.
    if (loaded) {
        if (!caption.isEmpty())
            setWindowTitle(caption);
        // A new file starts without a stroke selection; of a log only partly
        // held, the part is what a processed sample stores as its range.
        mSelStartT = mSelFinishT = 0;
        if (cut)
            mSelFinishT = heldSpan();
        gSelStartT = mSelStartT;
        gSelFinishT = mSelFinishT;
    }

    if (!key.isEmpty()) {
        const QString name = mGlobFunc::ComposeFileName(FN, part, FN);
        mSampleRow = mGlobData::FindSample(gSess, name, key);
    }
    // The real distance and time of a whole log are not those of its first part.
    if (!cut && mSampleRow > 0 && gSess.Main.SampleCount > 0 && mSampleRow < int(gSess.Desc.size())) {
        const SampleRec& d = gSess.Desc[std::size_t(mSampleRow)];
        fill(txtInps[0], NumText::ShortText(d.DistReal));
        fill(txtInps[1], NumText::ShortText(d.TimeReal));
    }
    if (const auto lc = L::LargeChange(L::kScrollMax, gXScale, lastSample()))
        HScroll1->setPageStep(*lc);
    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("StdFilter"));
    fill(txtFilter, SettingsKeys::StdFilterText(gStdFilter));
    samples.reset();

    if (isVisible())
        Form_Resize();
    if (cut)
        tellCut(*cut, QStringLiteral("this log"), QStringLiteral("its"),
                QStringLiteral("To see the rest, scan the log (View > Scan Quorvel file), mark its strokes on the "
                               "stroke strip and press Get Data."));
    if (loaded)
        tellRestarts(restarts);
}

void fData02view::tellRestarts(const std::vector<double>& at)
{
    if (at.empty())
        return;
    // A log joined from many is named by its first few joins.
    constexpr std::size_t kNamed = 4;
    const std::size_t named = std::min(at.size(), kNamed);
    QString where;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            where += i + 1 == named && named == at.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        where += fmt(at[i], "0.0") + QStringLiteral(" s");
    }
    if (named < at.size())
        where += QStringLiteral(" and ") + Format(int64_t(at.size() - named), QStringLiteral("0")) +
                 QStringLiteral(" times more");
    Dialogs::MsgBox(QStringLiteral("The unit's clock started again in this log at ") + where +
                        QStringLiteral(" (the unit was switched off and on, or logs were joined): the times after "
                                       "that go on from the time before it."),
                    Dialogs::Buttons::OK, QString(), Dialogs::Icon::Information);
}

void fData02view::takeLoaded(SampleBinding& samples, bool raw)
{
    SharedMatrix loaded = samples.TakeLoaded();
    // The samples shown before go for good, their positions first.
    std::vector<int32_t>().swap(mDataPos);
    mData.Clear();
    mData = std::move(loaded);
    // The positions are read by this view alone: taken, not copied.
    if (raw)
        mDataPos = std::move(gDataPos);
    gDataPos.clear();
}

double fData02view::heldSpan() const { return lastSample() > 0 ? mData(0, lastSample()) : 0.0; }

void fData02view::tellCut(const mZQR::RangeRead& read, const QString& what, const QString& whose,
                          const QString& rest)
{
    const auto whole = [](double seconds) { return Format(std::floor(seconds), QStringLiteral("0")); };
    const double span = heldSpan();
    QString time = whole(std::fmod(span, 60)) + QStringLiteral(" s");
    if (span >= 60)
        time = whole(std::fmod(span, 3600) / 60) + QStringLiteral(" min ") + time;
    if (span >= 3600)
        time = whole(span / 3600) + QStringLiteral(" h ") + time;
    Dialogs::MsgBox(QStringLiteral("Only the first ") + time + QStringLiteral(" of ") + what +
                        QStringLiteral(" fit in the data view: ") + Format(int64_t(read.Loaded), QStringLiteral("0")) +
                        QStringLiteral(" of ") + whose + u' ' + Format(read.Packets, QStringLiteral("0")) +
                        QStringLiteral(" samples.\n\n") + rest,
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"));
}

void fData02view::fill(QLineEdit* box, const QString& text) { box->setText(text); }

// ---------------------------------------------------------------------------
// Layout and drawing

void fData02view::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fData02view::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    PicB->setFocus();
}

void fData02view::Form_Resize()
{
    if (window()->isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    const int plotLeft = CmdArr[12]->x() + CmdArr[12]->width() + 5;
    const int plotW = std::max(width() - plotLeft, 1);
    const int plotH = std::max(int(0.75 * height()), 1);
    PicB->setGeometry(plotLeft, 0, plotW, plotH);
    DataNav->setGeometry(plotLeft, plotH, plotW, std::max(height() - plotH, 1));
    HScroll1->setGeometry(0, plotH - kScrollH, plotW, kScrollH);
    PicB->Cls();
    SetUpPoly();
    DrawData();
}

void fData02view::SetUpPoly()
{
    const int n = mVisCount + mExtraRows;
    mVisChan.resize(std::size_t(n) + 1, 0);
    mGeom = L::SetUpPoly(PicB->width(), PicB->height(), HScroll1->height(), mVisChan, gSess.Calibr);
}

void fData02view::DrawData()
{
    DrawStrokeData();
    DrawRawData();
}

uint32_t fData02view::laneColor(int lane) const { return uint32_t(gRGBArr[std::size_t(L::LaneColor(lane))]); }

void fData02view::DrawRawData()
{
    const int32_t last = lastSample();
    PicB->Cls();
    if (const auto lc = L::LargeChange(L::kScrollMax, gXScale, last))
        HScroll1->setPageStep(*lc);
    if (mGeom.Lanes() < mVisCount)
        return;
    DrawGrid();
    DrawSelection();
    std::vector<QPoint> pts;
    pts.reserve(L::kLastPoint + 1);
    for (int i = 1; i <= mVisCount; ++i) {
        const int ch = mVisChan[std::size_t(i)];
        if (ch > mData.LastRow() || ch >= int(gSess.Calibr.size()))
            continue;
        const double min = gSess.Calibr[std::size_t(ch)].Min;
        const std::vector<double>& row = mData.Row(ch);
        pts.clear();
        for (int j = 0; j <= L::kLastPoint; ++j) {
            const int64_t s = L::PointSample(j, gXScale, mViewStart);
            if (L::IsPlotted(s, last))
                pts.emplace_back(mGeom.X[std::size_t(j)], L::LaneY(mGeom, i, row[std::size_t(s)], min));
        }
        PicB->ForeColor = laneColor(i);
        PicB->DrawWidth = 1;
        PicB->Polyline(pts);
    }
    DrawNumbers(0);
    DrawNumbers(1);
    DrawNumbers(2);
}

void fData02view::DrawGrid()
{
    for (int i = 1; i <= mVisCount && i <= mGeom.Lanes(); ++i) {
        const int ch = mVisChan[std::size_t(i)];
        if (ch >= int(gSess.Calibr.size()))
            continue;
        const double y = mGeom.LaneBottom[std::size_t(i)];
        PicB->ForeColor = kGrey;
        PicB->Line(0, y, PicB->width(), y);
        const ChannelRec& c = gSess.Calibr[std::size_t(ch)];
        PicB->ForeColor = laneColor(i);
        PicB->TextOut(0, int(NumText::RoundHalfEven(y - 20)), Format(int(c.Chan), QStringLiteral("0")) + u' ' + c.ParamID);
    }
}

void fData02view::DrawSelection()
{
    const int64_t xc = L::SamplePoint(mCursor, mViewStart, gXScale);
    // The span between the marks, in either order; without a stop mark only the start is drawn.
    const int32_t stop = mSelStop.value_or(mSelStart);
    const auto [first, last] = std::minmax(mSelStart, stop);
    int64_t xs = L::SamplePoint(first, mViewStart, gXScale);
    int64_t xe = L::SamplePoint(last, mViewStart, gXScale);
    auto onPlot = [](int64_t x) { return x >= 0 && x <= L::kLastPoint; };
    const double h = PicB->height();
    auto xOf = [this](int64_t x) { return double(mGeom.X[std::size_t(x)]); };
    if (onPlot(xc)) {
        PicB->ForeColor = kGrey;
        PicB->Line(xOf(xc), 0, xOf(xc), h);
    }
    PicB->ForeColor = kGreen;
    if (onPlot(xs))
        PicB->Line(xOf(xs), 0, xOf(xs), h);
    if (onPlot(xe))
        PicB->Line(xOf(xe), 0, xOf(xe), h);
    if (xs < xe) {
        xs = std::clamp<int64_t>(xs, 0, L::kLastPoint);
        xe = std::clamp<int64_t>(xe, 0, L::kLastPoint);
        PicB->DrawWidth = 3;
        for (int i = 1; i <= mVisCount && i <= mGeom.Lanes(); ++i) {
            const double y = mGeom.LaneBottom[std::size_t(i)];
            PicB->Line(xOf(xs), y, xOf(xe), y);
        }
        PicB->DrawWidth = 1;
    }
}

void fData02view::DrawNumbers(int RowN)
{
    if (mExtraRows < RowN)
        return;
    const int lane = mVisCount + RowN;
    if (lane > mGeom.Lanes())
        return;
    PicB->ForeColor = kBlack;
    const int32_t last = lastSample();
    std::size_t k = 0;
    if (RowN == 1) {
        while (k < mRateList.size() && mRateList[k].Pos < mViewStart)
            ++k;
    }
    const int y = int(NumText::RoundHalfEven(mGeom.LaneBottom[std::size_t(lane)] + 2));
    double nextX = 0;
    int j = 0;
    while (j <= L::kLastPoint) {
        const int64_t s = L::PointSample(j, gXScale, mViewStart);
        if (s < last && s >= 1) {
            QString text;
            if (RowN == 0) {
                text = Format(float(mData(0, int(s))), QStringLiteral("0.0"));
            } else if (RowN == 1) {
                if (k < mRateList.size() && !(mRateList[k].Pos > s)) {
                    text = Format(mRateList[k].Rate, QStringLiteral("0.0"));
                    ++k;
                }
            } else if (std::size_t(s) < mDistCurve.size()) {
                text = fmt(mDistCurve[std::size_t(s)], "0");
            }
            const int x = mGeom.X[std::size_t(j)];
            const double w = PicB->TextWidth(text);
            // A label the right edge would cut is left out.
            if (x + w <= PicB->width()) {
                PicB->TextOut(x, y, text);
                nextX = x + 2 * w;
            }
        }
        ++j;
        while (j <= L::kLastPoint && mGeom.X[std::size_t(j)] < nextX)
            ++j;
    }
}

void fData02view::DrawStrokeData()
{
    DataNav->Cls();
    const double w = DataNav->width(), h = DataNav->height();
    const auto scales = L::StripLayout(w, h, int(mStrokeTab.size()) - 1);
    // A table without a stroke to place draws nothing, and the strip takes no click.
    if (!scales) {
        mStrokeXStep = 0;
        return;
    }
    mStrip = *scales;
    mStrokeXStep = mStrip.XStep;
    const double t0 = mStrokeTab[1].Time, d0 = mStrokeTab[1].Distance;
    auto text = [this](double x, double y, const QString& t) {
        DataNav->TextOut(int(NumText::RoundHalfEven(x)), int(NumText::RoundHalfEven(y)), t);
    };

    DataNav->ForeColor = kRed;
    text(0, 1, QStringLiteral("Rate (1/min)"));
    for (int i = 0; i <= 5; ++i) {
        const double y = h - i * mStrip.RateScale * 10;
        text(0, y, Format(i * 10 + 10, QStringLiteral("0")));
        DataNav->Line(0, y, w, y);
    }
    // The speed axis along the right edge; its labels are kept inside the strip.
    DataNav->ForeColor = kBlue;
    auto right = [&](double x, double y, const QString& t) { text(std::min(x, w - DataNav->TextWidth(t) - 1), y, t); };
    const QString speedTitle = QStringLiteral("Speed");
    right(0.97 * w, 1, speedTitle);
    right(0.99 * w, 0.1 * h, QStringLiteral("7"));
    right(0.98 * w, 0.2 * h, QStringLiteral("m/s"));
    right(0.99 * w, 0.5 * h, QStringLiteral("4"));
    right(0.99 * w, 0.9 * h, QStringLiteral("1"));

    // Time and distance labels from the first stroke, clear of the two axis titles.
    const double labelsFrom = DataNav->TextWidth(QStringLiteral("Rate (1/min)")) + 4;
    const double labelsTo = std::min(0.97 * w, w - DataNav->TextWidth(speedTitle) - 1) - 4;
    double next = mStrip.LabelStep, lastEnd = 0;
    for (std::size_t j = 0; j < mStrokeTab.size(); ++j) {
        const StrokeRec& r = mStrokeTab[j];
        const double x = L::StripX(mStrip, int32_t(j));
        DataNav->Circle(x, L::StripRateY(mStrip, h, r.Rate), 1, kRed);
        DataNav->Circle(x, L::StripSpeedY(mStrip, h, r.Speed), 1, kBlue);
        if (x > next) {
            const QString minutes = fmt((r.Time - t0) / 60, "0.0"), metres = fmt(r.Distance - d0, "0");
            const double width = std::max(DataNav->TextWidth(minutes), DataNav->TextWidth(metres));
            if (x >= labelsFrom && x + width <= labelsTo && x >= lastEnd) {
                DataNav->ForeColor = kBlack;
                text(x, 1, minutes);
                text(x, 20, metres);
                lastEnd = x + width + 4;
            }
            next += mStrip.LabelStep;
        }
    }
    DataNav->ForeColor = kGrey;
    DataNav->Line(mNavCurX, 0, mNavCurX, h);
    DataNav->ForeColor = kGreen;
    DataNav->Line(mNavSelX1, 0, mNavSelX1, h);
    DataNav->Line(mNavSelX2, 0, mNavSelX2, h);
}

void fData02view::ZoomOut() { setXScale(L::ZoomOut(gXScale)); }

void fData02view::ZoomIn() { setXScale(L::ZoomIn(gXScale)); }

void fData02view::setXScale(int xScale)
{
    if (xScale == gXScale)
        return;
    gXScale = int16_t(xScale);
    DrawRawData();
    // Every view shares the scale, and the next one opens with it.
    SettingsKeys::Save(QStringLiteral("fData02view"), QStringLiteral("gXScale"));
}

void fData02view::MoveView(double LStep)
{
    mViewStart = L::MoveView(mViewStart, LStep, gXScale, lastSample());
    DrawData();
}

int32_t fData02view::RawXtoLog(double X) const { return L::RawXtoLog(mGeom, X, gXScale, mViewStart); }

void fData02view::PicRect(uint32_t LColor)
{
    PicB->ForeColor = LColor;
    PicB->Line(mSelX1, mRectY1, mSelX2, mRectY1);
    PicB->LineTo(mSelX2, mRectY2);
    PicB->LineTo(mSelX1, mRectY2);
    PicB->LineTo(mSelX1, mRectY1);
}

void fData02view::HScroll1_Change()
{
    mViewStart = L::ScrollViewStart(HScroll1->value(), HScroll1->minimum(), HScroll1->maximum(), lastSample());
    DrawData();
}

// ---------------------------------------------------------------------------
// Cursor and selection

bool fData02view::PicB_KeyDown(int key)
{
    switch (key) {
    case Qt::Key_PageDown: MoveView(1); return true;
    case Qt::Key_PageUp: MoveView(-1); return true;
    case Qt::Key_Down: MoveView(0.5); return true;
    case Qt::Key_Up: MoveView(-0.5); return true;
    case Qt::Key_Delete: fDelete(); return true;
    default: return false;
    }
}

void fData02view::PicB_MouseUp(double X)
{
    mClickX = X;
    mCursor = RawXtoLog(X);
    if (mCursor > lastSample())
        return;
    if (hasSample(mCursor)) {
        fill(txtCur[0], fmt(mData(0, mCursor), "0.0"));
        if (DataViewEdit::kDistRow <= mData.LastRow())
            lbCurDist->setText(fmt(mData(DataViewEdit::kDistRow, mCursor), "0.00"));
        if (mExtraRows > 0 && std::size_t(mCursor) < mDistCurve.size())
            fill(txtCur[1], fmt(mDistCurve[std::size_t(mCursor)], "0.0"));
    }
    mRawSel = true;
    mStrokeSel = false;
    DrawRawData();
}

void fData02view::DataNav_MouseUp(double X)
{
    if (!(mStrokeXStep > 0))
        return;
    mNavCurX = X;
    const int32_t k = L::StripEntry(X, mStrokeXStep);
    if (hasStroke(k) && hasStroke(1)) {
        const StrokeRec& r = mStrokeTab[std::size_t(k)];
        lbCurTime->setText(QStringLiteral("Time = ") + fmt((r.Time - mStrokeTab[1].Time) / 60, "0.0") +
                           QStringLiteral(" min"));
        lbCurDist->setText(QStringLiteral("Dist = ") + fmt(r.Distance - mStrokeTab[1].Distance, "0") +
                           QStringLiteral(" m"));
    }
    mRawSel = false;
    mStrokeSel = true;
    DrawStrokeData();
}

void fData02view::fSetStartSel()
{
    if (mRawSel) {
        mSelX1 = mClickX;
        const int32_t s = RawXtoLog(mSelX1);
        if (!hasSample(s))
            return;
        mSelStart = s;
        fill(txtSel[1], fmt(mData(0, s), "0.0"));
        DrawRawData();
    } else if (mStrokeSel) {
        // The selection starts where the clicked stroke starts.
        const int32_t first = L::StripEntry(mNavCurX, mStrokeXStep);
        if (!hasStroke(first))
            return;
        mNavSelX1 = mNavCurX;
        mSelStroke1 = first;
        mSelTime1 = mStrokeTab[std::size_t(first)].Time;
        DrawStrokeData();
    }
}

void fData02view::fSetStopSel()
{
    if (mRawSel) {
        mSelX2 = mClickX;
        const int32_t s = RawXtoLog(mSelX2);
        if (!hasSample(s))
            return;
        mSelStop = s;
        fill(txtSel[2], fmt(mData(0, s), "0.0"));
        DrawRawData();
    } else if (mStrokeSel && mNavCurX > mNavSelX1) {
        int32_t k = L::StripEntry(mNavCurX, mStrokeXStep);
        const int32_t lastEntry = int32_t(mStrokeTab.size()) - 1;
        if (lastEntry - k >= 3)
            ++k;
        if (hasStroke(k) && hasStroke(mSelStroke1)) {
            mNavSelX2 = mNavCurX;
            mSelStroke2 = k;
            mSelTime2 = mStrokeTab[std::size_t(k)].Time;
            // The duration and distance of the strokes it counts, as Get Data
            // loads them: not of the stretch before a scan's first stroke.
            const auto counted = k < lastEntry ? DataViewEdit::CountedStrokes(mStrokeTab, mSelStroke1, k)
                                               : std::nullopt;
            const StrokeRec& a = mStrokeTab[std::size_t(counted ? counted->first : mSelStroke1)];
            const StrokeRec& b = mStrokeTab[std::size_t(counted ? counted->second : k)];
            const double dist = b.Distance - a.Distance;
            lbDurationT->setText(DataViewEdit::DurationText(b.Time - a.Time));
            int32_t n = 0;
            double rate = 0, speed = 0;
            Bound bound(*this, false);
            if (mZQR::AverageStrokes(mSelStroke1, mSelStroke2, n, rate, speed)) {
                lbStrokes->setText(QStringLiteral("Strokes=") + Format(n, QStringLiteral("0")));
                lbRate->setText(QStringLiteral("Rate=") + fmt(rate, "0.0"));
                lbSpeed->setText(QStringLiteral("Speed=") + fmt(speed, "0.00"));
                lbDist->setText(QStringLiteral("Distance=") + fmt(dist, "0"));
            }
        }
        DrawStrokeData();
    }
    DrawData();
    selectionStats();
}

void fData02view::selectionStats()
{
    // Marks set in either order describe the samples between them.
    const auto [first, last] = markedSamples();
    if (!hasSample(first) || !hasSample(last))
        return;
    // The selection's own strokes, never the shared count and rate that the
    // live panels keep writing: a selection without a stroke shows none.
    std::optional<mProcess::PeriodStats> all, kept;
    {
        Bound bound(*this, false);
        all = mProcess::RangeStats(first, last);
        if (all)
            kept = mProcess::FilteredRangeStats(first, last, *all);
    }
    mSelDur = mData(0, last) - mData(0, first);
    fill(txtSel[3], fmt(mSelDur, "0.0"));
    fill(txtSel[4], Format(all ? all->Count : 0, QStringLiteral("0")));
    fill(txtSel[5], all ? fmt(all->Rate, "0.0") : QString());
    fill(txtSel[6], all ? fmt(mGlobFunc::SafeDiv(all->PeriodSD, all->Period), "0.0%") : QString());
    // Once Dist has drawn a distance row: the distance of these samples, not
    // read off that row, which Get Data leaves under samples no longer shown.
    const auto dist = mExtraRows > 0 && !mDistCurve.empty() ? selectionDistance(first, last) : std::nullopt;
    if (dist) {
        mSelDist = *dist;
        fill(txtSel[7], fmt(mSelDist, "0.0"));
        if (mSelDur != 0)
            fill(txtSel[8], fmt(mSelDist / mSelDur, "0.00"));
    }
    // The strokes the SD filter keeps of them: none kept is a count of 0.
    fill(txtSel[9], Format(kept ? kept->Count : 0, QStringLiteral("0")));
    fill(txtSel[10], all ? fmt(double(kept ? kept->Count : 0) / all->Count, "0.0%") : QString());
    fill(txtSel[11], kept ? fmt(kept->Rate, "0.0") : QString());
    fill(txtSel[12], kept ? fmt(mGlobFunc::SafeDiv(kept->PeriodSD, kept->Period), "0.0%") : QString());
}

std::optional<double> fData02view::selectionDistance(int32_t start, int32_t stop) const
{
    return DataViewEdit::SelectionDistance(mData, mGlobData::FindChannel(gSess.Calibr, QStringLiteral("Vs")), start,
                                           stop);
}

void fData02view::followNewSamples()
{
    // Works on gData: called while the view is bound, the new samples in place.
    // The rows Dist and Rate added are built anew, as the buttons would build
    // them on samples just loaded (no selection yet).
    if (!mDistCurve.empty()) {
        int32_t stop = 0;
        const int vChan = mGlobData::FindChannel(gSess.Calibr, QStringLiteral("Vs"));
        if (!DataViewEdit::DistanceCurve(mData, vChan, 0, stop, mDistCurve))
            mDistCurve.assign(std::size_t(std::max(lastSample(), 0)) + 1, 0.0);
    }
    if (!mRateList.empty())
        mRateList = DataViewEdit::RatePoints(DataViewEdit::StrokeEvents());
    // The cursor's boxes show what now lies under it, or nothing.
    const bool under = hasSample(mCursor);
    if (!txtCur[0]->text().isEmpty())
        fill(txtCur[0], under ? fmt(mData(0, mCursor), "0.0") : QString());
    if (!txtCur[1]->text().isEmpty())
        fill(txtCur[1], under && std::size_t(mCursor) < mDistCurve.size()
                            ? fmt(mDistCurve[std::size_t(mCursor)], "0.0")
                            : QString());
    if (mRawSel)
        lbCurDist->setText(under && DataViewEdit::kDistRow <= mData.LastRow()
                               ? fmt(mData(DataViewEdit::kDistRow, mCursor), "0.00")
                               : QString());
}

void fData02view::SelAllStrokes()
{
    // Works on gData: called while the view is bound.
    int32_t pos = 0;
    const int32_t last = gData.LastSample() - 1;
    mProcess::CycleEvent e;
    if (!mProcess::FindNextCycle(pos, last, e))
        return;
    const int32_t firstFound = pos - 1;
    mSelStart = pos;
    while (mProcess::FindNextCycle(pos, last, e) && pos <= last)
        mSelStop = pos;
    // The marks take in the first catch: the statistics, Proc Sel and Proc
    // Strokes scan from the start mark, and a scan starting after a catch, or
    // within the values the detector reads before it, does not see it. So the
    // start mark goes the detector's look-back before the first catch, and
    // they count every stroke between the first catch and the last.
    if (const auto start = mProcess::ScanStartFor(firstFound))
        mSelStart = *start;
    selectionStats();
}

// ---------------------------------------------------------------------------
// Editing and export

void fData02view::fDelete()
{
    // A cut needs both ends marked; marks in either order cut the samples between them.
    if (!mSelStop) {
        Dialogs::MsgBox(QStringLiteral("Delete cuts out the samples from the start mark to the stop mark, and no stop "
                                       "is marked: nothing was deleted."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    auto [start, stop] = markedSamples();
    if (start == stop) {
        Dialogs::MsgBox(QStringLiteral("Delete cuts out the samples from the start mark to the stop mark, and both "
                                       "marks are on one sample: nothing was deleted."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    const int32_t lastBefore = lastSample();
    if (!DataViewEdit::DeleteSamples(mData, mDataPos, start, stop))
        return;
    // The distance and rate rows stay under the samples they were built on.
    DataViewEdit::CutNumberRows(mDistCurve, mRateList, lastBefore, start, stop);
    mSelStart = 0;
    mSelStop.reset();
    DrawData();
}

void fData02view::cmdTrim_Click()
{
    if (mStrokeTab.size() < 2)
        return;
    const auto kept = DataViewEdit::TrimStrokes(mStrokeTab, mSelStroke1, mSelStroke2);
    if (!kept)
        return;
    mSelStart = 0;
    mSelStop.reset();
    mSelStroke1 = 0;
    mSelStroke2 = *kept;
    DrawData();
}

bool fData02view::refuseStrokeSelection(const QString& what, bool emptyToo)
{
    // The start mark takes the entry where its stroke starts and the stop the
    // one that ends its stroke: a start set on or right of the stop leaves no
    // stroke between them. Unmarked (both 0), Save Data takes the whole log.
    const bool unmarked = mSelStroke1 == 0 && mSelStroke2 == 0;
    if (mSelStroke1 < mSelStroke2 || (unmarked && !emptyToo))
        return false;
    Dialogs::MsgBox(QStringLiteral("The stroke selection is empty or backwards: nothing was ") + what + u'.',
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"));
    return true;
}

void fData02view::cmdGetRawData_Click()
{
    if (mStrokeTab.size() < 2) {
        DrawRawData();
        return;
    }
    if (refuseStrokeSelection(QStringLiteral("loaded"), true)) {
        DrawRawData();
        return;
    }
    mZQR::RangeRead read;
    {
        Bound bound(*this);
        mZQR::SaveStrokeTable(gRawInFileName);
        mSelStart = 0;
        mSelStop.reset();
        // The strokes the "Sample" frame counts, not the stretch before a
        // scan's first stroke: their samples, with half a stroke either side
        // for the stroke detection to find their first and last catches.
        if (const auto span = DataViewEdit::SelectedStrokes(gStrokeTab, mSelStroke1, mSelStroke2)) {
            const int32_t first = span->First;
            int32_t from = span->From, to = span->To;
            gSelStartT = span->StartT;
            gSelFinishT = span->FinishT;
            if (mZQR::ReadRawRange(gRawInFileName, from, to, &read)) {
                takeLoaded(bound.Samples(), true);
                // New samples are shown from their start: a view start paged to
                // in the samples before could lie past their end, a blank plot.
                mViewStart = 0;
                // Of strokes only partly held, the part is the range a processed
                // sample stores: from the first stroke's start to the last sample.
                if (read.Cut()) {
                    const auto at = std::lower_bound(mDataPos.begin(), mDataPos.end(),
                                                     gStrokeTab[std::size_t(first)].Pos);
                    const int32_t s = at == mDataPos.end() ? 0 : int32_t(at - mDataPos.begin());
                    gSelFinishT = gSelStartT + heldSpan() - (hasSample(s) ? mData(0, s) : 0.0);
                }
                followNewSamples();
                SelAllStrokes();
            } else {
                Dialogs::MsgBox(kCantOpen + gRawInFileName);
            }
        }
    }
    DrawRawData();
    if (read.Cut())
        tellCut(read, QStringLiteral("the strokes selected"), QStringLiteral("their"),
                QStringLiteral("Select fewer strokes to see the rest."));
}

void fData02view::cmdSaveStrokes_Click()
{
    // A view that scanned nothing has no table to write over the session's.
    if (mStrokeTab.size() < 2)
        return;
    // The table is named after the session, beside its file.
    if (!mGlobData::RequireSession(QStringLiteral("The stroke table was not saved.")))
        return;
    Bound bound(*this, false);
    mZQR::SaveStrokeTable(gRawInFileName);
}

void fData02view::fSaveData()
{
    gDistReal = NumText::Val(txtInps[0]->text());
    gTimeReal = NumText::Val(txtInps[1]->text());
    // Only packets of a raw log can be saved; a primary data file has none.
    if (mRawInFN.isEmpty())
        return;
    const bool plotSelection = mSelStart != 0 || mSelStop.has_value();
    const bool strokes = !(mRawSel && plotSelection) && mStrokeSel;
    // Only a backwards one is refused: unmarked, a scanned strip's entries 0 and 0 save the whole log.
    if (strokes && refuseStrokeSelection(QStringLiteral("saved"), false))
        return;
    if (!gMainForm)
        return;
    const QString path = gMainForm->ExecComDlg(QStringLiteral("Save Raw Data as text"), QStringLiteral("zqr"),
                                                QStringLiteral("Out"), QString());
    if (path.isEmpty())
        return;
    // Never over the log being read.
    if (sameFile(path, mRawInFN)) {
        Dialogs::MsgBox(kCantOpen + path);
        return;
    }
    if (!QFileInfo(mRawInFN).isReadable()) {
        Dialogs::MsgBox(kCantOpen + mRawInFN);
        return;
    }
    Bound bound(*this);
    bool ok = false;
    if (mRawSel && plotSelection) {
        // The packets of the selected samples, found by their byte positions.
        const bool inStep = int64_t(mDataPos.size()) == int64_t(lastSample()) + 1;
        const auto [first, last] = markedSamples();
        if (!inStep || !hasSample(first) || !hasSample(last))
            return;
        const std::vector<int32_t> starts(mDataPos.begin() + first, mDataPos.begin() + last + 1);
        ok = mZQR::CopyRawPackets(path, starts);
    } else if (strokes) {
        if (!hasStroke(mSelStroke1) || !hasStroke(mSelStroke2))
            return;
        int32_t from = 0, to = 0;
        if (mSelStroke1 == 0 && mSelStroke2 == 0) {
            // Unmarked: the whole log.
            gSelStartT = gSelFinishT = 0;
        } else {
            // The bytes Get Data reads for these strokes, so that the log
            // saved holds the catches that begin and end them and reads back
            // as the strokes selected.
            const auto span = DataViewEdit::SelectedStrokes(gStrokeTab, mSelStroke1, mSelStroke2);
            if (!span)
                return;
            from = span->From;
            to = span->To;
            gSelStartT = span->StartT;
            gSelFinishT = span->FinishT;
        }
        ok = mZQR::CopyRawRange(path, from, to);
    } else {
        int32_t from = 0, to = 0;
        ok = mZQR::CopyRawRange(path, from, to);
    }
    if (!ok)
        Dialogs::MsgBox(kCantOpen + path);
}

void fData02view::fExport()
{
    if (lastSample() < 0)
        return;
    if (mSelStart == 0 && !mSelStop) {
        const auto a = Dialogs::MsgBox(QStringLiteral("The selection is not set. Do you want to export the whole sample?"),
                                       Dialogs::Buttons::OKCancel, QStringLiteral("Warning!"));
        if (a != Dialogs::Answer::OK)
            return;
        mSelStart = 0;
        mSelStop = lastSample();
    }
    // Marks set in either order select the samples between them, a start
    // alone those from it to the end; the export starts before the last sample.
    const auto [first, last] = markedSamples();
    if (first >= lastSample()) {
        Dialogs::MsgBox(QStringLiteral("The selection starts at the last sample: nothing was exported."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"));
        return;
    }
    if (!gMainForm)
        return;
    const QString path = gMainForm->ExecComDlg(QStringLiteral("Save Raw Data as text"), QStringLiteral("txt"),
                                                QStringLiteral("Out"), QString());
    if (path.isEmpty())
        return;
    Bound bound(*this, false);
    mBinIO::ExportSamplesText(path, first, last);
}

void fData02view::fWriteData()
{
    const QString source = mDType == 0 ? mRawFN : mDType == 1 ? mPrimFN : QString();
    if (source.isEmpty())
        return;
    QString folder, name, ext;
    mGlobFunc::SplitPath(source, folder, name, ext);
    const QString path = folder + name + u'_' + ext.mid(1, 3) + QStringLiteral(".txt");
    const auto [first, last] = markedSamples();
    Bound bound(*this, false);
    mBinIO::ExportSamplesText(path, first, last);
}

void fData02view::Filter()
{
    if (refuseFilterBox())
        return;
    gStdFilter = *SettingsKeys::StdFilterFromText(txtFilter->text());
    // The view's own samples, changed in place through its own handle.
    mBinIO::RebaseTime(mData);
    mBinIO::ComputeDiffStats(mData);
    SetUpPoly();
    DrawData();
}

void fData02view::txtFilter_Change()
{
    // A factor of 0 or less keeps no stroke period, and a stored one would be
    // read at every later start: only a positive number is taken and stored.
    if (const auto v = SettingsKeys::StdFilterFromText(txtFilter->text())) {
        gStdFilter = *v;
        SettingsKeys::Save(QStringLiteral("Options"), QStringLiteral("StdFilter"));
    }
}

bool fData02view::refuseFilterBox()
{
    if (SettingsKeys::StdFilterFromText(txtFilter->text()))
        return false;
    // The factor in use goes back into the box before the message, so the
    // focus the message takes finds nothing more to refuse.
    fill(txtFilter, SettingsKeys::StdFilterText(gStdFilter));
    Dialogs::MsgBox(QStringLiteral("\"FilterSD\" must be a positive number."), Dialogs::Buttons::OK,
                    QStringLiteral("Warning!"));
    return true;
}

void fData02view::txtInps_Change() { mInpsChanged = true; }

void fData02view::ShowDist()
{
    gVChan = mGlobData::FindChannel(gSess.Calibr, QStringLiteral("Vs"));
    if (gVChan < 0) {
        Dialogs::MsgBox(QStringLiteral("The channel table has no speed channel \"Vs\": no distance row was added."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    // The samples the processing takes: between the marks in either order, up to the last without a stop mark.
    auto [first, last] = processedSamples();
    if (!DataViewEdit::DistanceCurve(mData, gVChan, first, last, mDistCurve))
        return;
    ++mExtraRows;
    SetUpPoly();
    DrawData();
}

void fData02view::ShowRate()
{
    std::vector<DataViewEdit::StrokeEvent> events;
    {
        Bound bound(*this, false);
        events = DataViewEdit::StrokeEvents();
    }
    mRateList = DataViewEdit::RatePoints(events);
    if (events.empty()) {
        Dialogs::MsgBox(QStringLiteral("No stroke was found in the samples: no rate row was added."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    ++mExtraRows;
    SetUpPoly();
    DrawData();
}

void fData02view::cmdAccVel_Click()
{
    // Like a cut, it needs both ends marked, in either order.
    if (!mSelStop) {
        Dialogs::MsgBox(QStringLiteral("Acc. to Vel. integrates from the start mark to the stop mark, and no stop is "
                                       "marked: nothing was changed."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    const auto [first, last] = markedSamples();
    QString why;
    if (first == last)
        why = QStringLiteral("both marks are on one sample");
    else if (!DataViewEdit::AccToVel(mData, first, last))
        why = QStringLiteral("the samples have no channel 15 (velocity) to take it");
    if (!why.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Acc. to Vel. integrates from the start mark to the stop mark, and ") + why +
                            QStringLiteral(": nothing was changed."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
}

// ---------------------------------------------------------------------------
// Commands and keys

void fData02view::CmdArr_Click(int Index)
{
    // Commands that read the samples have nothing to do without them; the
    // marks also work on the stroke strip, and Save Data copies strokes.
    const bool needsSamples = Index == 4 || Index == 5 || Index == 6 || Index == 7 || Index >= 10;
    if (needsSamples && refuseWithoutSamples())
        return;
    switch (Index) {
    case 0: fSaveData(); break;
    case 1: fExport(); break;
    case 2: ZoomOut(); break;
    case 3: ZoomIn(); break;
    case 4: ShowDist(); break;
    case 5: ShowRate(); break;
    case 6: Filter(); break;
    case 7: fDelete(); break;
    case 8: fSetStartSel(); break;
    case 9: fSetStopSel(); break;
    case 10: {
        auto [first, last] = processedSamples();
        Bound bound(*this, false);
        mProcess::ExportStrokeTable(first, last);
        break;
    }
    case 11: {
        Bound bound(*this);
        fProcAll();
        break;
    }
    case 12: {
        Bound bound(*this);
        fProcSel();
        break;
    }
    case 13: {
        Bound bound(*this);
        fProcSplits();
        break;
    }
    case 14: {
        Bound bound(*this);
        fProcStart();
        break;
    }
    default: break;
    }
}

bool fData02view::refuseWithoutSamples()
{
    if (lastSample() >= 0)
        return false;
    QString text = QStringLiteral("The data view holds no samples: nothing was done.");
    if (mStrokeTab.size() > 1)
        text += QStringLiteral("\n\nMark strokes on the stroke strip with \"1 Start\" and \"2 Stop\", then load their "
                               "samples with \"Get Data\".");
    Dialogs::MsgBox(text, Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return true;
}

void fData02view::cmdPlotProc_Click()
{
    if (refuseWithoutSamples())
        return;
    Bound bound(*this);
    fPlotProc();
}

bool fData02view::Form_KeyDown(int key, const QString& text, bool toPlot)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mInpsChanged)
            fSaveData();
        close();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Delete:
        // The plot acts on the keys it receives; elsewhere the key only brings the focus to it.
        if (toPlot)
            return PicB_KeyDown(key);
        PicB->setFocus();
        return false;
    default:
        break;
    }
    if (text == u"O" || text == u"o") {
        ZoomOut();
        return true;
    }
    if (text == u"I" || text == u"i") {
        ZoomIn();
        return true;
    }
    if (text == u"X" || text == u"x") {
        fExport();
        return true;
    }
    return false;
}

bool fData02view::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFilter && event->type() == QEvent::FocusOut) {
        // Not for a menu or another program taking the focus for a while.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // Refused once the click that took the focus away has done its work: a
        // message in the middle of it would leave its button held down.
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    refuseFilterBox();
            });
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            Form_KeyDown(k->key(), k->text(), watched == PicB))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void fData02view::keyPressEvent(QKeyEvent* e)
{
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        Form_KeyDown(e->key(), e->text(), false))
        return;
    QWidget::keyPressEvent(e);
}
