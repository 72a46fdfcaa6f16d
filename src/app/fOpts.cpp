/*
 * The options dialog. It builds seven tabs of boxes, options and colour swatches. The constructor
 * calls Form_Load once, which fills them from the session header, the globals and the stored
 * settings. OK and Apply call SaveMain, which first runs every check in checkBoxes and writes
 * nothing until all pass. The program's settings are then stored through SettingsKeys and the
 * settings file. The session header and the session file are written only when a session is open.
 * One shared instance lives in a guarded pointer, and an event filter on every child turns Enter,
 * Esc, swatch double-clicks and line-width clicks into the dialog's actions.
 */
#include "app/fOpts.h"

#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mMainIni.h"
#include "core/mTextIO.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using namespace mTargets;

namespace {

// Holds the shared dialog as a function-local static. QPointer turns null when the dialog is
// destroyed, and WA_DeleteOnClose destroys it on close, so after a close Default builds a fresh
// one and HasDefault reports false.
QPointer<fOpts>& defaultInstance()
{
    static QPointer<fOpts> p;
    return p;
}

// Sections of the stored settings that load and save pass to SettingsKeys; each key below is read
// and written under one of these four.
const QString kGeneral = QStringLiteral("General");
const QString kAutoSplit = QStringLiteral("AutoSplit");
const QString kCalibration = QStringLiteral("Calibration");
const QString kModels = QStringLiteral("Models");

// System modes of the four mode options, in their order.
constexpr int16_t kSysModes[4] = {61, 66, 67, 68};

// Object names for the members of a control array, the base and the index joined by an underscore,
// e.g. base "opMode" and 2 give "opMode_2".
QString arrayName(const char* base, int i)
{
    return QLatin1String(base) + u'_' + QString::number(i);
}

// Sets the object name and hands back the same pointer, so a widget can be made, named and stored
// in one expression.
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// A NumBox of fixed width, returned as its line-edit base so that number, whole and single read it
// like any other box; 80 pixels unless a width is given.
QLineEdit* newBox(const QString& name, QWidget* parent, int width = 80)
{
    auto* t = named(new NumBox(parent), name);
    t->setFixedWidth(width);
    return t;
}

// A label showing a value, sunken like a read-only box.
QLabel* newValueLabel(const QString& name, QWidget* parent)
{
    auto* l = named(new NumLabel(parent), name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // The minimum width matches the default box width, so value labels line up with the editable
    // boxes beside them; the fixed vertical policy keeps them one line high.
    l->setMinimumWidth(80);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

// Joins the options in a QButtonGroup owned by owner, which makes them exclusive (checking one
// unchecks the rest); each button's id is its array index.
template <std::size_t N>
QButtonGroup* groupOf(std::array<QRadioButton*, N>& options, QObject* owner)
{
    auto* g = new QButtonGroup(owner);
    for (std::size_t i = 0; i < N; ++i)
        g->addButton(options[i], int(i));
    return g;
}

// Index of the selected option, -1 when none is.
template <std::size_t N>
int selectedIndex(const std::array<QRadioButton*, N>& options)
{
    // Scans from index 0 and returns the first checked option, so the index is the value the
    // globals store (key mode, connection, split parameter and so on).
    for (std::size_t i = 0; i < N; ++i)
        if (options[i]->isChecked())
            return int(i);
    return -1;
}

// Selects option Index; a value no option stands for selects none.
template <std::size_t N>
void selectOption(std::array<QRadioButton*, N>& options, int Index)
{
    // Only checks; it never unchecks. An out-of-range value therefore leaves the options as they
    // are, which in a newly built dialog means none checked.
    if (Index >= 0 && Index < int(N))
        options[std::size_t(Index)]->setChecked(true);
}

// The conversions of the boxes: number (leading numeric part, blanks inside
// it ignored, so "1 2" is 12), whole number (rounded half-even, 16 bits) and single.
double number(const QLineEdit* t)
{
    QString text = t->text();
    // Only spaces and tabs are removed here; any other character reaches NumText::Val as typed,
    // and Val keeps just the leading numeric part.
    text.removeIf([](QChar c) { return c == u' ' || c == u'\t'; });
    return NumText::Val(text);
}
// checkBoxes tests each box read this way with fitsWhole before SaveMain converts it, so the value
// passed to ToInt16 has already been found to lie within its range.
int16_t whole(const QLineEdit* t) { return NumText::ToInt16(number(t)); }
float single(const QLineEdit* t) { return float(number(t)); }
int16_t state(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

// Rounds before comparing, so the test matches what whole stores. For example, 32767.4 rounds to
// 32767 and passes, while 32767.5 rounds half-even to 32768 and is refused; the default range is
// that of a 16-bit value.
bool fitsWhole(const QLineEdit* t, double lo = -32768, double hi = 32767)
{
    const double r = NumText::RoundHalfEven(number(t));
    return r >= lo && r <= hi;
}

// "Processing Runs" converts the whole text, not its leading number.
std::optional<int16_t> procRuns(const QString& text)
{
    // The whole trimmed text must parse in the C locale, so "3x" is refused although number would
    // read 3 from it. Infinities and NaN are refused too. The result is rounded half-even, e.g.
    // "2.5" gives 2, and must fit 16 bits.
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double r = NumText::RoundHalfEven(v);
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return int16_t(r);
}

// One overload for each stored type, so int, float and double values each reach NumText::Format as
// they are kept.
QString fmt(double v, const char* pattern) { return NumText::Format(v, QLatin1String(pattern)); }
QString fmt(float v, const char* pattern) { return NumText::Format(v, QLatin1String(pattern)); }
QString fmt(int v, const char* pattern) { return NumText::Format(v, QLatin1String(pattern)); }

// Sets the palette's Window colour; the swatch shows it because buildColorsTab turns on
// autoFillBackground. ToQColor converts the 32-bit colour value kept in gRGBArr.
void setSwatch(QLabel* swatch, uint32_t color)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    swatch->setPalette(p);
}

// The eleven zone values of the live feedback, in the order they are read and stored.
struct Zone {
    // The key load and save pass under the Models section.
    const char* key;
    // The global that Form_Load shows after loading and that SaveMain sets from the box before
    // saving.
    double* global;
    // A pointer to member, so this table can exist before any dialog; Form_Load and SaveMain
    // resolve it per instance with this->*box.
    QLineEdit* fOpts::*box;
    // NumText::Format pattern of the value in its box; the two slopes show two decimals, the other
    // zone values one.
    const char* pattern;
};
// Rows of the Feedback tab: Low, High, Margins, Slope for CF; Low, High, Margins for RSF, which
// has no slope box; then the four for FF.
const Zone kZones[11] = {
    {"gCFLow", &gCFLow, &fOpts::txtCFLow, "0.0"},       {"gCFHigh", &gCFHigh, &fOpts::txtCFHigh, "0.0"},
    {"gCFmarg", &gCFmarg, &fOpts::txtCFmarg, "0.0"},    {"gCFslope", &gCFslope, &fOpts::txtCFslope, "0.00"},
    {"gRSFLow", &gRSFLow, &fOpts::txtRSFLow, "0.0"},    {"gRSFHigh", &gRSFHigh, &fOpts::txtRSFHigh, "0.0"},
    {"gRSFmarg", &gRSFmarg, &fOpts::txtRSFmarg, "0.0"}, {"gFFLow", &gFFLow, &fOpts::txtFFLow, "0.0"},
    {"gFFHigh", &gFFHigh, &fOpts::txtFFHigh, "0.0"},    {"gFFmarg", &gFFmarg, &fOpts::txtFFmarg, "0.0"},
    {"gFFslope", &gFFslope, &fOpts::txtFFslope, "0.00"}};

// Thin wrappers so the call sites can name keys as plain C strings.
void load(const QString& section, const char* key) { SettingsKeys::Load(section, QLatin1String(key)); }
void save(const QString& section, const char* key) { SettingsKeys::Save(section, QLatin1String(key)); }

} // namespace

// Creates the dialog on the first call, and again after the last one was closed and so deleted;
// otherwise returns the one already shown.
fOpts* fOpts::Default()
{
    QPointer<fOpts>& p = defaultInstance();
    if (!p)
        p = new fOpts;
    return p;
}

// Reports whether a dialog exists now without creating one, so callers can test for it without
// opening the dialog.
bool fOpts::HasDefault()
{
    return !defaultInstance().isNull();
}

fOpts::fOpts()
{
    setObjectName(QStringLiteral("fOpts"));
    // Closing deletes the dialog; together with the QPointer in defaultInstance this lets Default
    // create a new one, loaded afresh, the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("The Main Options"));

    // The tabs appear in the order their builders run. The builders also create every widget the
    // later steps use, including the three browse buttons.
    SSTab1 = named(new QTabWidget(this), QStringLiteral("SSTab1"));
    buildCurrentFileTab();
    buildSplitsTab();
    buildColorsTab();
    buildGeneralTab();
    buildCalibrTab();
    buildFeedbackTab();
    buildLanguageTab();

    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdApply = named(new QPushButton(QStringLiteral("Apply"), this), QStringLiteral("cmdApply"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &fOpts::cmdOK_Click);
    connect(cmdApply, &QPushButton::clicked, this, &fOpts::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fOpts::cmdCancel_Click);
    // The browse buttons come from three tabs: 0 on General, 1 on Colors, 2 on Feedback. The index
    // each lambda captures selects the matching target in cmdBrowse_Click, so these connections
    // must follow the tab builders.
    for (int i = 0; i < 3; ++i)
        connect(cmdBrowse[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(SSTab1);
    all->addLayout(buttons);
    // The window takes the layout's size and cannot be resized, so it always fits the largest tab.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Enter and Esc act whichever control has the focus; the swatches and the
    // line-width labels take the mouse.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Runs last, once every box, option and swatch exists, since it writes into all of them.
    Form_Load();
}

// ---------------------------------------------------------------------------
// Layout

void fOpts::buildCurrentFileTab()
{
    // Made without a parent; addTab at the end reparents the page to the tab widget, which then
    // owns it.
    auto* page = named(new QWidget, QStringLiteral("tabCurrentFile"));

    auto* fraMode = named(new QGroupBox(QStringLiteral("Mode"), page), QStringLiteral("fraMode"));
    // Index order matters: SaveMain maps option i to kSysModes[i], and Form_Load maps the stored
    // mode back to these indices.
    const char* modes[4] = {"Master and Slaves", "Slave 16ch (old)", "Slave 8ch", "Slave w.Encoder"};
    auto* mg = new QGridLayout(fraMode);
    for (int i = 0; i < 4; ++i) {
        opMode[std::size_t(i)] = named(new QRadioButton(QLatin1String(modes[i]), fraMode), arrayName("opMode", i));
        mg->addWidget(opMode[std::size_t(i)], i, 0, 1, 2);
    }
    groupOf(opMode, this);
    txtSlavesNum = newBox(QStringLiteral("txtSlavesNum"), fraMode);
    // The txtPage1 and lbInfo1 arrays are filled only at the indices these tabs create (4, 5 and 6
    // for the boxes, 0, 2 and 4 for the labels); the other entries stay unset and are never used.
    txtPage1[6] = newBox(arrayName("txtPage1", 6), fraMode);
    mg->addWidget(new QLabel(QStringLiteral("Slaves Number"), fraMode), 4, 0);
    mg->addWidget(txtSlavesNum, 4, 1);
    mg->addWidget(new QLabel(QStringLiteral("Samples Count"), fraMode), 5, 0);
    mg->addWidget(txtPage1[6], 5, 1);

    auto* fraDep = named(new QGroupBox(QStringLiteral("Dependent Variables"), page), QStringLiteral("fraDependent"));
    auto* dg = new QGridLayout(fraDep);
    // Read-only values derived from the session; Form_Load and SaveMain refresh them after the key
    // channel has been resolved.
    lbInfo1[0] = newValueLabel(arrayName("lbInfo1", 0), fraDep);
    lbInfo1[2] = newValueLabel(arrayName("lbInfo1", 2), fraDep);
    dg->addWidget(new QLabel(QStringLiteral("Channels Number"), fraDep), 0, 0);
    dg->addWidget(lbInfo1[0], 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("Sampling Frequency (Hz)"), fraDep), 1, 0);
    dg->addWidget(lbInfo1[2], 1, 1);
    dg->setRowStretch(2, 1);

    auto* l = new QHBoxLayout(page);
    l->addWidget(fraMode, 0, Qt::AlignTop);
    l->addWidget(fraDep, 0, Qt::AlignTop);
    l->addStretch(1);
    SSTab1->addTab(page, QStringLiteral("Current File"));
}

void fOpts::buildSplitsTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabSplits"));

    auto* fraPar = named(new QGroupBox(QStringLiteral("Split Paremeter"), page), QStringLiteral("fraSplitPar"));
    const char* pars[4] = {"No Splitting", "Time", "Distance", "Strokes"};
    auto* pv = new QVBoxLayout(fraPar);
    for (int i = 0; i < 4; ++i) {
        obSplitPar[std::size_t(i)] =
            named(new QRadioButton(QLatin1String(pars[i]), fraPar), arrayName("obSplitPar", i));
        pv->addWidget(obSplitPar[std::size_t(i)]);
    }
    groupOf(obSplitPar, this);

    txtVChan = newBox(QStringLiteral("txtVChan"), page);
    txtVQ0 = newBox(QStringLiteral("txtVQ0"), page, 110);
    txtVQ1 = newBox(QStringLiteral("txtVQ1"), page, 110);
    txtPieceNum = newBox(QStringLiteral("txtPieceNum"), page);
    auto* speed = new QGridLayout;
    // Caption and box pairs laid out one per grid row in this order.
    const std::pair<const char*, QLineEdit*> rows[4] = {
        {"Speed Channel", txtVChan}, {"Speed Q0", txtVQ0}, {"Speed Q1", txtVQ1}, {"Number of pieces", txtPieceNum}};
    for (int r = 0; r < 4; ++r) {
        speed->addWidget(new QLabel(QLatin1String(rows[r].first), page), r, 0);
        speed->addWidget(rows[r].second, r, 1);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(fraPar);
    left->addLayout(speed);
    left->addStretch(1);

    auto* pieces = new QGridLayout;
    pieces->addWidget(new QLabel(QStringLiteral("Splits"), page), 0, 0, 1, 4);
    for (int i = 0; i < 10; ++i) {
        lPieceLen[std::size_t(i)] = named(new QLabel(QString::number(i + 1), page), arrayName("lPieceLen", i));
        lPieceLen[std::size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        txtPieceLen[std::size_t(i)] = newBox(arrayName("txtPieceLen", i), page, 70);
        // Two columns of five: box i goes to row 1 + i % 5, column pair (i / 5) * 2. For example,
        // box 7, captioned 8, lands in row 3, columns 2 and 3.
        const int row = 1 + i % 5, col = (i / 5) * 2;
        pieces->addWidget(lPieceLen[std::size_t(i)], row, col);
        pieces->addWidget(txtPieceLen[std::size_t(i)], row, col + 1);
    }
    pieces->setRowStretch(6, 1);

    auto* l = new QHBoxLayout(page);
    l->addLayout(left);
    l->addSpacing(24);
    l->addLayout(pieces);
    l->addStretch(1);
    SSTab1->addTab(page, QStringLiteral("Splits"));
}

void fOpts::buildColorsTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabColors"));
    auto* g = new QGridLayout(page);

    // Swatch 0 is the background, drawn twice as wide; swatches 1 to 8 are captioned by their
    // number. Captions use lbColors 0 to 8, the width numbers 9 to 13 and "Picture" 14.
    for (int i = 0; i <= 8; ++i) {
        lbColors[std::size_t(i)] = named(new QLabel(i == 0 ? QStringLiteral("Background") : QString::number(i), page),
                                         arrayName("lbColors", i));
        lbColors[std::size_t(i)]->setAlignment(Qt::AlignCenter);
        // A plain label emits no click signal, so the double-click that opens the colour dialog is
        // caught by eventFilter, which compares the watched widget with these swatches.
        auto* sw = named(new QLabel(page), arrayName("lbColorInp", i));
        sw->setFrameShape(QFrame::Box);
        sw->setAutoFillBackground(true);
        sw->setFixedSize(i == 0 ? 72 : 36, 28);
        sw->setToolTip(QStringLiteral("Double-click to choose the colour"));
        lbColorInp[std::size_t(i)] = sw;
        g->addWidget(lbColors[std::size_t(i)], 0, i, Qt::AlignHCenter);
        g->addWidget(sw, 1, i, Qt::AlignHCenter);
    }

    auto* drawWidth = new QLabel(QStringLiteral("Draw Width"), page);
    g->addWidget(drawWidth, 2, 0, Qt::AlignBottom);
    // Each width choice is a label holding a horizontal line i + 1 pixels thick; a box frame
    // around the label marks the chosen width (setLineWidthBorder), and a left click on it is
    // caught by eventFilter.
    for (int i = 0; i < 5; ++i) {
        lbColors[std::size_t(9 + i)] = named(new QLabel(QString::number(i + 1), page), arrayName("lbColors", 9 + i));
        lbColors[std::size_t(9 + i)]->setAlignment(Qt::AlignCenter);
        auto* box = named(new QLabel(page), arrayName("lbLineWd", i));
        box->setFixedSize(36, 28);
        box->setCursor(Qt::PointingHandCursor);
        auto* line = named(new QFrame(box), arrayName("LineWd", i));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(i + 1);
        line->setFixedHeight(12); // room for the widest line
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(4, 0, 4, 0);
        bl->addWidget(line);
        lbLineWd[std::size_t(i)] = box;
        LineWd[std::size_t(i)] = line;
        g->addWidget(lbColors[std::size_t(9 + i)], 2, 1 + i, Qt::AlignHCenter | Qt::AlignBottom);
        g->addWidget(box, 3, 1 + i, Qt::AlignHCenter);
    }

    lbColors[14] = named(new QLabel(QStringLiteral("Picture"), page), arrayName("lbColors", 14));
    txtBkPicFN = named(new QLineEdit(page), QStringLiteral("txtBkPicFN"));
    // Browse button 1 fills the background picture box and gBackground.
    cmdBrowse[1] = named(new QPushButton(QStringLiteral("Browse..."), page), arrayName("cmdBrowse", 1));
    auto* pic = new QHBoxLayout;
    pic->addWidget(txtBkPicFN, 1);
    pic->addWidget(cmdBrowse[1]);
    g->addWidget(lbColors[14], 4, 0);
    g->addLayout(pic, 4, 1, 1, 8);
    g->setRowMinimumHeight(2, 36);
    g->setRowStretch(5, 1);
    SSTab1->addTab(page, QStringLiteral("Colors"));
}

void fOpts::buildGeneralTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabGeneral"));

    auto* fraConn = named(new QGroupBox(QStringLiteral("Connection"), page), QStringLiteral("fraConnection"));
    auto* cg = new QGridLayout(fraConn);
    // Option index equals the stored gConnection value: 0 for the COM port, 1 for TCP/IP.
    opConnection[0] = named(new QRadioButton(QStringLiteral("COM port"), fraConn), arrayName("opConnection", 0));
    opConnection[1] = named(new QRadioButton(QStringLiteral("TCP/IP"), fraConn), arrayName("opConnection", 1));
    groupOf(opConnection, this);
    txtCOMport = newBox(QStringLiteral("txtCOMport"), fraConn);
    txtTCPaddress = newBox(QStringLiteral("txtTCPaddress"), fraConn, 120);
    txtTCPport = newBox(QStringLiteral("txtTCPport"), fraConn);
    cg->addWidget(opConnection[0], 0, 0);
    cg->addWidget(opConnection[1], 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("COM Port Number"), fraConn), 1, 0);
    cg->addWidget(txtCOMport, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("TCP Address"), fraConn), 2, 0);
    cg->addWidget(txtTCPaddress, 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("TCP port"), fraConn), 3, 0);
    cg->addWidget(txtTCPport, 3, 1);

