/*
 * Runs the calibration window for one channel. Start Data reads the channel from box 0, holds the
 * data port and sets Tag to "D", so DrawData gets each sample's raw value. Points pair that raw
 * (logical) value with a physical value, either typed in or computed from the auto-calibration
 * channel's line. Each point updates running sums, and the least-squares line is shown in boxes 3
 * to 5 and drawn on CalGr. Analysis fits curves by mode and keeps them in fUpCoef and fDnCoef;
 * Save writes them into the session's channel row, and raw points go to and from ".xcl" files.
 * Form_Load and Form_Unload read and write the window's switches in the "Calibration" settings
 * section.
 */
#include "acquisition/fDoCalibr.h"

#include "acquisition/DataLink.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mCalibFile.h"
#include "acquisition/mCalibRef.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mRefTable.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mMainIni.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <cmath>

using namespace mCalibFit;
using NumText::Format;
using NumText::Val;

namespace {

// Settings section for every switch this window stores; Form_Load reads it and Form_Unload writes
// it back.
const QString kSection = QStringLiteral("Calibration");
const QString kCRLF = QStringLiteral("\r\n");
// Text handed to mGlobData::RequireSession by each path that writes the session: the Save button,
// the 's' key and Save Ref.Table.
const QString kNotSaved = QStringLiteral("The calibration was not saved; its points stay in the window.");

// The designed layout, in pixels: the plot on top, the controls below it in
// columns from kRowTop. Low enough for the client area of a main window on a
// 768-line screen.
constexpr int kDesignW = 800, kDesignH = 580;
// Plot rectangle: 8 + 784 leaves an 8-pixel right margin in the 800-wide design, and its bottom at
// 228 sits above the first control row at 236.
constexpr QRect kPlot(8, 8, 784, 220);
// Row i of the left column sits at kRowTop + kRowStep * i; box 10 therefore starts at 236 + 230 =
// 466 and ends at 487.
constexpr int kRowTop = 236, kRowStep = 23;

QString fmt(double v, const char* pattern) { return Format(v, QString::fromLatin1(pattern)); }

} // namespace

// Layouts and tiling ask the window for its designed 800 by 580.
QSize fDoCalibr::sizeHint() const { return {kDesignW, kDesignH}; }

fDoCalibr::fDoCalibr(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fDoCalibr"));
    resize(kDesignW, kDesignH);
    // The controls stay at their designed places: the designed size is what
    // the window needs, and tiling gives it that where there is room.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The controls must exist before Form_Load, which sets their states and calls handlers that
    // read them.
    buildControls();
    Form_Load();
}

// ---------------------------------------------------------------------------
// Controls

void fDoCalibr::buildControls()
{
    // The plot every drawing method paints on; Axes reads its scale size for the pixel mapping.
    CalGr = new PictureBox(this);
    CalGr->setObjectName(QStringLiteral("CalGr"));
    CalGr->setGeometry(kPlot);
    CalGr->BackColor = kWhite;

    // Labels 0 to 10 pair with TBoxArr by index, 11 labels the Sensor ID box, and 12 to 15 label
    // the Min/Max rows and the All/Lin columns.
    static const char* const labels[16] = {"&Channel",          "Physical &Value",      "&Logical Value",
                                           "Q0",                "Q1",                   "Correlation",
                                           "Minimal Physical",  "Maximal Physical",     "Calculated Maximal",
                                           "CutOff / Overlap (%)", "Threshold ",        "Sensor ID",
                                           "Min",               "Max",                  "All",
                                           "Lin"};
    // Starting texts of the eleven boxes; boxes 9 (cut-off percent) and 10 (threshold) start at
    // "0".
    static const char* const boxTexts[11] = {"",   "",    "Logical Value", "Q0",       "Q1", "Correlation",
                                             "Min", "Max", "Calc Max",      "0",        "0"};
    for (int i = 0; i < 16; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QStringLiteral("LabArr1_%1").arg(i));
        LabArr1[size_t(i)] = l;
    }
    for (int i = 0; i < 11; ++i) {
        auto* b = new NumBox(QString::fromLatin1(boxTexts[i]), this);
        b->setObjectName(QStringLiteral("TBoxArr_%1").arg(i));
        TBoxArr[size_t(i)] = b;
        // The buddy lets the label's "&" mnemonic move the focus to its box.
        LabArr1[size_t(i)]->setBuddy(b);
        LabArr1[size_t(i)]->setGeometry(8, kRowTop + kRowStep * i, 125, 21);
        b->setGeometry(135, kRowTop + kRowStep * i, 95, 21);
        // Every box reports its changes, but TBoxArr_Change acts only for boxes 9 and 10.
        connect(b, &QLineEdit::textChanged, this, [this, i] { TBoxArr_Change(i); });
    }

    // Index order matches chArr_Click: 0 automatic calibration, 1 X axis logical, 2 automatic
    // axes, 3 torque.
    static const char* const checks[4] = {"A&utomatic", "X is Logical", "Auto Axes", "Torque"};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(QString::fromLatin1(checks[i]), this);
        c->setObjectName(QStringLiteral("chArr_%1").arg(i));
        c->setGeometry(240, kRowTop + 22 * i, 140, 20);
        connect(c, &QCheckBox::toggled, this, [this, i] { chArr_Click(i); });
        chArr[size_t(i)] = c;
    }

    Frame1 = new QGroupBox(QStringLiteral("Apply:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(240, kRowTop + 88, 140, 124);
    static const char* const modes[5] = {"Linear", "Square one line", "Square two lines", "Absolute", "Ref.Table"};
    // The group makes the five options exclusive, and its ids equal the fApproxMode values.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(modes[i]), Frame1);
        o->setObjectName(QStringLiteral("opApply_%1").arg(i));
        o->setGeometry(10, 18 + 20 * i, 125, 20);
        group->addButton(o, i);
        // Only the option turned on reports, so one click gives one opApply_Click and not two.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opApply_Click(i);
        });
        opApply[size_t(i)] = o;
    }

    txtAnalys = new QPlainTextEdit(QStringLiteral("Analysis Data Empty"), this);
    txtAnalys->setObjectName(QStringLiteral("txtAnalys"));
    txtAnalys->setGeometry(240, kRowTop + 216, 140, 120);

    // Indices are dispatched by cmdArr_Click; buttons 0 to 5 form the column at x 388 and 6 to 11
    // the column at x 512, 34 px apart, so button 7 sits at kRowTop + 34.
    static const char* const buttons[12] = {"St&art Data   ( \"a\")", "St&op Data", "&Put Point (Space)", "&Save",
                                            "E&xit",           "Store...",   "Load...",   "Analysis",
                                            "Set as Auto-Calibr", "Save Ref.Table", "Find Limits", "&Delete data"};
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(buttons[i]), this);
        b->setObjectName(QStringLiteral("cmdArr_%1").arg(i));
        // No button turns into a default button, so Return is left to the window's own key
        // handling.
        b->setAutoDefault(false);
        b->setGeometry(i < 6 ? 388 : 512, kRowTop + 34 * (i % 6), 120, 28);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdArr_Click(i); });
        cmdArr[size_t(i)] = b;
    }

    // Makes a numeric box at a fixed place under the given object name.
    auto box = [this](const char* name, const QString& text, const QRect& r) {
        auto* b = new NumBox(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        return b;
    };
    LabArr1[11]->setGeometry(640, kRowTop, 150, 20);
    txtSensID = box("txtSensID", QString(), QRect(640, kRowTop + 22, 150, 21));
    LabArr1[11]->setBuddy(txtSensID);
    LabArr1[14]->setGeometry(690, kRowTop + 56, 50, 20);
    LabArr1[15]->setGeometry(742, kRowTop + 56, 50, 20);
    LabArr1[12]->setGeometry(640, kRowTop + 78, 45, 21);
    LabArr1[13]->setGeometry(640, kRowTop + 104, 45, 21);
    txtArrMin = box("txtArrMin", QString(), QRect(690, kRowTop + 78, 50, 21));
    // The Lin range (-30 to 30 by default) is what CreateRefTable3 keeps of the points after it
    // writes the table.
    txtLinMin = box("txtLinMin", QStringLiteral("-30"), QRect(742, kRowTop + 78, 50, 21));
    txtArrMax = box("txtArrMax", QString(), QRect(690, kRowTop + 104, 50, 21));
    txtLinMax = box("txtLinMax", QStringLiteral("30"), QRect(742, kRowTop + 104, 50, 21));

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The window itself can take focus, so keyPressEvent gets keys when no child has it.
    setFocusPolicy(Qt::StrongFocus);
}

