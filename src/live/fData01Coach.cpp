#include "live/fData01Coach.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "live/KeyNote.h"
#include "live/PanelPlace.h"
#include "live/mTargets.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kSection = QStringLiteral("fData01Coach");

// Design places of the first label of each array; the others follow by mColW and mRowH.
const QRect kVarName0(170, 76, 90, 22);
const QRect kTarget0(170, 100, 90, 24);
const QRect kSeatName0(8, 132, 158, 26);
const QRect kCell0(170, 132, 90, 26);
// Oar values 0 to 7: a target column beyond them has no value to show.
constexpr int kMaxColumns = cOarVars::kValsLast + 1;

QString fmt(double v, const char* pattern) { return NumText::Format(v, QString::fromLatin1(pattern)); }

void setColour(QLabel* l, uint32_t colour)
{
    QPalette p = l->palette();
    const QColor c = ToQColor(colour);
    // The cells are written on every sample of a recovery: the same colour
    // again would repaint them all for nothing.
    if (p.color(QPalette::WindowText) == c)
        return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

uint32_t curveColour(int i)
{
    return i >= 0 && i < int(gRGBArr.size()) ? uint32_t(gRGBArr[std::size_t(i)]) & 0xFFFFFF : 0;
}

// What the table's layout is made from: the session's boat type and the
// number of seats its crew table has.
struct Layout {
    TakenRows Rows;
    QString BoatType;
    int16_t Seats = 0;
};

Layout currentLayout()
{
    Layout l;
    l.BoatType = l.Rows.Text(gSess.Sess.BoatType);
    l.Seats = int16_t(l.Rows.Value(std::max(0, UBound(gSess.Crew))));
    return l;
}

} // namespace

QLabel* fData01Coach::newLabel(const QString& name, const QString& caption, const QRect& at)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    // Of a fixed size: a new text (the time, every tenth of a second) then
    // never has the panel's window laid out again.
    l->setFixedSize(at.size());
    l->move(at.topLeft());
    return l;
}