    auto* fraKey = named(new QGroupBox(QStringLiteral("Stroke Detection"), page), QStringLiteral("fraStrokeDetection"));
    auto* kg = new QGridLayout(fraKey);
    // Option index equals gKeyMode: the two threshold modes first, then the two peak modes.
    const char* keyModes[4] = {"Threshold Decreasing", "Threshold Increasing", "Peak Minimum", "Peak Maximum"};
    for (int i = 0; i < 4; ++i) {
        opKeyMode[std::size_t(i)] =
            named(new QRadioButton(QLatin1String(keyModes[i]), fraKey), arrayName("opKeyMode", i));
        kg->addWidget(opKeyMode[std::size_t(i)], i, 0, 1, 2);
    }
    groupOf(opKeyMode, this);
    // Box 4 holds the key channel's name (stored as the header's KeyChanID), box 5 its threshold;
    // label 4 shows the channel number that name resolves to.
    txtPage1[4] = newBox(arrayName("txtPage1", 4), fraKey);
    txtPage1[5] = newBox(arrayName("txtPage1", 5), fraKey);
    lbInfo1[4] = newValueLabel(arrayName("lbInfo1", 4), fraKey);
    kg->addWidget(new QLabel(QStringLiteral("Channal ID"), fraKey), 4, 0);
    kg->addWidget(txtPage1[4], 4, 1);
    kg->addWidget(new QLabel(QStringLiteral("Threshold Value"), fraKey), 5, 0);
    kg->addWidget(txtPage1[5], 5, 1);
    kg->addWidget(new QLabel(QStringLiteral("Channal #"), fraKey), 6, 0);
    kg->addWidget(lbInfo1[4], 6, 1);
    kg->setRowStretch(7, 1);