// Scales each direct child from its designed rectangle to the current size. For example, at width
// 1000, sx is 1.25 and a button designed at x 388 moves to 485.
void fDoCalibr::SetControls()
{
    // Every control keeps its designed place relative to the window's size.
    const double sx = double(width()) / kDesignW, sy = double(height()) / kDesignH;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect r = w->property("designed").toRect();
        // The first call records each child's geometry as the "designed" property; later calls
        // always scale from that record, so repeated resizes do not build up rounding.
        if (r.isNull()) {
            r = w->geometry();
            w->setProperty("designed", r);
        }
        w->setGeometry(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx), int(r.height() * sy));
    }
}

// ---------------------------------------------------------------------------
// Loading and closing

void fDoCalibr::Form_Load()
{
    // The plot works in pixels, which Axes and SetScales assume.
    CalGr->SetScaleMode(PictureBox::Pixels);
    AutoPut = false;

    // These globals are loaded by name through SettingsKeys; the window's own fields follow.
    SettingsKeys::Load(kSection, QStringLiteral("gAutoCalibr"));
    SettingsKeys::Load(kSection, QStringLiteral("gAutoSwitchCal"));
    fTorque = SettingsKeys::ReadBool(kSection, QStringLiteral("fTorque"));
    fXisLog = SettingsKeys::ReadBool(kSection, QStringLiteral("fXisLog"));
    fAutoAxes = SettingsKeys::ReadBool(kSection, QStringLiteral("fAutoAxes"));
    fApproxMode = SettingsKeys::ReadInt(kSection, QStringLiteral("fApproxMode"));
    fCutOff = SettingsKeys::ReadDouble(kSection, QStringLiteral("fCutOff"));
    // A stored mode that names no option takes the default.
    if (fApproxMode < 0 || fApproxMode > 4)
        fApproxMode = 1;

    // No curve is drawn until an analysis succeeds again.
    fAnalysed = false;
    {
        // The box's change handler takes the percent back, so a stored
        // fraction returns rounded to a whole percent.
        const QSignalBlocker block(TBoxArr[9]);
        TBoxArr[9]->setText(fmt(fCutOff * 100, "0"));
    }
    // Signals were blocked, so the handler is called by hand; fCutOff becomes the rounded box
    // value, e.g. 0.234 shows as "23" and returns as 0.23.
    TBoxArr_Change(9);

    // The boxes are set silently and then applied in order through chArr_Click, so fields and axes
    // take the stored values once each.
    const bool states[4] = {gAutoCalibr, fXisLog, fAutoAxes, fTorque};
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(chArr[size_t(i)]);
        chArr[size_t(i)]->setChecked(states[i]);
    }
    for (int i = 0; i < 4; ++i)
        chArr_Click(i);

    fModified = false;
    {
        // The stored mode's option is checked silently, then applied once by hand.
        const QSignalBlocker block(opApply[size_t(fApproxMode)]);
        opApply[size_t(fApproxMode)]->setChecked(true);
    }
    opApply_Click(fApproxMode);

    // An empty point list and fresh sums; the range starts from kPhysMinStart/kPhysMaxStart, so
    // the first point sets it.
    fPoints.clear();
    fPntCnt = 0;
    setSums(LineSums{});
    fPhysMin = kPhysMinStart;
    fPhysMax = kPhysMaxStart;

    if (gAutoCalibr)
        setCaptionAuto();
    else
        setWindowTitle(QStringLiteral("Manual Calibration"));
}