fData01Coach::fData01Coach(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fData01Coach"));
    setWindowTitle(QStringLiteral("Coach's panel"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    Tag = QStringLiteral("D");
    // It takes the unit's data: the main window's port stays open while it is.
    mComFast::HoldDataPort(this);

    // Time, strokes and rates along the top.
    lbLabs.assign(5, nullptr);
    lbData.assign(4, nullptr);
    const struct {
        int lab, data, x, w;
        const char* caption;
    } top[4] = {{0, 0, 8, 64, "Time (s)"},
                {1, 1, 150, 60, "Strokes"},
                {3, 2, 282, 112, "Rate this stroke"},
                {4, 3, 470, 92, "Rate average"}};
    for (const auto& t : top) {
        lbLabs[std::size_t(t.lab)] =
            newLabel(QStringLiteral("lbLabs_%1").arg(t.lab), QString::fromLatin1(t.caption), QRect(t.x, 8, t.w, 26));
        QLabel* d = newLabel(QStringLiteral("lbData_%1").arg(t.data), QString(), QRect(t.x + t.w, 8, 62, 26));
        QFont f = d->font();
        f.setPointSize(13);
        f.setBold(true);
        d->setFont(f);
        lbData[std::size_t(t.data)] = d;
    }
    Label1 = newLabel(QStringLiteral("Label1"), QStringLiteral("Targets for:"), QRect(8, 42, 90, 24));
    lbTargGroup = newLabel(QStringLiteral("lbTargGroup"), QStringLiteral("Target Group"), QRect(100, 42, 400, 24));
    QFont bold = lbTargGroup->font();
    bold.setBold(true);
    lbTargGroup->setFont(bold);

    lbSeatName.push_back(newLabel(QStringLiteral("lbSeatName_0"), QStringLiteral("Name 1"), kSeatName0));
    lbVarName.push_back(newLabel(QStringLiteral("lbVarName_0"), QStringLiteral("Var1"), kVarName0));
    lbVarName[0]->setAlignment(Qt::AlignCenter);
    auto* box = new NumBox(this);
    box->setObjectName(QStringLiteral("txtTargets_0"));
    box->setGeometry(kTarget0);
    box->setAlignment(Qt::AlignRight);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    txtTargets.push_back(box);
    QLabel* cell = newLabel(QStringLiteral("lbV_0"), QString(), kCell0);
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont cf = cell->font();
    cf.setPointSize(13);
    cf.setBold(true);
    cell->setFont(cf);
    lbV.push_back(cell);
    lbSeatName[0]->setFont(bold);
    lbSeatName[0]->hide();
    lbVarName[0]->hide();
    txtTargets[0]->hide();
    lbV[0]->hide();

    // Display and sculling modes, and the two commands.
    auto option = [](QGroupBox* frame, const QString& name, const QString& caption, int y) {
        auto* r = new QRadioButton(caption, frame);
        r->setObjectName(name);
        r->setGeometry(10, y, 180, 22);
        r->setFocusPolicy(Qt::NoFocus);
        return r;
    };
    frDisplay = new QGroupBox(QStringLiteral("Display"), this);
    frDisplay->setObjectName(QStringLiteral("frDisplay"));
    opDisplay = {option(frDisplay, QStringLiteral("opDisplay_0"), QStringLiteral("The latest stroke"), 22),
                 option(frDisplay, QStringLiteral("opDisplay_1"), QStringLiteral("Average"), 46)};
    frScull = new QGroupBox(QStringLiteral("Sculling"), this);
    frScull->setObjectName(QStringLiteral("frScull"));
    opScull = {option(frScull, QStringLiteral("opScull_0"), QStringLiteral("Right + Left"), 22),
               option(frScull, QStringLiteral("opScull_1"), QStringLiteral("Separate"), 46)};
    auto* displayGroup = new QButtonGroup(this);
    auto* scullGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        displayGroup->addButton(opDisplay[std::size_t(i)], i);
        scullGroup->addButton(opScull[std::size_t(i)], i);
    }
    cmdStart = new QPushButton(QStringLiteral("St&art logging (Space)"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdExit = new QPushButton(QStringLiteral("Exit (ESC)"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Space and Esc belong to the window, whatever was clicked last.
    cmdStart->setFocusPolicy(Qt::NoFocus);
    cmdExit->setFocusPolicy(Qt::NoFocus);

    // 1. Modes from the settings store (the place follows once the window stands in the main window).
    mDisplayMode = SettingsKeys::ReadInt(kSection, QStringLiteral("mDisplayMode"));
    mScullMode = SettingsKeys::ReadInt(kSection, QStringLiteral("mScullMode"));
    if (mDisplayMode < 0 || mDisplayMode > 1)
        mDisplayMode = 0;
    if (mScullMode < 0 || mScullMode > 1)
        mScullMode = 0;
    opDisplay[std::size_t(mDisplayMode)]->setChecked(true);
    opScull[std::size_t(mScullMode)]->setChecked(true);
    connect(displayGroup, &QButtonGroup::idClicked, this, &fData01Coach::opDisplay_Click);
    connect(scullGroup, &QButtonGroup::idClicked, this, &fData01Coach::opScull_Click);
    connect(cmdStart, &QPushButton::clicked, this, &fData01Coach::cmdStart_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fData01Coach::cmdExit_Click);

    // 2. A recording that runs goes on into the panel: it ends at the user's word.
    RecordingChanged();
    gDTcur = gDT;
    lbKeyNote = KeyNote::Make(this, Label1->font());
    openStroke();

    // 3. to 5. Steps, boat, oars, rows, targets and columns.
    mColW = 1.2 * kVarName0.width();
    mRowH = 1.2 * kSeatName0.height();
    Layout layout = currentLayout();
    mLayout = std::move(layout.Rows);
    mBoatType = layout.BoatType;
    mSeatN = layout.Seats;
    SetupOars();
    InitNameLabs();
    AdjustTargets();
    InitDataLabs();
    placeCommands();
}

fData01Coach::~fData01Coach() = default;

// ---------------------------------------------------------------- layout

void fData01Coach::SetupOars()
{
    const QString& t = mBoatType;
    mOars.clear();
    if (t == u"2-" || t == u"4-" || t == u"8+") {
        mIsScull = false;
        mOarN = mSeatN;
        for (int s = 1; s <= mSeatN; ++s) {
            mOars.push_back(std::make_unique<cOarVars>());
            mOars.back()->InitVars(int16_t(s), 0);
        }
    } else if (t == u"1x" || t == u"2x" || t == u"4x") {
        mIsScull = true;
        mOarN = int16_t(2 * mSeatN);
        for (int s = 1; s <= mSeatN; ++s) {
            mOars.push_back(std::make_unique<cOarVars>());
            mOars.back()->InitVars(int16_t(s), 3);
            mOars.push_back(std::make_unique<cOarVars>());
            mOars.back()->InitVars(int16_t(s), 4);
        }
    } else {
        mIsScull = false;
        mOarN = 0;
    }
}

int fData01Coach::Rows() const
{
    return mIsScull && mScullMode == 1 ? mOarN : mSeatN;
}

QLabel* fData01Coach::Cell(int row, int column) const
{
    const int rows = Rows();
    const int k = column * rows + row;
    return row >= 0 && row < rows && column >= 0 && k < int(lbV.size()) ? lbV[std::size_t(k)] : nullptr;
}

void fData01Coach::InitNameLabs()
{
    auto label = [this](int k) {
        if (k >= int(lbSeatName.size())) {
            QLabel* l = newLabel(QStringLiteral("lbSeatName_%1").arg(k), QString(),
                                 kSeatName0.translated(0, int(std::lround(mRowH * k))));
            l->setFont(lbSeatName[0]->font());
            lbSeatName.push_back(l);
        }
        return lbSeatName[std::size_t(k)];
    };
    auto name = [](int s) { return s < int(gSess.Crew.size()) ? gSess.Crew[std::size_t(s)].Name : QString(); };
    if (mIsScull && mScullMode == 1) {
        for (int s = 1; s <= mSeatN; ++s) {
            QLabel* right = label(2 * s - 2);
            right->setText(name(s) + QStringLiteral(" Right"));
            setColour(right, curveColour(2 * s - 1));
            QLabel* left = label(2 * s - 1);
            left->setText(name(s) + QStringLiteral(" Left"));
            setColour(left, curveColour(2 * s));
        }
    } else {
        for (int s = 1; s <= mSeatN; ++s) {
            QLabel* l = label(s - 1);
            l->setText(name(s));
            setColour(l, curveColour(s));
        }
    }
    for (int k = 0; k < Rows() && k < int(lbSeatName.size()); ++k)
        lbSeatName[std::size_t(k)]->show();
}

void fData01Coach::AdjustTargets()
{
    const bool perScull = mIsScull && mScullMode == 1;
    mTargets = gIsTargVals > 0 ? mLiveStroke::CoachTargets(perScull) : std::vector<double>{};
    lbTargGroup->setText(gIsTargVals > 0 ? mTargets::gCurTarget.GroupName : QStringLiteral("No Targets available"));
}

void fData01Coach::InitDataLabs()
{
    if (gIsTargVals <= 0 || mTargets::gTargets.empty())
        return;
    const auto& names = mTargets::gTargets[0].Values;
    const int rows = Rows();
    const int columns = std::min<int>(int(names.size()), kMaxColumns);
    lbV.resize(std::size_t(std::max(1, columns * rows)), nullptr);
    for (int i = 0; i < columns; ++i) {
        const int dx = int(std::lround(mColW * i));
        if (i >= int(lbVarName.size())) {
            QLabel* l = newLabel(QStringLiteral("lbVarName_%1").arg(i), QString(), kVarName0.translated(dx, 0));
            l->setAlignment(lbVarName[0]->alignment());
            lbVarName.push_back(l);
            auto* box = new NumBox(this);
            box->setObjectName(QStringLiteral("txtTargets_%1").arg(i));
            box->setGeometry(kTarget0.translated(dx, 0));
            box->setAlignment(Qt::AlignRight);
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            txtTargets.push_back(box);
        }
        lbVarName[std::size_t(i)]->setText(names[std::size_t(i)].toString());
        lbVarName[std::size_t(i)]->show();
        // A target row shorter than the header has no target for the last columns.
        txtTargets[std::size_t(i)]->setText(i < int(mTargets.size()) ? fmt(mTargets[std::size_t(i)], "0.0")
                                                                      : QString());
        txtTargets[std::size_t(i)]->show();
        for (int r = 0; r < rows; ++r) {
            const std::size_t k = std::size_t(i * rows + r);
            if (!lbV[k]) {
                QLabel* c = newLabel(QStringLiteral("lbV_%1").arg(k), QString(),
                                     kCell0.translated(dx, int(std::lround(mRowH * r))));
                c->setAlignment(lbV[0]->alignment());
                c->setFont(lbV[0]->font());
                lbV[k] = c;
            }
            lbV[k]->show();
        }
        mVarN = int16_t(i + 1);
    }
}

void fData01Coach::placeCommands()
{
    const int rows = std::max(1, Rows());
    const int y = kCell0.top() + int(std::lround(mRowH * rows)) + 12;
    frDisplay->setGeometry(8, y, 200, 76);
    frScull->setGeometry(216, y, 200, 76);
    cmdStart->setGeometry(428, y + 6, 190, 30);
    cmdExit->setGeometry(428, y + 42, 190, 30);
    const int columns = std::max<int>(1, mVarN);
    const int right = std::max(630, kCell0.left() + int(std::lround(mColW * columns)) + 8);
    setMinimumSize(right, y + 86);
    placeKeyNote();
}

void fData01Coach::placeKeyNote()
{
    // Over the time, strokes and rates, which stand still without a key
    // channel: the top of the panel is seen at any size.
    KeyNote::Place(lbKeyNote, 4, 4, width() - 8, 34);
}

void fData01Coach::openStroke()
{
    mGlobData::ResolveKeyChannels();
    mStroke = {};
    mStroke.TakeChannel();
    KeyNote::Show(lbKeyNote, mStroke.mKey.mKeyBad);
}

// ---------------------------------------------------------------- per sample

void fData01Coach::DrawData()
{
    lbData[0]->setText(fmt(mStroke.mElapsed, "00.0"));
    if (CheckCycle()) {
        // The first stroke starts the count and has no rate; the average is the
        // mean of the strokes' rates.
        const StrokeTally& s = mStroke.Tally();
        lbData[1]->setText(fmt(s.Count, "0"));
        if (s.Count > 0) {
            lbData[2]->setText(fmt(s.Rate, "00.0"));
            lbData[3]->setText(fmt(s.MeanRate, "00.0"));
        }
    }
    if (mIsScull && mScullMode == 0) {
        for (int s = 1; s <= mSeatN; ++s) {
            cOarVars& port = *mOars[std::size_t(2 * s - 2)];
            cOarVars& starboard = *mOars[std::size_t(2 * s - 1)];
            port.CalcData();
            starboard.CalcData();
            if (port.IsStroke && starboard.IsStroke)
                showValues(s - 1, starboard, &port);
        }
    } else {
        for (int k = 0; k < mOarN; ++k) {
            cOarVars& oar = *mOars[std::size_t(k)];
            oar.CalcData();
            if (oar.IsStroke)
                showValues(k, oar, nullptr);
        }
    }
}

void fData01Coach::NewTables()
{
    // The key channel, the layout, each oar's rows and the crew's names as the
    // tables have them now; the count, the time and the cells' last texts stay,
    // and so does every oar whose rows are as they were, with its values.
    mStroke.TakeChannel();
    KeyNote::Show(lbKeyNote, mStroke.mKey.mKeyBad);
    Layout layout = currentLayout();
    if (layout.Rows != mLayout) {
        mLayout = std::move(layout.Rows);
        mBoatType = layout.BoatType;
        mSeatN = layout.Seats;
        relayOut();
        return;
    }
    std::vector<std::unique_ptr<cOarVars>> before = std::move(mOars);
    SetupOars();
    for (std::size_t k = 0; k < mOars.size() && k < before.size(); ++k)
        if (before[k]->Taken == mOars[k]->Taken)
            mOars[k] = std::move(before[k]);
    InitNameLabs();
    placeCommands();
}

void fData01Coach::relayOut()
{
    for (QLabel* l : lbSeatName)
        l->hide();
    // A cell stands where its row and column put it when it was made: with
    // another number of rows they are made again, all but the first.
    for (std::size_t k = 1; k < lbV.size(); ++k)
        delete lbV[k];
    lbV.resize(1);
    lbV[0]->clear();
    lbV[0]->hide();
    SetupOars();
    InitNameLabs();
    AdjustTargets();
    InitDataLabs();
    placeCommands();
}

void fData01Coach::NewSource()
{
    openStroke();
    placeCommands();
    SetupOars();
    for (QLabel* l : lbData)
        l->clear();
    for (QLabel* cell : lbV) {
        if (cell)
            cell->clear();
    }
}

void fData01Coach::showValues(int row, const cOarVars& a, const cOarVars* b)
{
    for (int n = 0; n < mVarN; ++n) {
        auto value = [this, n](const cOarVars& o) {
            return mDisplayMode == 0 ? o.GetLastVal(int16_t(n)) : o.GetAverVal(int16_t(n));
        };
        double v = value(a);
        if (b) {
            // Both sculls of the seat: forces, work and power add up, angles are averaged.
            v += value(*b);
            if (n <= 2)
                v /= 2;
        }
        QLabel* cell = Cell(row, n);
        if (!cell)
            continue;
        cell->setText(fmt(v, "0.0"));
        if (gIsTargVals > 0 && n < int(mTargets.size()))
            setColour(cell, mLiveStroke::TargetColour(v, mTargets[std::size_t(n)]));
    }
}

bool fData01Coach::CheckCycle()
{
    return mStroke.CheckCycle();
}

// ---------------------------------------------------------------- commands

void fData01Coach::cmdStart_Click()
{
    if (gLogOn)
        mBinIO::CloseLog();
    else
        mBinIO::StartLog();
    RecordingChanged();
}

void fData01Coach::RecordingChanged()
{
    // The button says what pressing it does, whichever window started or ended the recording.
    if (gLogOn)
        cmdStart->setText(QStringLiteral("St&op logging (Space)"));
    else if (mBinIO::RecordingWaits())
        cmdStart->setText(QStringLiteral("W&aiting for unit (Space)"));
    else
        cmdStart->setText(QStringLiteral("St&art logging (Space)"));
}

void fData01Coach::cmdExit_Click()
{
    close();
}

void fData01Coach::opDisplay_Click(int Index)
{
    mDisplayMode = int16_t(Index);
}

void fData01Coach::opScull_Click(int Index)
{
    // Applies when the panel is opened next.
    Settings::SaveInt(kSection, QStringLiteral("mScullMode"), Index);
}

void fData01Coach::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        cmdStart_Click();
    else if (e->key() == Qt::Key_Escape)
        cmdExit_Click();
    else
        QWidget::keyPressEvent(e);
}

void fData01Coach::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    PanelPlace::Restore(this, kSection);
}

void fData01Coach::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeKeyNote();
}

void fData01Coach::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (!StartClosing())
        return;
    if (mPlaced)
        PanelPlace::Save(this, kSection);
    Settings::SaveInt(kSection, QStringLiteral("mDisplayMode"), mDisplayMode);
    // It has no play mode: the data view always opens.
    CloseLive(this, {.OpensView = true, .WritesSession = true});
}