    chkErgoMode = named(new QCheckBox(QStringLiteral("Ergometer Mode"), page), QStringLiteral("chkErgoMode"));
    chkInBoatMode = named(new QCheckBox(QStringLiteral("In-Boat Mode"), page), QStringLiteral("chkInBoatMode"));

    auto* fraProc = named(new QGroupBox(QStringLiteral("Processing Options"), page), QStringLiteral("fraProcessing"));
    auto* pg = new QGridLayout(fraProc);
    // Its text is read with procRuns rather than number, so a trailing non-numeric part is refused
    // instead of ignored.
    txtProcRuns = newBox(QStringLiteral("txtProcRuns"), fraProc);
    txtGeneral[2] = newBox(arrayName("txtGeneral", 2), fraProc);
    chkExpSTD = named(new QCheckBox(QStringLiteral("Export STD"), fraProc), QStringLiteral("chkExpSTD"));
    pg->addWidget(new QLabel(QStringLiteral("Processing Runs"), fraProc), 0, 0);
    pg->addWidget(txtProcRuns, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Std. Filter Value"), fraProc), 1, 0);
    pg->addWidget(txtGeneral[2], 1, 1);
    pg->addWidget(chkExpSTD, 2, 0, 1, 2);

    // A plain line edit, not a NumBox, since it holds a file path.
    txtGeneral[4] = named(new QLineEdit(page), arrayName("txtGeneral", 4));
    cmdBrowse[0] = named(new QPushButton(QStringLiteral("Browse..."), page), arrayName("cmdBrowse", 0));
    auto* db = new QHBoxLayout;
    db->addWidget(new QLabel(QStringLiteral("Athletes Database File"), page));
    db->addWidget(txtGeneral[4], 1);
    db->addWidget(cmdBrowse[0]);

    auto* right = new QVBoxLayout;
    right->addWidget(fraProc);
    right->addWidget(chkErgoMode);
    right->addWidget(chkInBoatMode);
    right->addStretch(1);

    auto* g = new QGridLayout(page);
    g->addWidget(fraConn, 0, 0);
    // The stroke detection frame spans both rows of the left column's two groups.
    g->addWidget(fraKey, 0, 1, 2, 1);
    g->addLayout(right, 1, 0);
    g->addLayout(db, 2, 0, 1, 2);
    SSTab1->addTab(page, QStringLiteral("General"));
}

void fOpts::buildCalibrTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabCalibr"));