// Writes back what Form_Load read, with fCutOff stored as a fraction, not a percent.
void fDoCalibr::Form_Unload()
{
    SettingsKeys::Save(kSection, QStringLiteral("gAutoCalibr"));
    Settings::SaveBool(kSection, QStringLiteral("fTorque"), fTorque);
    Settings::SaveBool(kSection, QStringLiteral("fXisLog"), fXisLog);
    Settings::SaveBool(kSection, QStringLiteral("fAutoAxes"), fAutoAxes);
    Settings::SaveInt(kSection, QStringLiteral("fApproxMode"), fApproxMode);
    Settings::SaveDouble(kSection, QStringLiteral("fCutOff"), fCutOff);
}

void fDoCalibr::closeEvent(QCloseEvent* e)
{
    // Settings are saved before the port is let go.
    Form_Unload();
    // Its samples stop with it: it lets go of the port, which closes unless another holds it.
    Tag.clear();
    // With Tag empty and the port released, no later sample reaches DrawData.
    mComFast::ReleaseDataPort(this);
    e->accept();
}

void fDoCalibr::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A resize event can arrive before buildControls has made the plot.
    if (!CalGr)
        return;
    // The scales are recomputed for the plot's current size before it repaints.
    SetCalGr();
    Form_Paint();
}

void fDoCalibr::setCaptionAuto()
{
    // The caption names the channel whose line gives the physical values.
    setWindowTitle(QStringLiteral("Auto-Calibration with channel #") + Format(int(gAutoCalCh), QStringLiteral("0")));
}

// ---------------------------------------------------------------------------
// Helpers

bool fDoCalibr::PortOpen() const
{
    // Both conditions must hold: this window holds the port, and the link in use is the serial
    // one. Holding it while TCP is bound gives false.
    return mComFast::HoldsDataPort(this) && DataLink::Takes(DataLink::Kind::Serial);
}

// Puts a point when samples come in over serial; otherwise it explains why none was put and what
// to do next.
void fDoCalibr::putPointByHand()
{
    if (PortOpen()) {
        PutDataPoint();
        return;
    }
    // Points are taken from the serial link only: say so rather than seem to
    // ignore the key, and what takes its samples again.
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    QString remedy;
    // The adapter pulled: Start Data alone would bring nothing.
    if (DataLink::Current() == DataLink::State::Lost && mComFast::HoldsDataPort(this))
        remedy = DataLink::Failure() + QStringLiteral(". Plug it in again: the link opens on it again by itself, "
                                                       "and points are put once its samples come in.");
    else if (DataLink::Current() == DataLink::State::Lost)
        remedy = DataLink::Failure() + QStringLiteral(". Plug it in again, then press \"Start Data\".");
    else if (gConnection == 1 && DataLink::Bound() != DataLink::Kind::Serial)
        remedy = QStringLiteral("Choose \"USB-COM\" on the tool bar, then press \"Start Data\".");
    else if (DataLink::Bound() == DataLink::Kind::Tcp)
        remedy = QStringLiteral("The \"Wi-Fi TCP/IP\" link runs until the windows that take its data close; then "
                                "press \"Start Data\".");
    else if (mBinIO::ReplayFileOpen())
        remedy = QStringLiteral("Close the window that replays the log, then press \"Start Data\".");
    else
        remedy = QStringLiteral("Press \"Start Data\" (\"a\") to take the unit's samples again.");
    Dialogs::MsgBox(QStringLiteral("No point was put: points are taken only while the unit's samples come in "
                                   "over the serial port (\"USB-COM\"), not over \"Wi-Fi TCP/IP\", from a "
                                   "replayed log or after \"Stop Data\".\n\n") +
                        remedy,
                    Dialogs::Buttons::OK, windowTitle(), Dialogs::Icon::Exclamation);
}

// Null for any channel outside the table; unlike requireChannel, it accepts row 0 and says
// nothing.
ChannelRec* fDoCalibr::channelRow()
{
    if (fChan < 0 || size_t(fChan) >= gSess.Calibr.size())
        return nullptr;
    return &gSess.Calibr[size_t(fChan)];
}

ChannelRec* fDoCalibr::requireChannel()
{
    // Row 0 of the table is never used; the channel's value must be in the sample too.
    if (fChan >= 1 && fChan <= mComFast::kRawRowLast)
        if (ChannelRec* row = channelRow())
            return row;
    Dialogs::MsgBox(QStringLiteral("Channel ") + QString::number(fChan) +
                    QStringLiteral(" is not in the channel table."));
    return nullptr;
}

// Bridge between the window's five sum fields and mCalibFit's LineSums, in the order SumX, SumY,
// SumXY, SumXX, SumYY.
LineSums fDoCalibr::sums() const { return {fSumX, fSumY, fSumXY, fSumXX, fSumYY}; }

void fDoCalibr::setSums(const LineSums& s)
{
    fSumX = s.SumX;
    fSumY = s.SumY;
    fSumXY = s.SumXY;
    fSumXX = s.SumXX;
    fSumYY = s.SumYY;
}

// Snapshot of the axis fields plus the plot's current scale size; SetCalGr computes a new one and
// copies it back.
PlotAxes fDoCalibr::Axes() const
{
    PlotAxes a;
    a.XisLog = fXisLog;
    a.PhysAxMin = fPhysAxMin;
    a.PhysAxMax = fPhysAxMax;
    a.PhysSpan = fPhysSpan;
    a.LogAxMin = fLogAxMin;
    a.LogAxMax = fLogAxMax;
    a.LogSpan = fLogSpan;
    a.XScale = fXScale;
    a.YScale = fYScale;
    a.Width = CalGr->ScaleWidth();
    a.Height = CalGr->ScaleHeight();
    return a;
}

// ---------------------------------------------------------------------------
// Events