    chCalibr = named(new QCheckBox(QStringLiteral("Automatic Calibration"), page), QStringLiteral("chCalibr"));
    chAutoSwitch = named(new QCheckBox(QStringLiteral("Switch Auto Channel"), page), QStringLiteral("chAutoSwitch"));

    // Caption index 0 heads the sensor rows, 1 to 3 and 5 head columns, 4 heads the "Current
    // Values" row.
    const char* captions[6] = {"Calibration Sensors", "Q0", "Q1", "Channel", "Current Values", "Channels to calibrate"};
    for (int i = 0; i < 6; ++i)
        lbCalibr[std::size_t(i)] = named(new QLabel(QLatin1String(captions[i]), page), arrayName("lbCalibr", i));
    QFont bold = lbCalibr[0]->font();
    bold.setBold(true);
    lbCalibr[0]->setFont(bold);

    // Columns: option, name, channel, Q0, Q1, channel to calibrate.
    auto* g = new QGridLayout;
    g->addWidget(lbCalibr[0], 0, 0, 1, 2);
    g->addWidget(lbCalibr[3], 0, 2, Qt::AlignHCenter);
    g->addWidget(lbCalibr[1], 0, 3, Qt::AlignHCenter);
    g->addWidget(lbCalibr[2], 0, 4, Qt::AlignHCenter);
    g->addWidget(lbCalibr[5], 0, 5, Qt::AlignHCenter);
    for (int i = 0; i < 5; ++i) {
        const auto k = std::size_t(i);
        // The five sensor options share one exclusive group, so at most one sensor is active;
        // SaveMain copies that one's channel, Q0 and Q1 over "Current Values".
        obIsActive[k] = named(new QRadioButton(QStringLiteral("N%1").arg(i + 1), page), arrayName("obIsActive", i));
        txtCalName[k] = newBox(arrayName("txtCalName", i), page, 110);
        txtCalCh[k] = newBox(arrayName("txtCalCh", i), page, 60);
        txtQ0[k] = newBox(arrayName("txtQ0", i), page, 110);
        txtQ1[k] = newBox(arrayName("txtQ1", i), page, 110);
        txtChToCal[k] = newBox(arrayName("txtChToCal", i), page, 60);
        g->addWidget(obIsActive[k], 1 + i, 0);
        g->addWidget(txtCalName[k], 1 + i, 1);
        g->addWidget(txtCalCh[k], 1 + i, 2, Qt::AlignHCenter);
        g->addWidget(txtQ0[k], 1 + i, 3);
        g->addWidget(txtQ1[k], 1 + i, 4);
        g->addWidget(txtChToCal[k], 1 + i, 5, Qt::AlignHCenter);
    }
    groupOf(obIsActive, this);
    // Box 0 is the channel, hence narrower; boxes 1 and 2 are Q0 and Q1.
    for (int i = 0; i < 3; ++i)
        txtCalibr[std::size_t(i)] = newBox(arrayName("txtCalibr", i), page, i == 0 ? 60 : 110);
    g->addWidget(lbCalibr[4], 7, 0, 1, 2);
    g->addWidget(txtCalibr[0], 7, 2, Qt::AlignHCenter);
    g->addWidget(txtCalibr[1], 7, 3);
    g->addWidget(txtCalibr[2], 7, 4);
    // An empty spacing row 6 separates the sensors from the "Current Values" row.
    g->setRowMinimumHeight(6, 10);

    auto* l = new QVBoxLayout(page);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chCalibr);
    checks->addSpacing(24);
    checks->addWidget(chAutoSwitch);
    checks->addStretch(1);
    l->addLayout(checks);
    l->addSpacing(8);
    l->addLayout(g);
    l->addStretch(1);
    SSTab1->addTab(page, QStringLiteral("Calibr"));
}

void fOpts::buildFeedbackTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabFeedback"));

    auto* zones = new QGridLayout;
    auto* border = new QLabel(QStringLiteral("Borders of Green Zone at 20 spm"), page);
    border->setAlignment(Qt::AlignCenter);
    zones->addWidget(border, 0, 1, 1, 2);
    const char* heads[4] = {"Low", "High", "Margins", "Slope (ms/spm)"};
    for (int c = 0; c < 4; ++c)
        zones->addWidget(new QLabel(QLatin1String(heads[c]), page), 1, 1 + c, Qt::AlignHCenter);
    // Creates and places one row of zone boxes; a null box pointer leaves its cell empty, as the
    // RSF row has no slope.
    auto row = [&](int r, const char* caption, std::array<QLineEdit**, 4> boxes, std::array<const char*, 4> names) {
        zones->addWidget(new QLabel(QLatin1String(caption), page), r, 0);
        for (int c = 0; c < 4; ++c) {
            if (!boxes[std::size_t(c)])
                continue;
            *boxes[std::size_t(c)] = newBox(QLatin1String(names[std::size_t(c)]), page, 70);
            zones->addWidget(*boxes[std::size_t(c)], r, 1 + c, Qt::AlignHCenter);
        }
    };
    row(2, "Catch Factor CF (ms)", {&txtCFLow, &txtCFHigh, &txtCFmarg, &txtCFslope},
        {"txtCFLow", "txtCFHigh", "txtCFmarg", "txtCFslope"});
    row(3, "Rowing Style Factor RCF (%)", {&txtRSFLow, &txtRSFHigh, &txtRSFmarg, nullptr},
        {"txtRSFLow", "txtRSFHigh", "txtRSFmarg", ""});
    row(4, "Finish Factor FF (ms)", {&txtFFLow, &txtFFHigh, &txtFFmarg, &txtFFslope},
        {"txtFFLow", "txtFFHigh", "txtFFmarg", "txtFFslope"});
    zones->setColumnStretch(5, 1);

    txtSeatChan = newBox(QStringLiteral("txtSeatChan"), page, 50);
    txtTrunkChan = newBox(QStringLiteral("txtTrunkChan"), page, 50);
    auto* chans = new QGridLayout;
    chans->addWidget(new QLabel(QStringLiteral("Seat Channel"), page), 0, 0);
    chans->addWidget(txtSeatChan, 0, 1);
    chans->addWidget(new QLabel(QStringLiteral("Trunk Channel"), page), 1, 0);
    chans->addWidget(txtTrunkChan, 1, 1);

    auto* fraRSF = named(new QGroupBox(QStringLiteral("RSF mode"), page), QStringLiteral("fraRSFmode"));
    auto* rg = new QGridLayout(fraRSF);
    const char* rsf[2] = {"Percentage", "Fixed length"};
    for (int i = 0; i < 2; ++i) {
        opRSF[std::size_t(i)] = named(new QRadioButton(QLatin1String(rsf[i]), fraRSF), arrayName("opRSF", i));
        // Box 0 pairs with "Percentage" and holds gRSFval0 shown as a percent, box 1 with "Fixed
        // length" and holds gRSFval1.
        txtRSFmode[std::size_t(i)] = newBox(arrayName("txtRSFmode", i), fraRSF, 60);
        rg->addWidget(opRSF[std::size_t(i)], i, 0);
        rg->addWidget(txtRSFmode[std::size_t(i)], i, 1);
    }
    groupOf(opRSF, this);

    auto* fraFb = named(new QGroupBox(QStringLiteral("Instant Feedback"), page), QStringLiteral("fraInstantFeedback"));
    auto* fg = new QGridLayout(fraFb);
    chIsTargVals = named(new QCheckBox(QStringLiteral("Target Values"), fraFb), QStringLiteral("chIsTargVals"));
    chIsTargCurves = named(new QCheckBox(QStringLiteral("Target Curves"), fraFb), QStringLiteral("chIsTargCurves"));
    chDoReZero = named(new QCheckBox(QStringLiteral("Rezero on Recovery"), fraFb), QStringLiteral("chDoReZero"));
    chIsCurves = named(new QCheckBox(QStringLiteral("Display Curves"), fraFb), QStringLiteral("chIsCurves"));
    chIsValue = named(new QCheckBox(QStringLiteral("Display Values"), fraFb), QStringLiteral("chIsValue"));
    chIsSound = named(new QCheckBox(QStringLiteral("Play Sound"), fraFb), QStringLiteral("chIsSound"));
    fg->addWidget(chIsTargVals, 0, 0);
    fg->addWidget(chIsTargCurves, 1, 0);
    fg->addWidget(chDoReZero, 2, 0);
    fg->addWidget(chIsCurves, 0, 1);
    fg->addWidget(chIsValue, 1, 1);
    fg->addWidget(chIsSound, 2, 1);
    txtModelsFN = named(new QLineEdit(fraFb), QStringLiteral("txtModelsFN"));
    // Browse button 2 fills this box and gModelsFN.
    cmdBrowse[2] = named(new QPushButton(QStringLiteral("Browse..."), fraFb), arrayName("cmdBrowse", 2));
    auto* models = new QHBoxLayout;
    models->addWidget(new QLabel(QStringLiteral("Targets file"), fraFb));
    models->addWidget(txtModelsFN, 1);
    models->addWidget(cmdBrowse[2]);
    fg->addLayout(models, 3, 0, 1, 2);

    auto* middle = new QHBoxLayout;
    middle->addLayout(chans);
    middle->addSpacing(24);
    middle->addWidget(fraRSF);
    middle->addStretch(1);

    auto* l = new QVBoxLayout(page);
    l->addLayout(zones);
    l->addLayout(middle);
    l->addWidget(fraFb);
    l->addStretch(1);
    SSTab1->addTab(page, QStringLiteral("Feedback"));
}

void fOpts::buildLanguageTab()
{
    auto* page = named(new QWidget, QStringLiteral("tabLanguage"));
    auto* fra = named(new QGroupBox(QStringLiteral("Current Language"), page), QStringLiteral("fraLanguage"));
    auto* v = new QVBoxLayout(fra);
    // Option index equals gLanguage: 0 English, 1 Russian.
    opLang[0] = named(new QRadioButton(QStringLiteral("English"), fra), arrayName("opLang", 0));
    opLang[1] = named(new QRadioButton(QStringLiteral("Русский"), fra), arrayName("opLang", 1));
    v->addWidget(opLang[0]);
    v->addWidget(opLang[1]);
    groupOf(opLang, this);
    auto* l = new QHBoxLayout(page);
    l->addWidget(fra, 0, Qt::AlignTop);
    l->addStretch(1);
    SSTab1->addTab(page, QStringLiteral("Language"));
}

// ---------------------------------------------------------------------------
// Loading