void fDoCalibr::cmdArr_Click(int Index)
{
    // The Sensor ID and the automatic ".xcl" name are taken afresh from the typed ID before every
    // button action. The name is built from the session folder and name and the channel.
    fSensorID = txtSensID->text();
    mAutoFN = mCalibFile::FreeFileName(
        mCalibFile::AutoStem(gSessionFolder, gSessionName, fChan, txtSensID->text()));
    switch (Index) {
    case 0: StartData(); break;
    case 1: StopData(); break;
    case 2: putPointByHand(); break;
    // Button 3 writes the channel row, then the raw points under the automatic name; a non-empty
    // name means no file dialog.
    case 3: {
        // The channel table and the automatic ".xcl" name both belong to the
        // session, and the Sensor ID names the file: one that is no plain name saves nothing.
        if (!mGlobData::RequireSession(kNotSaved) || !sensorIDUsable())
            break;
        SaveData();
        // A copy is passed because SaveRawCalData may write a chosen name into its argument.
        QString fn = mAutoFN;
        SaveRawCalData(fn);
        break;
    }
    case 4: close(); break;
    case 5: {
        // An empty name makes SaveRawCalData ask for a file.
        QString fn;
        SaveRawCalData(fn);
        break;
    }
    case 6: LoadRawCalData(); break;
    case 7: AnalyseArr(); break;
    case 8: SetAutoCal(); break;
    case 9:
        if (mGlobData::RequireSession(kNotSaved))
            CreateRefTable3();
        break;
    case 10: FindLimits(); break;
    case 11: DelAllPoints(); break;
    default: break;
    }
}