void fOpts::Form_Load()
{
    const MainRec& m = gSess.Main;

    // 1. The session header and the values derived from it.
    const int16_t mode = m.SysMode;
    // Modes 60 to 65 all show as the first option, 66 to 68 as the other three, and any other mode
    // checks none. Saving with the first option writes 61 whatever mode from 60 to 65 was loaded.
    selectOption(opMode, mode >= 60 && mode <= 65 ? 0 : mode == 66 ? 1 : mode == 67 ? 2 : mode == 68 ? 3 : -1);
    txtSlavesNum->setText(fmt(m.Slaves, "0"));
    txtPage1[6]->setText(fmt(m.SampleCount, "0"));
    // The text as shown, so SaveMain can tell whether the user edited it and write SampleCount
    // only then.
    mShownSampleCount = txtPage1[6]->text();
    txtPage1[4]->setText(m.KeyChanID);
    // Shown with three decimals.
    txtPage1[5]->setText(fmt(m.Threshold, "0.000"));
    lbInfo1[0]->setText(fmt(m.ChanCount, "0"));
    lbInfo1[2]->setText(fmt(gDataFreq, "0.0"));
    // The channel the name finds in the table as it is now.
    mGlobData::ResolveKeyChannels();
    lbInfo1[4]->setText(fmt(gKeyChan, "0"));

    // 2. Key mode: the header's when it is one, otherwise the stored one.
    gKeyMode = SettingsKeys::ResolveKeyMode(m.KeyMode);
    selectOption(opKeyMode, gKeyMode);

    // 3. Connection.
    load(kGeneral, "gConnection");
    load(kGeneral, "gTCPaddress");
    load(kGeneral, "gTCPport");
    selectOption(opConnection, gConnection);
    txtCOMport->setText(fmt(gCOMport, "0"));
    txtTCPaddress->setText(gTCPaddress);
    txtTCPport->setText(fmt(gTCPport, "0"));

    // 4. General.
    txtGeneral[2]->setText(SettingsKeys::StdFilterText(gStdFilter));
    load(kGeneral, "gRowersDBFN");
    txtGeneral[4]->setText(gRowersDBFN);
    chkErgoMode->setChecked(gErgoMode != 0);
    chkInBoatMode->setChecked(gInBoatMode != 0);
    load(kGeneral, "gProcRuns");
    txtProcRuns->setText(fmt(gProcRuns, "0"));
    load(kGeneral, "gExpSTD");
    chkExpSTD->setChecked(gExpSTD != 0);

    // 5. Splits.
    load(kAutoSplit, "gSplitPar");
    load(kAutoSplit, "gVChan");
    load(kAutoSplit, "VQ0");
    load(kAutoSplit, "VQ1");
    load(kAutoSplit, "gSplitsCnt");
    // LoadSplits runs after gSplitsCnt has been loaded, so the pieces are read for the stored
    // count.
    SettingsKeys::LoadSplits();
    selectOption(obSplitPar, gSplitPar);
    txtVChan->setText(fmt(gVChan, "0"));
    txtVQ0->setText(fmt(gVQ0, "0.00000000"));
    txtVQ1->setText(fmt(gVQ1, "0.00000000"));
    txtPieceNum->setText(fmt(gSplitsCnt, "0"));
    // Ten boxes: pieces beyond them stay in the globals and the store.
    for (int i = 1; i <= gSplitsCnt && i <= 10 && std::size_t(i) < gSplitsArr.size(); ++i)
        txtPieceLen[std::size_t(i - 1)]->setText(fmt(gSplitsArr[std::size_t(i)], "0"));

    // 6. Colours and width.
    for (int i = 0; i <= 8; ++i)
        setSwatch(lbColorInp[std::size_t(i)], uint32_t(gRGBArr[std::size_t(i)]));
    // Frames only the box of the current width, gDrawWidth - 1; a width outside 1 to 5 frames
    // none.
    for (int i = 0; i < 5; ++i)
        setLineWidthBorder(i, i == gDrawWidth - 1);
    txtBkPicFN->setText(gBackground);

    // 7. Calibration.
    load(kCalibration, "gAutoCalibr");
    load(kCalibration, "gAutoSwitchCal");
    chCalibr->setChecked(gAutoCalibr);
    chAutoSwitch->setChecked(gAutoSwitchCal);
    txtCalibr[0]->setText(fmt(gAutoCalCh, "0"));
    txtCalibr[1]->setText(fmt(gAutoCalQ0, "0.00000000"));
    txtCalibr[2]->setText(fmt(gAutoCalQ1, "0.00000000"));
    // Only active sensors are checked. Because the group is exclusive, if the store holds several
    // active sensors, the last one checked here stays checked.
    for (int i = 0; i < 5; ++i) {
        const auto k = std::size_t(i);
        const CalibrSensRec& s = gCalibrSens[k];
        if (s.IsActive)
            obIsActive[k]->setChecked(true);
        txtCalName[k]->setText(s.Name);
        txtCalCh[k]->setText(fmt(s.Chan, "0"));
        txtQ0[k]->setText(fmt(s.Q0, "0.00000000"));
        txtQ1[k]->setText(fmt(s.Q1, "0.00000000"));
        txtChToCal[k]->setText(fmt(s.ChToCal, "0"));
    }

    // 8. Feedback.
    load(kModels, "gIsTargVals");
    load(kModels, "gIsTargCurves");
    load(kModels, "gDoReZero");
    chIsTargVals->setChecked(gIsTargVals != 0);
    chIsTargCurves->setChecked(gIsTargCurves != 0);
    chDoReZero->setChecked(gDoReZero != 0);
    chIsCurves->setChecked(gIsCurves);
    chIsValue->setChecked(gIsValue);
    chIsSound->setChecked(gIsSound);
    load(kModels, "gSeatChan");
    load(kModels, "gTrunkChan");
    load(kModels, "gRSFmode");
    load(kModels, "gRSFval0");
    load(kModels, "gRSFval1");
    txtSeatChan->setText(fmt(gSeatChan, "0"));
    txtTrunkChan->setText(fmt(gTrunkChan, "0"));
    selectOption(opRSF, gRSFmode);
    // SaveMain divides this box by 100 when it stores gRSFval0, the pair matching the percent
    // format used here.
    txtRSFmode[0]->setText(fmt(gRSFval0, "0%"));
    txtRSFmode[1]->setText(fmt(gRSFval1, "0.00"));
    // Loads each zone value and shows it in its box, in table order.
    for (const Zone& z : kZones) {
        load(kModels, z.key);
        (this->*z.box)->setText(fmt(*z.global, z.pattern));
    }

    // 9. Language.
    selectOption(opLang, gLanguage);
}

// ---------------------------------------------------------------------------
// Saving

bool fOpts::checkBoxes()
{
    // Switches to the tab that contains the box, shows the message, then puts the focus on the box
    // with its text selected. It returns false so each check can return it directly.
    auto refuse = [this](QLineEdit* box, const QString& text) {
        for (int t = 0; t < SSTab1->count(); ++t)
            if (SSTab1->widget(t)->isAncestorOf(box))
                SSTab1->setCurrentIndex(t);
        Dialogs::MsgBox(text, Dialogs::Buttons::OK, QStringLiteral("Warning!"));
        box->setFocus();
        box->selectAll();
        return false;
    };
    auto wholeMsg = [](const QString& caption) {
        return QStringLiteral("\"%1\" must be a whole number from -32768 to 32767.").arg(caption);
    };
    auto tooLarge = [](const QString& caption) { return QStringLiteral("\"%1\" is too large.").arg(caption); };
    // A value beyond the range of float does not give a finite float and is refused as too large,
    // since SaveMain stores these boxes as single.
    auto fitsSingle = [](const QLineEdit* t) { return std::isfinite(float(number(t))); };

    // In the order SaveMain takes them, so the first bad box is the one named.
    if (!fitsWhole(txtSlavesNum))
        return refuse(txtSlavesNum, wholeMsg(QStringLiteral("Slaves Number")));
    // The threshold is stored as a single, so only its float range is checked.
    if (!fitsSingle(txtPage1[5]))
        return refuse(txtPage1[5], tooLarge(QStringLiteral("Threshold Value")));
    if (!fitsWhole(txtPage1[6]))
        return refuse(txtPage1[6], wholeMsg(QStringLiteral("Samples Count")));
    if (!fitsWhole(txtCOMport))
        return refuse(txtCOMport, wholeMsg(QStringLiteral("COM Port Number")));
    // The port must lie from 1 to 65535, and SaveMain rounds it half-even as 32-bit.
    if (!fitsWhole(txtTCPport, 1, 65535))
        return refuse(txtTCPport, QStringLiteral("\"TCP port\" must be a whole number from 1 to 65535."));
    if (!procRuns(txtProcRuns->text()))
        return refuse(txtProcRuns, wholeMsg(QStringLiteral("Processing Runs")));
    // A factor of 0 or less keeps no stroke period: processing would find no cycle.
    if (!SettingsKeys::StdFilterFromText(txtGeneral[2]->text()))
        return refuse(txtGeneral[2], QStringLiteral("\"Std. Filter Value\" must be a positive number."));
    if (!fitsWhole(txtVChan))
        return refuse(txtVChan, wholeMsg(QStringLiteral("Speed Channel")));
    // Capped at 10, the number of piece boxes on the Splits tab.
    if (!fitsWhole(txtPieceNum, 0, 10))
        return refuse(txtPieceNum, QStringLiteral("\"Number of pieces\" must be a whole number from 0 to 10."));
    // Read only after fitsWhole has passed, so the count lies from 0 to 10. Only the first that
    // many piece boxes are checked, the same ones SaveMain reads.
    const int pieces = whole(txtPieceNum);
    for (int i = 0; i < pieces; ++i)
        if (!fitsSingle(txtPieceLen[std::size_t(i)]))
            return refuse(txtPieceLen[std::size_t(i)], tooLarge(QStringLiteral("Splits %1").arg(i + 1)));
    if (!fitsWhole(txtCalibr[0]))
        return refuse(txtCalibr[0], wholeMsg(QStringLiteral("Current Values: Channel")));
    for (int i = 0; i < 5; ++i) {
        const auto k = std::size_t(i);
        if (!fitsWhole(txtCalCh[k]))
            return refuse(txtCalCh[k], wholeMsg(QStringLiteral("N%1: Channel").arg(i + 1)));
        if (!fitsWhole(txtChToCal[k]))
            return refuse(txtChToCal[k], wholeMsg(QStringLiteral("N%1: Channels to calibrate").arg(i + 1)));
    }
    if (!fitsWhole(txtSeatChan))
        return refuse(txtSeatChan, wholeMsg(QStringLiteral("Seat Channel")));
    if (!fitsWhole(txtTrunkChan))
        return refuse(txtTrunkChan, wholeMsg(QStringLiteral("Trunk Channel")));
    return true;
}