// True for a plain name; otherwise warns and returns false, so the callers build no file name from
// it.
bool fDoCalibr::sensorIDUsable()
{
    if (mGlobFunc::IsPlainName(fSensorID))
        return true;
    Dialogs::MsgBox(QStringLiteral("The Sensor ID \"") + fSensorID
                        + QStringLiteral("\" can not be used as a file name: it must not be empty or hold "
                                         "\"/\", \"\\\" or \"..\"."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"));
    return false;
}

// The two axis switches recompute the scales before the repaint; an unknown index returns without
// painting.
void fDoCalibr::chArr_Click(int Index)
{
    const bool on = chArr[size_t(Index)]->isChecked();
    switch (Index) {
    case 0: gAutoCalibr = on; break;
    case 1:
        fXisLog = on;
        SetCalGr();
        break;
    case 2:
        fAutoAxes = on;
        SetCalGr();
        break;
    case 3: fTorque = on; break;
    default: return;
    }
    Form_Paint();
}

void fDoCalibr::opApply_Click(int Index)
{
    // fAnalysed is left as it is, so curves from an earlier analysis are drawn under the new mode.
    fApproxMode = int16_t(Index);
    Form_Paint();
}

// Box 9 holds a percent and is kept as a fraction ("10" becomes 0.1); box 10 is the raw threshold.
// Other boxes change nothing here.
void fDoCalibr::TBoxArr_Change(int Index)
{
    if (Index == 9)
        fCutOff = Val(TBoxArr[9]->text()) / 100;
    else if (Index == 10)
        fThreshold = Val(TBoxArr[10]->text());
}

// Returns true when the key was used. The event filter calls it before the focused control, so
// these letters act as commands even in a box and never reach it.
bool fDoCalibr::Form_KeyPress(int KeyAscii)
{
    switch (KeyAscii) {
    case 'a':
    case 'A': StartData(); return true;
    case 'o':
    case 'O': StopData(); return true;
    case 'd':
    case 'D': DelAllPoints(); return true;
    case 's':
    case 'S':
        if (mGlobData::RequireSession(kNotSaved))
            SaveData();
        return true;
    // In automatic mode, Space switches AutoPut, which makes DrawData put a point for each sample;
    // otherwise it puts one point now.
    case 32:
        if (gAutoCalibr)
            AutoPut = !AutoPut;
        else
            putPointByHand();
        return true;
    // Return puts a point while data come in, and otherwise starts them.
    case 13:
        if (PortOpen())
            PutDataPoint();
        else
            StartData();
        return true;
    // While data run, Esc stops and closes without asking; otherwise it closes only if unsaved
    // changes may be dropped.
    case 27:
        if (PortOpen()) {
            StopData();
            close();
        } else if (CheckModified()) {
            close();
        }
        return true;
    default: return false;
    }
}

namespace {

// The character a key stroke types, as the window's key preview sees it; 0 for none.
int keyAscii(const QKeyEvent* e)
{
    // Keys with Ctrl, Alt or Meta give 0, so shortcuts and Alt mnemonics pass through untouched.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    default: break;
    }
    const QString t = e->text();
    // Any other key counts only when it types exactly one character; Shift+a gives "A", which acts
    // like 'a'.
    return t.size() == 1 ? t[0].unicode() : 0;
}

} // namespace

// Sees the keys of every child made in buildControls; a key Form_KeyPress used goes no further.
bool fDoCalibr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = keyAscii(static_cast<QKeyEvent*>(event));
        if (k != 0 && Form_KeyPress(k))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void fDoCalibr::keyPressEvent(QKeyEvent* e)
{
    // Handles keys when the window itself has the focus and no child filtered them.
    const int k = keyAscii(e);
    if (k != 0 && Form_KeyPress(k))
        return;
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Taking data

bool fDoCalibr::CheckModified()
{
    if (!fModified)
        return true;
    return Dialogs::MsgBox(QStringLiteral("The calibration data was modified. Do you realy want to discard it?"),
                           Dialogs::Buttons::YesNo, QStringLiteral("Warning"))
           != Dialogs::Answer::No;
}

void fDoCalibr::StartData()
{
    // The channel comes from box 0 each time, so a change there takes effect at the next Start
    // Data.
    fChan = NumText::ToInt16(Val(TBoxArr[0]->text()));
    // A channel the table or the sample does not hold cannot be calibrated.
    ChannelRec* row = requireChannel();
    if (!row)
        return;
    // The channel row fills the Sensor ID and the reference table's range boxes.
    fSensorID = row->SensorID;
    txtSensID->setText(fSensorID);
    txtArrMin->setText(fmt(row->Min, "0.0"));
    txtArrMax->setText(fmt(row->Max, "0.0"));
    gAutoCalibr = chArr[0]->isChecked();
    fTorque = chArr[3]->isChecked();
    SetCalGr();
    DrawGrid();
    // With automatic calibration, the reference line is fixed here at start, so a later Set as
    // Auto-Calibr does not change points being put.
    if (gAutoCalibr) {
        if (gAutoSwitchCal) {
            mMain::SelectAutoCalSensor(fChan);
            setCaptionAuto();
        }
        fRefQ0 = gAutoCalQ0;
        fRefQ1 = gAutoCalQ1;
    } else {
        // The typed physical value; in manual mode, PutDataPoint reads the box again for each
        // point.
        fPhysVal = Val(TBoxArr[1]->text());
    }
    // The lever is read from the same Physical Value box (box 1).
    if (fTorque)
        fLever = Val(TBoxArr[1]->text());
    // It holds the link until Stop Data, and opens it again when a Stop Data before let it close.
    mComFast::HoldDataPort(this);
    // Tag "D" makes the window take samples again.
    Tag = QStringLiteral("D");
}

void fDoCalibr::StopData()
{
    Tag.clear();
    // The port closes unless another holds it (the channel indicator, a
    // recording); this window's data stop all the same.
    mComFast::ReleaseDataPort(this);
    // Points that DelLastPoint dropped from the count are cut from the list here.
    if (fPntCnt > 0)
        fPoints.resize(size_t(fPntCnt));
    // Box 8 shows the calculated maximum, and the repaint draws, since this window no longer holds
    // the port.
    Analyse0();
    Form_Paint();
}

// Runs for each sample and always shows the channel's raw value in box 2.
void fDoCalibr::DrawData()
{
    // A channel loaded from a file while data run may lie outside the sample.
    if (fChan < 0 || fChan > mComFast::kRawRowLast)
        return;
    fLogVal = mComFast::gRawRow[size_t(fChan)];
    if (AutoPut && gAutoCalCh >= 0 && gAutoCalCh <= mComFast::kRawRowLast) {
        const float r = float(mComFast::gRawRow[size_t(gAutoCalCh)]);
        // Physical value from the reference channel's raw value: with Q1 0.5, Q0 2 and raw 100 it
        // is 52, and with torque and a lever of 1.5 it is 78.
        fPhysVal = fRefQ1 * r + fRefQ0;
        if (fTorque)
            fPhysVal *= fLever;
        drawCircle(fLogVal, fPhysVal, kBlack);
        PutDataPoint();
        TBoxArr[1]->setText(fmt(fPhysVal, "0.00"));
    }
    TBoxArr[2]->setText(fmt(fLogVal, "0"));
}

void fDoCalibr::PutDataPoint()
{
    // No point is ever put unless PortOpen holds, whether by key or by AutoPut.
    if (!PortOpen())
        return;
    // A raw value of exactly 0 is never put automatically.
    if (gAutoCalibr && fLogVal == 0)
        return;
    if (!gAutoCalibr) {
        fPhysVal = Val(TBoxArr[1]->text());
        drawCircle(fLogVal, fPhysVal, kBlack);
    }
    // Trimming to fPntCnt first makes the new point replace any that DelLastPoint dropped from the
    // count.
    fPoints.resize(size_t(fPntCnt));
    fPoints.push_back({fLogVal, fPhysVal});
    // The old line is drawn in white to erase it before the fit changes, then drawn again in blue.
    DrawRegLinear(fQ0, fQ1, kWhite);
    Calculate();
    DrawRegLinear(fQ0, fQ1, kBlue);
    TBoxArr[6]->setText(fmt(fPhysMin, "0.00"));
    TBoxArr[7]->setText(fmt(fPhysMax, "0.00"));
    // The count rises only after Calculate, which counts the new point as fPntCnt + 1.
    ++fPntCnt;
    // Room for the next hundred points, so putting at up to 100 Hz seldom allocates.
    if (fPoints.capacity() <= size_t(fPntCnt))
        fPoints.reserve(size_t(fPntCnt) + 100);
}

void fDoCalibr::DelLastPoint()
{
    // Only the count drops; the point stays in fPoints until the next put or StopData trims it.
    if (fPntCnt >= 1)
        --fPntCnt;
}

void fDoCalibr::DelAllPoints()
{
    // The points are erased by drawing them again in white, before the list is cleared.
    DrawPoints(fPoints, kWhite);
    fPoints.clear();
    fPntCnt = 0;
    setSums(LineSums{});
    fPhysMin = kPhysMinStart;
    fPhysMax = kPhysMaxStart;
}

void fDoCalibr::SaveData()
{
    // The line is read back from boxes 3 to 5, so values typed there by hand are what get saved.
    fQ0 = Val(TBoxArr[3]->text());
    fQ1 = Val(TBoxArr[4]->text());
    fR2 = Val(TBoxArr[5]->text());
    ChannelRec* row = requireChannel();
    if (!row)
        return;
    row->Q0 = fQ0;
    row->Q1 = fQ1;
    row->Rmain = fR2;
    row->SensorID = fSensorID;
    // Curve coefficients and the approximation mode are stored only after a successful analysis.
    if (fAnalysed) {
        row->ProcMode = fApproxMode;
        // In reference-table mode the field holds the channel's table slot, not a threshold.
        if (fApproxMode != 4)
            row->Threshold = fThreshold;
        row->Qup0 = fUpCoef[0];
        row->Qup1 = fUpCoef[1];
        row->Qup2 = fUpCoef[2];
        row->Qdn0 = fDnCoef[0];
        row->Qdn1 = fDnCoef[1];
        row->Qdn2 = fDnCoef[2];
        row->Rup = fRup;
        row->Rdn = fRdn;
    }
    // Still modified when the file could not be backed up or written (each says why):
    // the data are not safe yet.
    if (mGlobFunc::BackupFile(gCurrentFile) && mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any")))
        fModified = false;
    // The open panels read the channel with its new coefficients.
    mGlobData::TablesChanged();
}

void fDoCalibr::SetAutoCal()
{
    // The channel and line in the boxes become the global reference for automatic calibration, and
    // the ini file is written at once.
    gAutoCalCh = NumText::ToInt16(Val(TBoxArr[0]->text()));
    gAutoCalQ0 = Val(TBoxArr[3]->text());
    gAutoCalQ1 = Val(TBoxArr[4]->text());
    mMain::WriteIniFile();
}

// ---------------------------------------------------------------------------
// Fit and analysis

void fDoCalibr::showLine()
{
    // Q1 gets nine decimals, the others six.
    TBoxArr[3]->setText(fmt(fQ0, "0.000000"));
    TBoxArr[4]->setText(fmt(fQ1, "0.000000000"));
    TBoxArr[5]->setText(fmt(fR2, "0.000000"));
}

void fDoCalibr::Calculate()
{
    // n includes the point being put, which fPntCnt does not count yet; e.g. the first point gives
    // n = 1.
    const int64_t n = int64_t(fPntCnt) + 1;
    LineSums s = sums();
    // The sums grow by one point, so each put costs the same however many points there are.
    AddToSums(s, fLogVal, fPhysVal);
    setSums(s);
    TrackRange(fPhysVal, fPhysMin, fPhysMax);
    const LineFit f = SolveLine(s, n);
    fQ0 = f.Q0;
    fQ1 = f.Q1;
    fR2 = f.R2;
    showLine();
    fModified = true;
}

void fDoCalibr::ReCalculate()
{
    // Full refit from the list, with the sums rebuilt from scratch.
    LineSums s;
    const LineFit f = FitList(fPoints, s, fPhysMin, fPhysMax);
    setSums(s);
    fQ0 = f.Q0;
    fQ1 = f.Q1;
    fR2 = f.R2;
    showLine();
    // Boxes 6 and 7 show the channel range fChMin/fChMax, while FitList updates fPhysMin/fPhysMax.
    TBoxArr[6]->setText(fmt(fChMin, "0.00"));
    TBoxArr[7]->setText(fmt(fChMax, "0.00"));
    fModified = true;
}

void fDoCalibr::AnalyseArr()
{
    // Only modes 0 to 2 are analysed here; modes 3 and 4 change nothing.
    switch (fApproxMode) {
    case 0: Analyse0(); break;
    case 1: Analyse1(); break;
    case 2: Analyse2(); break;
    default: break;
    }
}

void fDoCalibr::Analyse0()
{
    TBoxArr[8]->setText(NumText::ShortText(CalculatedMax({fQ0, fQ1, fR2})));
}

// Besides returning the range, it stores the physical extremes in fPhysMin and fPhysMax.
PointsRange fDoCalibr::GetPointsRange()
{
    const PointsRange r = mCalibFit::GetPointsRange(fPoints);
    fPhysMin = r.PhysMin;
    fPhysMax = r.PhysMax;
    return r;
}

bool fDoCalibr::PolyFit(const std::vector<CalPointRec>& set, bool yOnX, Triple& triple)
{
    return mCalibFit::PolyFit(set, yOnX, triple);
}

double fDoCalibr::FitCorrelation(const std::vector<CalPointRec>& set, const Triple& triple)
{
    return mCalibFit::FitCorrelation(set, triple);
}

// Always returns false after the message.
bool fDoCalibr::fitFailed()
{
    Dialogs::MsgBox(QStringLiteral("Not enough points to fit a curve: it needs three of different logical value."));
    return false;
}

void fDoCalibr::Analyse1()
{
    if (fPoints.size() < kSquareOneMinEntries)
        return;
    GetPointsRange();
    // The band trims fCutOff from each end of the channel range: with range 0 to 100 and a cut-off
    // of 0.1, lo is 10 and hi is 90.
    const double lo = fChMin + (fChMax - fChMin) * fCutOff;
    const double hi = fChMax - (fChMax - fChMin) * fCutOff;
    std::vector<CalPointRec> up = BandPoints(fPoints, lo, hi);
    SetFit fit;
    // A band that determines no curve changes nothing.
    if (!FitSet(up, fit)) {
        fitFailed();
        return;
    }
    // Results are stored only after the fit succeeded, so a failed fit leaves the last analysis as
    // it was.
    fUpPoints = std::move(up);
    fUpCoef = fit.Coef;
    fRup = fit.R;
    fUpInvCoef = fit.InvCoef;
    txtAnalys->setPlainText(QStringLiteral("Calibration Analysis:") + kCRLF + QStringLiteral("Q0 = ") +
                            mGlobFunc::FormatDigits(fUpCoef[0], 6) + kCRLF + QStringLiteral("Q1 = ") +
                            mGlobFunc::FormatDigits(fUpCoef[1], 8) + kCRLF + QStringLiteral("Q2 = ") +
                            mGlobFunc::FormatDigits(fUpCoef[2], 8) + kCRLF + QStringLiteral("R2 = ") +
                            mGlobFunc::FormatDigits(fRup, 8) + kCRLF);
    fAnalysed = true;
    Form_Paint();
}

void fDoCalibr::twoLineReport()
{
    using mGlobFunc::FormatAuto;
    // Up coefficients and R2 come first, then the same for the falling set, as CRLF-separated
    // text.
    QString t = QStringLiteral("Calibration Analysis:") + kCRLF;
    const char* const up[3] = {"Up: Q0 = ", "Up: Q1 = ", "Up: Q2 = "};
    const char* const dn[3] = {"Down: Q0 = ", "Down: Q1 = ", "Down: Q2 = "};
    for (int i = 0; i < 3; ++i)
        t += QString::fromLatin1(up[i]) + FormatAuto(fUpCoef[size_t(i)]) + kCRLF;
    t += QStringLiteral("Up: R2 = ") + FormatAuto(fRup) + kCRLF;
    for (int i = 0; i < 3; ++i)
        t += QString::fromLatin1(dn[i]) + FormatAuto(fDnCoef[size_t(i)]) + kCRLF;
    t += QStringLiteral("Down: R2 = ") + FormatAuto(fRdn) + kCRLF;
    txtAnalys->setPlainText(t);
}

void fDoCalibr::Analyse2()
{
    if (fPoints.size() < kSquareTwoMinEntries)
        return;
    GetPointsRange();
    // Here the band comes from the points' own physical range: with 20 to 220 and a cut-off of
    // 0.05, lo is 30 and hi is 210.
    const double lo = fPhysMin + (fPhysMax - fPhysMin) * fCutOff;
    const double hi = fPhysMax - (fPhysMax - fPhysMin) * fCutOff;
    std::vector<CalPointRec> up, dn;
    SplitRisingFalling(fPoints, lo, hi, up, dn);
    SetFit upFit, dnFit;
    // Both sets must fit, or neither is kept.
    if (!FitSet(up, upFit) || !FitSet(dn, dnFit)) {
        fitFailed();
        return;
    }
    fUpPoints = std::move(up);
    fDnPoints = std::move(dn);
    fUpCoef = upFit.Coef;
    fRup = upFit.R;
    fUpInvCoef = upFit.InvCoef;
    fDnCoef = dnFit.Coef;
    fRdn = dnFit.R;
    fDnInvCoef = dnFit.InvCoef;
    twoLineReport();
    fAnalysed = true;
    Form_Paint();
}

void fDoCalibr::Analyse3()
{
    // The threshold is reread from box 10 before the split.
    fThreshold = Val(TBoxArr[10]->text());
    if (fPoints.size() < kSquareTwoMinEntries)
        return;
    std::vector<CalPointRec> up, dn;
    SplitByThreshold(fPoints, fThreshold, fCutOff, up, dn);
    SetFit upFit, dnFit;
    // An empty half is not fitted and keeps its earlier coefficients, but its point list is
    // replaced by the empty one.
    if ((!up.empty() && !FitSet(up, upFit)) || (!dn.empty() && !FitSet(dn, dnFit))) {
        fitFailed();
        return;
    }
    if (!up.empty()) {
        fUpCoef = upFit.Coef;
        fRup = upFit.R;
        fUpInvCoef = upFit.InvCoef;
    }
    if (!dn.empty()) {
        fDnCoef = dnFit.Coef;
        fRdn = dnFit.R;
        fDnInvCoef = dnFit.InvCoef;
    }
    fUpPoints = std::move(up);
    fDnPoints = std::move(dn);
    twoLineReport();
    fAnalysed = true;
}

// ---------------------------------------------------------------------------
// Plot

void fDoCalibr::SetCalGr()
{
    // The circle radius follows the plot's height, at one two-hundredth of it.
    CalGr->Cls();
    fRadius = CalGr->ScaleHeight() / 200;
    PlotAxes a = Axes();
    // Automatic axes need at least two points; otherwise the axes come from the channel row's
    // Min/Max.
    if (fAutoAxes && fPoints.size() > 1) {
        SetAutoAxes(a, GetPointsRange());
    } else {
        const ChannelRec* row = channelRow();
        if (!row)
            return; // no row to take the axes from: they stay as they were
        fChMin = row->Min;
        fChMax = row->Max;
        SetChannelAxes(a, fChMin, fChMax);
    }
    // Scales are computed on the snapshot and then copied back into the fields Axes reads.
    SetScales(a);
    fPhysAxMin = a.PhysAxMin;
    fPhysAxMax = a.PhysAxMax;
    fPhysSpan = a.PhysSpan;
    fLogAxMin = a.LogAxMin;
    fLogAxMax = a.LogAxMax;
    fLogSpan = a.LogSpan;
    fXScale = a.XScale;
    fYScale = a.YScale;
}

void fDoCalibr::DrawGrid()
{
    const PlotAxes a = Axes();
    const double w = a.Width, h = a.Height;
    CalGr->ForeColor = kGridColor;
    const double th = CalGr->TextHeight();
    // Nine lines at each tenth of the width and height: k = 3 on a 784-wide plot puts x at 235.2.
    for (int k = 1; k <= 9; ++k) {
        const double f = k / 10.0;
        const double x = w * f, y = h * f;
        CalGr->Line(x, 0, x, h);
        CalGr->Line(0, y, w, y);
        const double vx = GridValueX(a, f), vy = GridValueY(a, f);
        // The logical axis is labelled in whole numbers and the physical axis with two digits,
        // whichever way round they are.
        const QString lx = fXisLog ? fmt(vx, "0") : mGlobFunc::FormatDigits(vx, 2);
        const QString ly = fXisLog ? mGlobFunc::FormatDigits(vy, 2) : fmt(vy, "0");
        CalGr->TextOut(int(x), int(h - th - 2), lx);
        CalGr->TextOut(2, int(y), ly);
    }
    const QString xTitle = fXisLog ? QStringLiteral("Logical") : QStringLiteral("Physical");
    const QString yTitle = fXisLog ? QStringLiteral("Physical") : QStringLiteral("Logical");
    CalGr->TextOut(int(w - CalGr->TextWidth(xTitle)), int(h - th - 2), xTitle);
    CalGr->TextOut(2, 2, yTitle);
}

void fDoCalibr::drawCircle(double logical, double physical, uint32_t colour)
{
    const PlotPoint p = PlotPosition(Axes(), logical, physical);
    // Positions that are not finite are skipped rather than drawn.
    if (std::isfinite(p.X) && std::isfinite(p.Y))
        CalGr->Circle(p.X, p.Y, fRadius, colour);
}

void fDoCalibr::DrawPoints(const std::vector<CalPointRec>& list, uint32_t colour)
{
    for (const CalPointRec& pt : list)
        drawCircle(pt.Logical, pt.Physical, colour);
}

void fDoCalibr::DrawRegLinear(double Q0, double Q1, uint32_t LCol)
{
    const PlotAxes a = Axes();
    CalPointRec from, to;
    // When LineEnds finds no ends for the line, nothing is drawn.
    if (!LineEnds(a, Q0, Q1, from, to))
        return;
    const PlotPoint p1 = PlotPosition(a, from.Logical, from.Physical);
    const PlotPoint p2 = PlotPosition(a, to.Logical, to.Physical);
    // Ends beyond any drawable place are passed over.
    if (std::isfinite(p1.X) && std::isfinite(p1.Y) && std::isfinite(p2.X) && std::isfinite(p2.Y))
        CalGr->Line(p1.X, p1.Y, p2.X, p2.Y, LCol);
}

void fDoCalibr::DrawRegNonLinear(uint32_t LCol, const Triple& LQ, const Triple& LP)
{
    const PlotAxes a = Axes();
    // Draws the curve as straight segments between consecutive computed points, skipping any
    // segment with a non-finite end.
    const std::vector<CalPointRec> pts = CurvePoints(a, LQ, LP);
    for (size_t i = 1; i < pts.size(); ++i) {
        const PlotPoint p1 = PlotPosition(a, pts[i - 1].Logical, pts[i - 1].Physical);
        const PlotPoint p2 = PlotPosition(a, pts[i].Logical, pts[i].Physical);
        if (std::isfinite(p1.X) && std::isfinite(p1.Y) && std::isfinite(p2.X) && std::isfinite(p2.Y))
            CalGr->Line(p1.X, p1.Y, p2.X, p2.Y, LCol);
    }
}

void fDoCalibr::Form_Paint()
{
    // While data come in the plot keeps what the samples drew.
    if (PortOpen())
        return;
    // Modes 0, 3 and 4 show the points and the linear line in the grid colour; modes 1 and 2 show
    // the kept sets and their curves only after an analysis.
    CalGr->Cls();
    DrawGrid();
    switch (fApproxMode) {
    case 0:
    case 3:
    case 4:
        DrawPoints(fPoints, kGridColor);
        DrawRegLinear(fQ0, fQ1, kGridColor);
        break;
    case 1:
        if (fAnalysed) {
            DrawPoints(fUpPoints, kRed);
            DrawRegNonLinear(kRed, fUpCoef, fUpInvCoef);
        }
        break;
    case 2:
        if (fAnalysed) {
            DrawPoints(fUpPoints, kRed);
            DrawRegNonLinear(kRed, fUpCoef, fUpInvCoef);
            DrawPoints(fDnPoints, kBlue);
            DrawRegNonLinear(kBlue, fDnCoef, fDnInvCoef);
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Raw calibration data file

void fDoCalibr::SaveRawCalData(QString& FN)
{
    // An empty name opens a save dialog, and the chosen name is written back to the caller.
    // Without a main window or a chosen name, nothing is written.
    if (FN.isEmpty()) {
        if (gMainForm)
            FN = gMainForm->ExecComDlg(QStringLiteral("Save Raw Calibration Data"), QStringLiteral("xcl"),
                                       QStringLiteral("Out"), QString());
        if (FN.isEmpty())
            return;
    }
    mCalibFile::XclHeader h;
    h.Date = QDate::currentDate();
    h.Chan = fChan;
    // The parameter ID is written only when the channel has a row.
    if (const ChannelRec* row = channelRow())
        h.ParamID = row->ParamID;
    h.Auto = gAutoCalibr;
    h.DTcur = gDTcur;
    h.Q0 = fQ0;
    h.Q1 = fQ1;
    h.R2 = fR2;
    h.Lever = fLever;
    h.SensorID = fSensorID;
    // The count is passed with the list.
    mCalibFile::WriteXcl(FN, h, fPoints, fPntCnt);
}

void fDoCalibr::LoadRawCalData()
{
    const QString path = gMainForm ? gMainForm->ExecComDlg(QStringLiteral("Load Raw Calibration Data"),
                                                           QStringLiteral("xcl"), QStringLiteral("In"), QString())
                                   : QString();
    if (path.isEmpty())
        return;
    // c starts with the window's current channel, line and ID; whatever ReadXcl leaves in it is
    // taken back. Any result other than Ok changes nothing.
    mCalibFile::XclContents c;
    c.Chan = fChan;
    c.Q0 = fQ0;
    c.Q1 = fQ1;
    c.R2 = fR2;
    c.SensorID = fSensorID;
    if (mCalibFile::ReadXcl(path, c) != mCalibFile::ReadResult::Ok)
        return;
    fChan = c.Chan;
    TBoxArr[0]->setText(NumText::ShortText(int(fChan)));
    fQ0 = c.Q0;
    fQ1 = c.Q1;
    fR2 = c.R2;
    TBoxArr[3]->setText(NumText::ShortText(fQ0));
    TBoxArr[4]->setText(NumText::ShortText(fQ1));
    TBoxArr[5]->setText(NumText::ShortText(fR2));
    fSensorID = c.SensorID;
    txtSensID->setText(fSensorID);
    fPoints = std::move(c.Points);
    // The count follows the loaded list, so every loaded point is counted.
    fPntCnt = int32_t(fPoints.size());
    // Axes are set for the loaded channel before the refit, which marks the data as modified.
    SetCalGr();
    ReCalculate();
    Form_Paint();
}

// ---------------------------------------------------------------------------
// Reference table

void fDoCalibr::FindLimits()
{
    // Fills the range boxes only; nothing else changes until Save Ref.Table.
    double lo = 0, hi = 0;
    mCalibRef::FindLimits(fPoints, lo, hi);
    txtArrMin->setText(fmt(lo, "0.0"));
    txtArrMax->setText(fmt(hi, "0.0"));
}

void fDoCalibr::CreateRefTable3()
{
    // The table is named after the sensor: an ID that is no plain file name builds nothing.
    if (!sensorIDUsable())
        return;
    const double lo = Val(txtArrMin->text());
    const double hi = Val(txtArrMax->text());
    ChannelRec* row = requireChannel();
    if (!row)
        return;
    // The typed range is stored in the channel row before the table is built.
    row->Min = lo;
    row->Max = hi;
    const RefTableRec table = mCalibRef::BuildSmoothedRefTable(fPoints, lo, hi, txtSensID->text());
    // Reached from button 9, fSensorID was just copied from the typed ID, so the file name and the
    // table's ID agree.
    row->RefTabFN = fSensorID + QStringLiteral(".ref");
    if (mGlobFunc::BackupFile(gCurrentFile))
        mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
    mRefTable::WriteRefTable(mRefTable::RefTablePath(fSensorID), table);

    // Afterwards only the points within the Lin range (-30 to 30 by default) remain, and the line
    // is refitted to them.
    fPoints = mCalibRef::KeepRange(fPoints, Val(txtLinMin->text()), Val(txtLinMax->text()));
    fPntCnt = int32_t(fPoints.size());
    ReCalculate();
    Form_Paint();
}