// Returns false, with nothing stored, when a box is refused; otherwise stores every tab, writes
// the settings file and, with a session, the session file. OK closes only on true.
bool fOpts::SaveMain()
{
    // Refused before anything is stored, so nothing is half-saved.
    if (!checkBoxes())
        return false;

    // Without a session the program's settings are stored all the same; the
    // session's own values have nowhere to go.
    const bool session = mGlobData::SessionOpen();
    // Taken in any case, but written only inside the session branches below.
    MainRec& m = gSess.Main;
    // 1 to 8: the session header.
    if (session) {
        // With no mode option checked, the header keeps its SysMode.
        const int mode = selectedIndex(opMode);
        if (mode >= 0)
            m.SysMode = kSysModes[mode];
        m.Slaves = whole(txtSlavesNum);
        m.KeyChanID = txtPage1[4]->text();
        m.Threshold = single(txtPage1[5]);
        // Set back to the number shown, the next recording would replace the log
        // just recorded (in in-boat mode without a question).
        if (txtPage1[6]->text() != mShownSampleCount)
            m.SampleCount = whole(txtPage1[6]);
        // Shows the count as it is now stored, so a normalised entry replaces the typed one. For
        // example, "1 000" is stored as 1000 and shown as "1000"; the new text becomes the
        // reference for the next save.
        txtPage1[6]->setText(fmt(m.SampleCount, "0"));
        mShownSampleCount = txtPage1[6]->text();
        // The header takes the sample period from gDT.
        m.SamplePeriod = gDT;
        // Resolves the key channel name just stored, so the three value labels show the channel
        // and frequency as they now stand.
        mGlobData::ResolveKeyChannels();
        lbInfo1[0]->setText(fmt(m.ChanCount, "0"));
        lbInfo1[2]->setText(fmt(gDataFreq, "0.00"));
        lbInfo1[4]->setText(fmt(gKeyChan, "0"));
    }

    // 9 to 13: key mode and connection.
    if (const int k = selectedIndex(opKeyMode); k >= 0)
        gKeyMode = int16_t(k);
    // The header's KeyMode is written only with a session; the stored setting gKeyMode is saved in
    // any case.
    if (session)
        m.KeyMode = gKeyMode;
    save(kGeneral, "gKeyMode");
    if (const int c = selectedIndex(opConnection); c >= 0)
        gConnection = int16_t(c);
    save(kGeneral, "gConnection");
    gCOMport = whole(txtCOMport);
    gTCPaddress = txtTCPaddress->text();
    save(kGeneral, "gTCPaddress");
    // Kept as a 32-bit whole number, so the range checked earlier (1 to 65535) is held in full.
    gTCPport = int32_t(NumText::RoundHalfEven(number(txtTCPport)));
    save(kGeneral, "gTCPport");

    // 14 to 19: general.
    gStdFilter = *SettingsKeys::StdFilterFromText(txtGeneral[2]->text());
    // checkBoxes has already refused a filter factor that StdFilterFromText cannot convert, so the
    // dereference on the line before always finds a value.
    gRowersDBFN = txtGeneral[4]->text();
    save(kGeneral, "gRowersDBFN");
    gErgoMode = state(chkErgoMode);
    save(kGeneral, "gErgoMode");
    gInBoatMode = state(chkInBoatMode);
    save(kGeneral, "gInBoatMode");
    // checkBoxes has already refused text procRuns cannot convert, so the optional holds a value
    // here.
    gProcRuns = *procRuns(txtProcRuns->text());
    save(kGeneral, "gProcRuns");
    gExpSTD = state(chkExpSTD);
    save(kGeneral, "gExpSTD");

    // 20 to 22: splits.
    if (const int s = selectedIndex(obSplitPar); s >= 0)
        gSplitPar = int16_t(s);
    gVChan = whole(txtVChan);
    gVQ0 = number(txtVQ0);
    gVQ1 = number(txtVQ1);
    gSplitsCnt = whole(txtPieceNum);
    // Index 0 stays unused and pieces start at 1. For example, a count of 3 gives four entries,
    // with pieces in 1 to 3 taken from boxes 0 to 2.
    gSplitsArr.assign(std::size_t(gSplitsCnt) + 1, 0.0f);
    for (int i = 1; i <= gSplitsCnt; ++i)
        gSplitsArr[std::size_t(i)] = single(txtPieceLen[std::size_t(i - 1)]);
    SettingsKeys::SaveSplits();
    save(kAutoSplit, "gSplitPar");
    save(kAutoSplit, "gVChan");
    save(kAutoSplit, "VQ0");
    save(kAutoSplit, "VQ1");
    save(kAutoSplit, "gSplitsCnt");

    // 23 to 27: background and calibration; the selected sensor wins over "Current Values".
    gBackground = txtBkPicFN->text();
    gAutoCalibr = chCalibr->isChecked();
    gAutoSwitchCal = chAutoSwitch->isChecked();
    gAutoCalCh = whole(txtCalibr[0]);
    gAutoCalQ0 = number(txtCalibr[1]);
    gAutoCalQ1 = number(txtCalibr[2]);
    // Every sensor row is stored. The active one, at most one because of the exclusive group, then
    // overwrites the "Current Values" channel, Q0 and Q1 read just before.
    for (int i = 0; i < 5; ++i) {
        const auto k = std::size_t(i);
        CalibrSensRec& s = gCalibrSens[k];
        s.IsActive = obIsActive[k]->isChecked();
        s.Name = txtCalName[k]->text();
        s.Chan = whole(txtCalCh[k]);
        s.Q0 = number(txtQ0[k]);
        s.Q1 = number(txtQ1[k]);
        s.ChToCal = whole(txtChToCal[k]);
        if (s.IsActive) {
            gAutoCalCh = s.Chan;
            gAutoCalQ0 = s.Q0;
            gAutoCalQ1 = s.Q1;
        }
    }
    save(kCalibration, "gAutoCalibr");
    save(kCalibration, "gAutoSwitchCal");

    // 28 to 35: feedback.
    gIsTargVals = state(chIsTargVals);
    save(kModels, "gIsTargVals");
    gIsTargCurves = state(chIsTargCurves);
    save(kModels, "gIsTargCurves");
    gDoReZero = state(chDoReZero);
    save(kModels, "gDoReZero");
    gIsCurves = chIsCurves->isChecked();
    gIsValue = chIsValue->isChecked();
    gIsSound = chIsSound->isChecked();
    gSeatChan = whole(txtSeatChan);
    gTrunkChan = whole(txtTrunkChan);
    save(kModels, "gSeatChan");
    save(kModels, "gTrunkChan");
    if (const int r = selectedIndex(opRSF); r >= 0)
        gRSFmode = int16_t(r);
    save(kModels, "gRSFmode");
    gRSFval0 = number(txtRSFmode[0]) / 100; // shown as a percentage
    gRSFval1 = number(txtRSFmode[1]);
    save(kModels, "gRSFval0");
    save(kModels, "gRSFval1");
    // Each zone global is set from its box and then saved under its key, in table order.
    for (const Zone& z : kZones) {
        *z.global = number(this->*z.box);
        save(kModels, z.key);
    }

    // 36: language.
    if (opLang[0]->isChecked())
        gLanguage = 0;
    else if (opLang[1]->isChecked())
        gLanguage = 1;
    // With neither language option checked, gLanguage keeps its value and is saved as it was.
    save(kGeneral, "gLanguage");

    // 37, 38: the settings file and the session data file.
    mMain::WriteIniFile();
    // The main window's link buttons show the same choice, and the link
    // follows it once every link setting is stored: it may open now.
    if (auto* main = dynamic_cast<frmMain*>(gMainForm))
        main->SyncLinkButtons();
    // Written only with a session; without one, RequireSession shows that only the program's
    // settings were stored.
    if (session)
        mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
    else
        mGlobData::RequireSession(QStringLiteral("The program's settings were stored. The session's values (the "
                                                 "\"Current File\" tab, the key channel and its threshold) were "
                                                 "not."));
    // The open panels take the key channel by its name, its threshold and the
    // seat and trunk channels as they are now.
    if (session)
        mGlobData::TablesChanged();
    // Success even without a session: the program's settings have been stored.
    return true;
}

// ---------------------------------------------------------------------------
// Buttons, keys and the controls that act at once

void fOpts::cmdApply_Click()
{
    // The result is not needed here: on a refused value the dialog stays open with the box
    // selected, and no global has changed.
    SaveMain();
}

void fOpts::cmdOK_Click()
{
    // A refused value keeps the dialog open with the box to mend.
    if (SaveMain())
        close();
}

void fOpts::cmdCancel_Click()
{
    close();
}

// Enter goes through cmdOK_Click, so a refused value still keeps the dialog open; Esc closes
// without saving. Any other code returns false and the key goes on to the control.
bool fOpts::Form_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13) {
        cmdOK_Click();
        return true;
    }
    if (KeyAscii == 27) {
        close();
        return true;
    }
    return false;
}

void fOpts::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    // Only Return, Enter and Escape become codes; for every other key the code is 0 and the base
    // class handles it.
    const int ascii = k == Qt::Key_Return || k == Qt::Key_Enter ? 13 : k == Qt::Key_Escape ? 27 : 0;
    if (ascii && Form_KeyPress(ascii))
        return;
    QWidget::keyPressEvent(event);
}

// Installed on every child. A key press is consumed only when Form_KeyPress acts on it. A
// double-click is consumed only on a colour swatch, a left-button release only on a line-width
// box; everything else passes on.
bool fOpts::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(event)->key();
        const int ascii = k == Qt::Key_Return || k == Qt::Key_Enter ? 13 : k == Qt::Key_Escape ? 27 : 0;
        return ascii && Form_KeyPress(ascii);
    }
    case QEvent::MouseButtonDblClick:
        for (int i = 0; i <= 8; ++i)
            if (watched == lbColorInp[std::size_t(i)]) {
                lbColorInp_DblClick(i);
                return true;
            }
        break;
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        for (int i = 0; i < 5; ++i)
            if (watched == lbLineWd[std::size_t(i)]) {
                lbLineWd_Click(i);
                return true;
            }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Writes gRGBArr at once, before OK or Apply; Cancel does not restore the earlier colour. A
// cancelled colour dialog changes nothing.
void fOpts::lbColorInp_DblClick(int Index)
{
    if (Index < 0 || Index > 8)
        return;
    // The dialog starts on its own last colour, not the swatch's.
    uint32_t c = mDlgColor;
    if (!Dialogs::ChooseColor(c, QStringLiteral("Color")))
        return;
    mDlgColor = c;
    gRGBArr[std::size_t(Index)] = int32_t(c);
    setSwatch(lbColorInp[std::size_t(Index)], c);
}

// Draws a one-pixel box around the chosen width and no frame around the others; an index outside 0
// to 4 is ignored.
void fOpts::setLineWidthBorder(int Index, bool on)
{
    if (Index < 0 || Index > 4)
        return;
    lbLineWd[std::size_t(Index)]->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    lbLineWd[std::size_t(Index)]->setLineWidth(1);
}

void fOpts::lbLineWd_Click(int Index)
{
    if (Index < 0 || Index > 4)
        return;
    // Clears the frame of the old width first, which is ignored when gDrawWidth is outside 1 to 5.
    // gDrawWidth is written at once, before OK or Apply.
    setLineWidthBorder(gDrawWidth - 1, false);
    gDrawWidth = int16_t(Index + 1);
    setLineWidthBorder(Index, true);
}

void fOpts::cmdBrowse_Click(int Index)
{
    struct Target {
        const char* title;
        const char* ext;
        QString* global;
        QLineEdit* box;
    };
    // Entry i serves browse button i: the rowers database, the background picture and the models
    // file.
    const Target targets[3] = {{"Rowers Database File", "txt", &gRowersDBFN, txtGeneral[4]},
                               {"Background Picture File", "*", &gBackground, txtBkPicFN},
                               {"Models Data File", "*", &gModelsFN, txtModelsFN}};
    if (Index < 0 || Index > 2 || !gMainForm)
        return;
    const Target& t = targets[Index];
    // An empty path is treated as a cancel and changes nothing; otherwise both the global and its
    // box take the path at once.
    const QString path = gMainForm->ExecComDlg(QLatin1String(t.title), QLatin1String(t.ext), QStringLiteral("In"),
                                               QString());
    if (path.isEmpty())
        return;
    *t.global = path;
    t.box->setText(path);
}
