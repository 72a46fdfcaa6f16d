/*
 * Provides a set-up window that sends configuration commands to the data unit over its own serial
 * port and shows each reply. The constructor creates the port, builds and wires the widgets, then
 * Form_Load restores the stored options into the controls and opens the port, telling DataLink
 * about it. Closing the window closes the port and tells DataLink again. Each settings button
 * sends its set command, saves the option and then sends the matching query through sendAndRead,
 * whose reply lands in txtResp. Bluetooth and BLE slots share one set of methods chosen by a bool:
 * side() hands back that kind's address and on/off arrays, lists and boxes. Edits change the
 * arrays and showSlots redraws from them.
 */
#include "acquisition/fADCsetup.h"

#include "acquisition/DataLink.h"
#include "acquisition/mComLink.h"
#include "acquisition/mUnitCmd.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace mUnitCmd;

namespace {

// Settings group that every option key in this window is loaded from and saved to.
const QString kOptions = QStringLiteral("Options");

// Returns the same pointer it was given, so a widget can be created, named and stored in one
// expression.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QString::fromLatin1(name));
}

QRadioButton* option(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QRadioButton(caption, parent), QString::fromLatin1(name));
}

QString emptySlot(bool ble)
{
    // The address that marks a free slot; Bluetooth and BLE each have their own form, and
    // selectFound and deleteSlot compare against it.
    return QString::fromLatin1(ble ? kEmptyBLEAddr : kEmptyBTAddr);
}

// A slot's on/off value in its box. The unit may report a value other than 0
// or 1; the box then shows it greyed and the table keeps the unit's value.
void setBox(QCheckBox* box, int value)
{
    // Holds back the box's signals while it is set from code, so showing a value does not look
    // like an edit.
    const QSignalBlocker quiet(box);
    if (value == 0 || value == 1) {
        box->setTristate(false);
        box->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
    } else {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
}

// The reply box breaks the unit's lines where its carriage returns are.
QString shownReply(QString text)
{
    // CRLF is replaced first so the pair becomes one line break rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

fADCsetup::fADCsetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fADCsetup"));
    setWindowTitle(QStringLiteral("Quorvel Setup"));
    // The port must exist before Form_Load, which opens it and sends the first command.
    MSComm1 = named(new QSerialPort(this), QStringLiteral("MSComm1"));
    buildUi();
    Form_Load();
}

fADCsetup::~fADCsetup()
{
    // Both the destructor and closeEvent run Form_Unload. On the second call the port is already
    // closed, and only OwnPortClosed is repeated.
    Form_Unload();
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// List rows as high as the slot boxes beside them.
class RowDelegate : public QStyledItemDelegate {
public:
    // Every row gets this fixed height, whatever the item's own hint.
    RowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), mHeight(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is replaced; the width stays the style's.
        return {QStyledItemDelegate::sizeHint(option, index).width(), mHeight};
    }

private:
    int mHeight;
};

// One slot block: found list, "=>"/"<=", boxes beside the registered list, Up/Down.
QWidget* slotBlock(QGroupBox* frame, QLabel* foundLabel, QListWidget* found, QPushButton* sel, QPushButton* del,
                   QLabel* regLabel, QListWidget* reg, std::array<QCheckBox*, 8>& boxes, QPushButton* up,
                   QPushButton* down)
{
    auto* block = new QWidget(frame);
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);

    // Rows of the registered list line up with the slot boxes beside it.
    int rowH = 0;
    for (QCheckBox* b : boxes)
        rowH = std::max(rowH, b->sizeHint().height());
    // Rows are at least a text line plus 2 pixels high, even if the boxes are smaller.
    rowH = std::max(rowH, reg->fontMetrics().height() + 2);
    const int frameW = reg->frameWidth();
    // Exactly eight rows plus the frame above and below, e.g. rowH 20 and frameW 1 give 162, so no
    // scroll bar appears for the eight slots.
    const int listH = 8 * rowH + 2 * frameW;

    auto* boxCol = new QVBoxLayout;
    // Top and bottom margins equal to the list frame push the first box level with the first list
    // row.
    boxCol->setContentsMargins(0, frameW, 0, frameW);
    boxCol->setSpacing(0);
    for (QCheckBox* b : boxes) {
        b->setFixedHeight(rowH);
        boxCol->addWidget(b);
    }
    boxCol->addStretch(1);

    for (QListWidget* l : {found, reg}) {
        l->setFixedHeight(listH);
        l->setUniformItemSizes(true);
        // The delegate is parented to its list and is deleted with it.
        l->setItemDelegate(new RowDelegate(rowH, l));
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Wide enough for six two-digit groups and commas, plus both frame sides and 20 pixels of
    // room.
    const int addrW = reg->fontMetrics().horizontalAdvance(QStringLiteral("00,00,00,00,00,00")) + 2 * frameW + 20;
    found->setFixedWidth(addrW);
    reg->setFixedWidth(addrW);

    auto* move = new QVBoxLayout;
    move->addStretch(1);
    move->addWidget(sel);
    move->addWidget(del);
    move->addStretch(1);
    sel->setFixedWidth(40);
    del->setFixedWidth(40);

    auto* upDown = new QVBoxLayout;
    upDown->addStretch(1);
    upDown->addWidget(up);
    upDown->addWidget(down);
    upDown->addStretch(1);

    grid->addWidget(foundLabel, 0, 0);
    grid->addWidget(found, 1, 0, Qt::AlignTop);
    grid->addLayout(move, 1, 1);
    grid->addWidget(regLabel, 0, 2, 1, 2);
    grid->addLayout(boxCol, 1, 2);
    grid->addWidget(reg, 1, 3, Qt::AlignTop);
    grid->addLayout(upDown, 1, 4);
    // An empty stretching column takes any extra width, so the block's columns keep their fixed
    // sizes.
    grid->setColumnStretch(5, 1);
    return block;
}

} // namespace

void fADCsetup::buildUi()
{
    auto* root = new QGridLayout(this);
    // The window takes its layout's size hint and cannot be resized by the user.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Column 0: the unit's settings.
    Frame1 = named(new QGroupBox(QStringLiteral("Sampling Frequency"), this), QStringLiteral("Frame1"));
    op25 = option(Frame1, "op25", QStringLiteral("25 Hz"));
    op50 = option(Frame1, "op50", QStringLiteral("50 Hz"));
    op100 = option(Frame1, "op100", QStringLiteral("100 Hz"));
    cmdAppFreq = button(Frame1, "cmdAppFreq", QStringLiteral("Apply &Frequency"));
    {
        auto* g = new QGridLayout(Frame1);
        g->addWidget(op25, 0, 0);
        g->addWidget(op50, 0, 1);
        g->addWidget(op100, 0, 2);
        g->addWidget(cmdAppFreq, 1, 0, 1, 3);
    }

    Frame5 = named(new QGroupBox(QStringLiteral("Baud Rate"), this), QStringLiteral("Frame5"));
    opBaud57 = option(Frame5, "opBaud57", QStringLiteral("57 600"));
    opBaud115 = option(Frame5, "opBaud115", QStringLiteral("115 200"));
    opBaud256 = option(Frame5, "opBaud256", QStringLiteral("256 000"));
    cmdAppBaud = button(Frame5, "cmdAppBaud", QStringLiteral("Apply &Baud Rate"));
    {
        auto* g = new QGridLayout(Frame5);
        g->addWidget(opBaud57, 0, 0);
        g->addWidget(opBaud115, 0, 1);
        g->addWidget(opBaud256, 0, 2);
        g->addWidget(cmdAppBaud, 1, 0, 1, 3);
    }

    Frame4 = named(new QGroupBox(QStringLiteral("GPS"), this), QStringLiteral("Frame4"));
    opUseGPS = option(Frame4, "opUseGPS", QStringLiteral("Use GPS"));
    opNoGPS = option(Frame4, "opNoGPS", QStringLiteral("NO GPS"));
    cmdAppGPS = button(Frame4, "cmdAppGPS", QStringLiteral("Apply &GPS"));
    {
        auto* g = new QGridLayout(Frame4);
        g->addWidget(opUseGPS, 0, 0);
        g->addWidget(opNoGPS, 0, 1);
        g->addWidget(cmdAppGPS, 1, 0, 1, 2);
    }

    Frame2 = named(new QGroupBox(QStringLiteral("Slave Cfg"), this), QStringLiteral("Frame2"));
    {
        // The index of each button is the slave configuration index that Form_Load checks and
        // cmdSetChannels stores and sends.
        const QString captions[4] = {QStringLiteral("4"), QStringLiteral("8 normal"), QStringLiteral("8 wireless"),
                                     QStringLiteral("16 (old)")};
        auto* g = new QGridLayout(Frame2);
        for (int i = 0; i < 4; ++i) {
            opChanSlave[size_t(i)] =
                named(new QRadioButton(captions[i], Frame2), QStringLiteral("opChanSlave_") + QString::number(i));
            // Two buttons a row: i / 2 is the row and i % 2 the column.
            g->addWidget(opChanSlave[size_t(i)], i / 2, i % 2);
        }
        opHR = named(new QCheckBox(QStringLiteral("Heart Rate"), Frame2), QStringLiteral("opHR"));
        cmdSetChannels = button(Frame2, "cmdSetChannels", QStringLiteral("Set Slave"));
        g->addWidget(opHR, 2, 0, 1, 2);
        g->addWidget(cmdSetChannels, 3, 0, 1, 2);
    }

    cmdTime = button(this, "cmdTime", QStringLiteral("Real Time"));
    cmdZeroAcc = button(this, "cmdZeroAcc", QStringLiteral("&Zero Acc,Gyro"));
    cmdADC = button(this, "cmdADC", QStringLiteral("&ADC"));
    cmdSN = button(this, "cmdSN", QStringLiteral("Serial Number"));

    auto* col0 = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame5), static_cast<QWidget*>(Frame4),
                       static_cast<QWidget*>(Frame2)})
        col0->addWidget(w);
    auto* unitButtons = new QGridLayout;
    unitButtons->addWidget(cmdTime, 0, 0);
    unitButtons->addWidget(cmdZeroAcc, 0, 1);
    unitButtons->addWidget(cmdADC, 1, 0);
    unitButtons->addWidget(cmdSN, 1, 1);
    col0->addLayout(unitButtons);
    col0->addStretch(1);

    // Column 1: Bluetooth and BLE slots.
    for (int i = 0; i < 8; ++i) {
        // Created without a parent; each box gets one when slotBlock puts it into the block's
        // layout.
        chBTList[size_t(i)] = named(new QCheckBox(QString::number(i)), QStringLiteral("chBTList_") + QString::number(i));
        chBLEList[size_t(i)] =
            named(new QCheckBox(QString::number(i)), QStringLiteral("chBLEList_") + QString::number(i));
    }

    Frame3 = named(new QGroupBox(QStringLiteral("BlueTooth"), this), QStringLiteral("Frame3"));
    opNoBT = option(Frame3, "opNoBT", QStringLiteral("NO BT"));
    opManBT = option(Frame3, "opManBT", QStringLiteral("Manual BT"));
    opAutoBT = option(Frame3, "opAutoBT", QStringLiteral("Auto BT"));
    cmdSetBT = button(Frame3, "cmdSetBT", QStringLiteral("Set BlueTooth"));
    cmdBTFind = button(Frame3, "cmdBTFind", QStringLiteral("Find BlueTooth"));
    Label1 = named(new QLabel(QStringLiteral("Found"), Frame3), QStringLiteral("Label1"));
    lstBTfound = named(new QListWidget(Frame3), QStringLiteral("lstBTfound"));
    cmdSelBT = button(Frame3, "cmdSelBT", QStringLiteral("=>"));
    cmdDelBT = button(Frame3, "cmdDelBT", QStringLiteral("<="));
    Label2 = named(new QLabel(QStringLiteral("ON/OFF  Registered"), Frame3), QStringLiteral("Label2"));
    lstBTreg = named(new QListWidget(Frame3), QStringLiteral("lstBTreg"));
    cmdBTUp = button(Frame3, "cmdBTUp", QStringLiteral("Up"));
    cmdBTDown = button(Frame3, "cmdBTDown", QStringLiteral("Down"));
    cmdReadBT = button(Frame3, "cmdReadBT", QStringLiteral("Read BlueTooth"));
    cmdRegBT = button(Frame3, "cmdRegBT", QStringLiteral("Register BlueTooth"));
    {
        auto* v = new QVBoxLayout(Frame3);
        auto* top = new QHBoxLayout;
        top->addWidget(opNoBT);
        top->addWidget(opManBT);
        top->addWidget(opAutoBT);
        top->addStretch(1);
        top->addWidget(cmdSetBT);
        top->addWidget(cmdBTFind);
        v->addLayout(top);
        v->addWidget(slotBlock(Frame3, Label1, lstBTfound, cmdSelBT, cmdDelBT, Label2, lstBTreg, chBTList, cmdBTUp,
                               cmdBTDown));
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(cmdReadBT);
        bottom->addWidget(cmdRegBT);
        v->addLayout(bottom);
    }

    Frame6 = named(new QGroupBox(QStringLiteral("BLE"), this), QStringLiteral("Frame6"));
    opNoBLE = option(Frame6, "opNoBLE", QStringLiteral("NO BLE"));
    opManBLE = option(Frame6, "opManBLE", QStringLiteral("Manual BLE"));
    opAutoBLE = option(Frame6, "opAutoBLE", QStringLiteral("Auto BLE"));
    cmdSetBLE = button(Frame6, "cmdSetBLE", QStringLiteral("Set BLE"));
    cmdBLEFind = button(Frame6, "cmdBLEFind", QStringLiteral("Find BLE sensors"));
    Label4 = named(new QLabel(QStringLiteral("Found"), Frame6), QStringLiteral("Label4"));
    lstBLEfound = named(new QListWidget(Frame6), QStringLiteral("lstBLEfound"));
    cmdSelBLE = button(Frame6, "cmdSelBLE", QStringLiteral("=>"));
    cmdDelBLE = button(Frame6, "cmdDelBLE", QStringLiteral("<="));
    Label5 = named(new QLabel(QStringLiteral("ON/OFF  Registered"), Frame6), QStringLiteral("Label5"));
    lstBLEreg = named(new QListWidget(Frame6), QStringLiteral("lstBLEreg"));
    cmdBLEUp = button(Frame6, "cmdBLEUp", QStringLiteral("Up"));
    cmdBLEDown = button(Frame6, "cmdBLEDown", QStringLiteral("Down"));
    cmdReadBLE = button(Frame6, "cmdReadBLE", QStringLiteral("Read BLE"));
    cmdRegBLE = button(Frame6, "cmdRegBLE", QStringLiteral("Register BLE"));
    {
        auto* v = new QVBoxLayout(Frame6);
        auto* top = new QHBoxLayout;
        top->addWidget(opNoBLE);
        top->addWidget(opManBLE);
        top->addWidget(opAutoBLE);
        top->addStretch(1);
        top->addWidget(cmdSetBLE);
        top->addWidget(cmdBLEFind);
        v->addLayout(top);
        v->addWidget(slotBlock(Frame6, Label4, lstBLEfound, cmdSelBLE, cmdDelBLE, Label5, lstBLEreg, chBLEList,
                               cmdBLEUp, cmdBLEDown));
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(cmdReadBLE);
        bottom->addWidget(cmdRegBLE);
        v->addLayout(bottom);
    }

    auto* col1 = new QVBoxLayout;
    col1->addWidget(Frame3);
    col1->addWidget(Frame6);
    col1->addStretch(1);

    // Column 2: free commands, the reply, and leaving.
    Label3 = named(new QLabel(QStringLiteral("Input a command to send"), this), QStringLiteral("Label3"));
    txtSend = named(new QLineEdit(this), QStringLiteral("txtSend"));
    // The box takes the width the reply box gives the column, not its own wish.
    txtSend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    txtSend->setMinimumWidth(80);
    cmdSend = button(this, "cmdSend", QStringLiteral("Send"));
    txtResp = named(new QPlainTextEdit(this), QStringLiteral("txtResp"));
    txtResp->setReadOnly(true);
    // The column is as wide as the reply box's minimum, which fits a unit's reply line.
    txtResp->setMinimumWidth(txtResp->fontMetrics().horizontalAdvance(QString(26, u'0')));
    // The reply box ignores its own width hint, so only the minimum set above decides the column's
    // width.
    txtResp->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    cmdRead = button(this, "cmdRead", QStringLiteral("Rea&d Master"));
    cmdResponce = button(this, "cmdResponce", QStringLiteral("Read Responce"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save to Master"));
    cmdReset = button(this, "cmdReset", QStringLiteral("R&eset"));
    cmdRun = button(this, "cmdRun", QStringLiteral("&Run and Exit"));
    cmdExit = button(this, "cmdExit", QStringLiteral("&Cancel"));

    auto* col2 = new QVBoxLayout;
    col2->addWidget(Label3);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(txtSend, 1);
    sendRow->addWidget(cmdSend);
    col2->addLayout(sendRow);
    col2->addWidget(txtResp, 1);
    // One button a row keeps the column narrow enough for the window to fit
    // a main window on a small screen.
    for (QPushButton* b : {cmdRead, cmdResponce, cmdSave, cmdReset})
        col2->addWidget(b);
    col2->addSpacing(12);
    col2->addWidget(cmdRun);
    col2->addWidget(cmdExit);

    root->addLayout(col0, 0, 0);
    root->addLayout(col1, 0, 1);
    root->addLayout(col2, 0, 2);

    // Handlers.
    const auto on = [this](QPushButton* b, void (fADCsetup::*slot)()) {
        connect(b, &QPushButton::clicked, this, slot);
    };
    // Each button's clicked signal goes straight to the member handler of the same name.
    on(cmdAppFreq, &fADCsetup::cmdAppFreq_Click);
    on(cmdAppBaud, &fADCsetup::cmdAppBaud_Click);
    on(cmdAppGPS, &fADCsetup::cmdAppGPS_Click);
    on(cmdSetChannels, &fADCsetup::cmdSetChannels_Click);
    on(cmdSetBT, &fADCsetup::cmdSetBT_Click);
    on(cmdSetBLE, &fADCsetup::cmdSetBLE_Click);
    on(cmdBTFind, &fADCsetup::cmdBTFind_Click);
    on(cmdBLEFind, &fADCsetup::cmdBLEFind_Click);
    on(cmdReadBT, &fADCsetup::cmdReadBT_Click);
    on(cmdReadBLE, &fADCsetup::cmdReadBLE_Click);
    on(cmdRegBT, &fADCsetup::cmdRegBT_Click);
    on(cmdRegBLE, &fADCsetup::cmdRegBLE_Click);
    on(cmdSelBT, &fADCsetup::cmdSelBT_Click);
    on(cmdSelBLE, &fADCsetup::cmdSelBLE_Click);
    on(cmdDelBT, &fADCsetup::cmdDelBT_Click);
    on(cmdDelBLE, &fADCsetup::cmdDelBLE_Click);
    on(cmdBTUp, &fADCsetup::cmdBTUp_Click);
    on(cmdBLEUp, &fADCsetup::cmdBLEUp_Click);
    on(cmdBTDown, &fADCsetup::cmdBTDown_Click);
    on(cmdBLEDown, &fADCsetup::cmdBLEDown_Click);
    on(cmdTime, &fADCsetup::cmdTime_Click);
    on(cmdZeroAcc, &fADCsetup::cmdZeroAcc_Click);
    on(cmdADC, &fADCsetup::cmdADC_Click);
    on(cmdSN, &fADCsetup::cmdSN_Click);
    on(cmdSend, &fADCsetup::cmdSend_Click);
    on(cmdRead, &fADCsetup::cmdRead_Click);
    on(cmdResponce, &fADCsetup::cmdResponce_Click);
    on(cmdSave, &fADCsetup::cmdSave_Click);
    on(cmdReset, &fADCsetup::cmdReset_Click);
    on(cmdRun, &fADCsetup::cmdRun_Click);
    on(cmdExit, &fADCsetup::cmdExit_Click);
    for (int i = 0; i < 8; ++i) {
        // The lambda keeps the slot index, so one handler serves all eight boxes.
        connect(chBTList[size_t(i)], &QCheckBox::clicked, this, [this, i] { chBTList_Click(i); });
        connect(chBLEList[size_t(i)], &QCheckBox::clicked, this, [this, i] { chBLEList_Click(i); });
    }
}

// ---------------------------------------------------------------------------
// Opening and closing

void fADCsetup::Form_Load()
{
    // The globals read below get their stored values before the controls are set from them.
    for (const char* key : {"gDataFreq", "gZQRbauds", "gZQR_RTS", "gZQR_GPS", "gZQR_BT", "gZQR_BLE"})
        SettingsKeys::Load(kOptions, QString::fromLatin1(key));

    // A stored value outside the listed ones leaves every button in the group unchecked.
    if (gDataFreq == 25)
        op25->setChecked(true);
    else if (gDataFreq == 50)
        op50->setChecked(true);
    else if (gDataFreq == 100)
        op100->setChecked(true);

    if (gZQRbauds == 57600)
        opBaud57->setChecked(true);
    else if (gZQRbauds == 115200)
        opBaud115->setChecked(true);
    else if (gZQRbauds == 256000)
        opBaud256->setChecked(true);

    if (gZQR_GPS == 0)
        opNoGPS->setChecked(true);
    else if (gZQR_GPS == 1)
        opUseGPS->setChecked(true);

    const std::array<QRadioButton*, 3> bt{opNoBT, opManBT, opAutoBT};
    // The range check keeps a stored value outside 0 to 2 from indexing past the array.
    if (gZQR_BT >= 0 && gZQR_BT <= 2)
        bt[size_t(gZQR_BT)]->setChecked(true);
    const std::array<QRadioButton*, 3> ble{opNoBLE, opManBLE, opAutoBLE};
    if (gZQR_BLE >= 0 && gZQR_BLE <= 2)
        ble[size_t(gZQR_BLE)]->setChecked(true);

    // Each range covers a base count with or without the 2 heart-rate channels: 4 to 6, 8 to 10,
    // 16 to 18.
    const int chans = gSess.Main.SlaveChans;
    if (chans >= 4 && chans <= 6)
        opChanSlave[0]->setChecked(true);
    else if (chans >= 8 && chans <= 10)
        opChanSlave[gSess.Main.Wireless ? 2 : 1]->setChecked(true);
    else if (chans >= 16 && chans <= 18)
        opChanSlave[3]->setChecked(true);
    // Heart rate shows as on when the count is not a multiple of 4: 10 % 4 = 2 is on, 8 % 4 = 0 is
    // off.
    opHR->setChecked(chans % 4 > 0);

    // Until the unit's slots are read every slot counts as empty and off, so
    // "=>" and registering never send a blank address.
    mBTAddr.fill(emptySlot(false));
    mBLEAddr.fill(emptySlot(true));
    mBTOn.fill(QStringLiteral("0"));
    mBLEOn.fill(QStringLiteral("0"));

    // The set-up command goes out only on a port this window opened itself. The other branches set
    // mRefused and explain why the unit cannot be reached.
    if (openOwnPort()) {
        send(QString::fromLatin1(kSetup));
    } else if (gConnection == 0 && DataLink::Bound() == DataLink::Kind::Serial) {
        mRefused = true;
        Dialogs::MsgBox(QStringLiteral("COM port %1 is in use by the live data link, so the set-up cannot reach "
                                       "the unit.\n\nClose the windows that take live data (Esc in the channel "
                                       "indicator), then open the set-up again.")
                            .arg(gCOMport),
                        Dialogs::Buttons::OK, windowTitle(), Dialogs::Icon::Exclamation);
    } else if (gConnection == 1) {
        // Every button would otherwise do nothing, without a word.
        mRefused = true;
        Dialogs::MsgBox(QStringLiteral("The set-up talks to the unit over a serial port, and the data link is set "
                                       "to \"Wi-Fi TCP/IP\".\n\nConnect the unit's USB cable, choose \"USB-COM\" on "
                                       "the tool bar, then open the set-up again."),
                        Dialogs::Buttons::OK, windowTitle(), Dialogs::Icon::Exclamation);
    }
}

void fADCsetup::Form_Unload()
{
    // The null check covers a call after the port object is gone.
    if (MSComm1 && MSComm1->isOpen())
        MSComm1->close();
    DataLink::OwnPortClosed(this);
}

bool fADCsetup::openOwnPort()
{
    // Success registers this window as the port's owner; failure withdraws any earlier
    // registration, so DataLink does not keep counting the window as holding a port.
    const bool open = mComFast::OpenDataPort(*MSComm1);
    // While its port takes the unit, the main window's serial link neither
    // opens nor searches (it would take another device for the unit's).
    if (open)
        DataLink::OwnPortOpened(this, QStringLiteral("SetUp > Quorvel"), false);
    else
        DataLink::OwnPortClosed(this);
    return open;
}

// Esc anywhere in the window (the controls pass it on) closes it.
void fADCsetup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void fADCsetup::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
}

// ---------------------------------------------------------------------------
// Talking to the unit

void fADCsetup::send(const QString& text)
{
    mUnitCmd::Send(*MSComm1, text);
}

void fADCsetup::sendAndRead(const QString& text)
{
    send(text);
    ReadResp();
}

QString fADCsetup::ReadResp()
{
    // A closed port yields an empty string and leaves the reply box as it was. The drain loop in
    // find relies on this to end.
    if (!MSComm1->isOpen())
        return QString();
    const QString text = ReadWaiting(*MSComm1);
    txtResp->setPlainText(shownReply(text));
    return text;
}

// Exact, case-sensitive text comparison over every row.
bool fADCsetup::NotInList(const QString& text, const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Unit settings

void fADCsetup::cmdAppFreq_Click()
{
    int hz = 0;
    if (op25->isChecked())
        hz = 25;
    else if (op50->isChecked())
        hz = 50;
    else if (op100->isChecked())
        hz = 100;
    // With no rate checked nothing is sent and gDataFreq is unchanged, though it is still saved
    // and queried.
    if (hz != 0) {
        send(ModeSet(hz));
        gDataFreq = hz;
    }
    SettingsKeys::Save(kOptions, QStringLiteral("gDataFreq"));
    // The program's sample period follows at the next opening of the link.
    sendAndRead(QString::fromLatin1(kModeQuery));
}

void fADCsetup::cmdAppBaud_Click()
{
    const std::array<std::pair<QRadioButton*, int32_t>, 3> rates{
        {{opBaud57, 57600}, {opBaud115, 115200}, {opBaud256, 256000}}};
    for (const auto& [op, rate] : rates) {
        // A rate is sent only when it differs from the stored one, and sent with the stored RTS
        // setting.
        if (op->isChecked() && gZQRbauds != rate) {
            send(PortCfgSet(rate, gZQR_RTS));
            gZQRbauds = rate;
        }
    }
    SettingsKeys::Save(kOptions, QStringLiteral("gZQRbauds"));
    // The link opening reads the stored rate.
    if (MSComm1->isOpen())
        MSComm1->close();
    openOwnPort();
    // The query goes out on the reopened port, at the newly stored rate.
    sendAndRead(QString::fromLatin1(kPortCfgQuery));
}

void fADCsetup::cmdAppGPS_Click()
{
    if (opUseGPS->isChecked() && gZQR_GPS != 1) {
        send(QString::fromLatin1(kGpsOn));
        gZQR_GPS = 1;
    } else if (opNoGPS->isChecked() && gZQR_GPS != 0) {
        send(QString::fromLatin1(kGpsOff));
        gZQR_GPS = 0;
    }
    SettingsKeys::Save(kOptions, QStringLiteral("gZQR_GPS"));
    sendAndRead(QString::fromLatin1(kGpsCfgQuery));
}

void fADCsetup::cmdSetBT_Click()
{
    const std::array<QRadioButton*, 3> ops{opNoBT, opManBT, opAutoBT};
    for (int mode = 0; mode < 3; ++mode) {
        if (ops[size_t(mode)]->isChecked()) {
            send(WlCfgSet(mode));
            // The button's position, 0 to 2, is both the command argument and the stored mode.
            gZQR_BT = int16_t(mode);
            break;
        }
    }
    SettingsKeys::Save(kOptions, QStringLiteral("gZQR_BT"));
    sendAndRead(QString::fromLatin1(kWlCfgQuery));
}

void fADCsetup::cmdSetBLE_Click()
{
    const std::array<QRadioButton*, 3> ops{opNoBLE, opManBLE, opAutoBLE};
    for (int mode = 0; mode < 3; ++mode) {
        if (ops[size_t(mode)]->isChecked()) {
            send(BlCfgSet(mode));
            gZQR_BLE = int16_t(mode);
            break;
        }
    }
    SettingsKeys::Save(kOptions, QStringLiteral("gZQR_BLE"));
    sendAndRead(QString::fromLatin1(kBlCfgQuery));
}

void fADCsetup::cmdSetChannels_Click()
{
    // The slave set-up lives in the session's header: without a session the
    // unit is not told either, so the two never disagree.
    if (!mGlobData::RequireSession(
            QStringLiteral("The slave configuration was not changed, and nothing was sent to the unit.")))
        return;
    // If no button is checked, index stays -1 and the switch's default picks 16 channels.
    int index = -1;
    for (int i = 0; i < 4; ++i) {
        if (opChanSlave[size_t(i)]->isChecked()) {
            index = i;
            break;
        }
    }
    MainRec& m = gSess.Main;
    switch (index) {
    case 0: m.SlaveChans = 4; break;
    case 1:
        m.SlaveChans = 8;
        m.Wireless = false;
        break;
    case 2:
        m.SlaveChans = 8;
        m.Wireless = true;
        break;
    // Wireless is set only by the two 8-channel choices; the 4 and 16 choices leave the stored
    // flag as it was.
    default: m.SlaveChans = 16; break;
    }
    if (opHR->isChecked())
        m.SlaveChans = int16_t(m.SlaveChans + 2);
    // Slave channels times slaves, plus 16: 10 channels and 3 slaves give 46.
    m.ChanCount = int16_t(m.SlaveChans * m.Slaves + 16);
    // The session file is written before the panels are told, so anything they reread matches the
    // new count.
    mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
    // The open panels take the new channel count: the key channel may lie
    // within it now, or beyond. The link's next opening finds the count
    // already set and would tell them nothing.
    mGlobData::TablesChanged();

    // The session changes even with the port closed; only the unit's mask needs the port.
    if (MSComm1->isOpen()) {
        send(ChMskSet(index));
        sendAndRead(QString::fromLatin1(kChMskQuery));
    }
}

void fADCsetup::cmdTime_Click()
{
    // The unit is given the computer's current local time.
    send(UtcSet(QDateTime::currentDateTime()));
    sendAndRead(QString::fromLatin1(kUtcQuery));
}

void fADCsetup::cmdZeroAcc_Click()
{
    send(QString::fromLatin1(kAcclCfg));
    send(QString::fromLatin1(kGyroCfg));
    sendAndRead(QString::fromLatin1(kGyroCfgQuery));
}

void fADCsetup::cmdADC_Click()
{
    sendAndRead(QString::fromLatin1(kAdcQuery));
    // The send box is pre-filled with the start of the ADC set command, for the user to finish and
    // send.
    txtSend->setText(QString::fromLatin1(kAdcSetStart));
}

void fADCsetup::cmdSN_Click() { sendAndRead(QString::fromLatin1(kSNQuery)); }
void fADCsetup::cmdSend_Click() { sendAndRead(txtSend->text()); }
void fADCsetup::cmdRead_Click() { ReadResp(); }
void fADCsetup::cmdResponce_Click() { ReadResp(); }

void fADCsetup::cmdSave_Click()
{
    if (MSComm1->isOpen())
        sendAndRead(QString::fromLatin1(kSave));
}

void fADCsetup::cmdReset_Click() { sendAndRead(QString::fromLatin1(kReset)); }

// ---------------------------------------------------------------------------
// Bluetooth and BLE slots

fADCsetup::SlotSide fADCsetup::side(bool ble)
{
    // The fields are in the order that SlotSide declares them: kind, addresses, on/off values,
    // found list, registered list, boxes.
    if (ble)
        return {true, &mBLEAddr, &mBLEOn, lstBLEfound, lstBLEreg, &chBLEList};
    return {false, &mBTAddr, &mBTOn, lstBTfound, lstBTreg, &chBTList};
}

void fADCsetup::find(bool ble)
{
    if (!MSComm1->isOpen())
        return;
    // Whatever is still waiting belongs to no scan.
    while (!ReadResp().isEmpty()) {
    }
    // The drain loop above reads until an empty reply, so leftover text is not parsed as scan
    // results.
    send(QString::fromLatin1(ble ? kBLEScan : kBTFind));
    // Other buttons stay usable during the wait, and the window may close.
    const QPointer<fADCsetup> self(this);
    Wait(ble ? kBLEScanWait : kBTFindWait);
    if (!self)
        return;
    const QString reply = ReadResp();
    if (ble) {
        // BLE addresses are added only when not already listed, so repeated scans do not duplicate
        // rows.
        for (const QString& address : ParseFoundBLE(reply)) {
            if (NotInList(address, lstBLEfound))
                lstBLEfound->addItem(address);
        }
    } else {
        // Bluetooth results are appended as they come, duplicates included.
        lstBTfound->addItems(ParseFoundBT(reply));
    }
}

void fADCsetup::readSlots(bool ble)
{
    SlotSide s = side(ble);
    // The list is cleared before the port check, so with the port closed it stays empty.
    s.Reg->clear();
    if (!MSComm1->isOpen())
        return;
    send(QString::fromLatin1(ble ? kBLESlotsQuery : kBTSlotsQuery));
    const QPointer<fADCsetup> self(this);
    Wait(kSlotReadWait);
    if (!self)
        return;
    for (const SlotLine& line : ParseSlots(ReadResp(), ble)) {
        const size_t k = size_t(line.Slot);
        // The box, the on/off value and the address of each reported slot are updated together,
        // keeping the arrays in step with the list.
        setBox((*s.Boxes)[k], line.On);
        (*s.On)[k] = QString::number(line.On);
        (*s.Addr)[k] = line.Address;
        s.Reg->addItem(line.Address);
    }
}

void fADCsetup::registerSlots(bool ble)
{
    SlotSide s = side(ble);
    // All kSlots slots are written, empty ones included, so the unit's table matches the arrays as
    // a whole.
    for (int i = 0; i < kSlots; ++i)
        send(SlotSet(ble, i, (*s.On)[size_t(i)], (*s.Addr)[size_t(i)]));
    // Reading back replaces the lists with what the unit now holds.
    readSlots(ble);
}

void fADCsetup::selectFound(bool ble)
{
    SlotSide s = side(ble);
    const int row = s.Found->currentRow();
    const QString text = row >= 0 ? s.Found->item(row)->text() : QString();
    const QString empty = emptySlot(ble);
    // The first slot still holding the empty-slot address takes the selection; when no slot is
    // empty, nothing changes.
    for (QString& addr : *s.Addr) {
        if (addr == empty) {
            addr = text;
            break;
        }
    }
    showSlots(ble);
}

void fADCsetup::deleteSlot(bool ble)
{
    SlotSide s = side(ble);
    const int i = s.Reg->currentRow();
    // The first slot is not deleted this way; a list longer than the slots
    // (a reply naming a slot twice) has rows beyond them.
    if (i <= 0 || i >= kSlots)
        return;
    // Later slots move up one place, e.g. deleting slot 2 of 8 moves slots 3 to 7 into 2 to 6, and
    // slot 7 becomes empty and off.
    for (int k = i; k < kSlots - 1; ++k) {
        (*s.Addr)[size_t(k)] = (*s.Addr)[size_t(k + 1)];
        (*s.On)[size_t(k)] = (*s.On)[size_t(k + 1)];
    }
    s.Addr->back() = emptySlot(ble);
    s.On->back() = QStringLiteral("0");
    showSlots(ble);
}

void fADCsetup::moveSlot(bool ble, int step)
{
    SlotSide s = side(ble);
    const int i = s.Reg->currentRow();
    const int j = i + step;
    // Neither the first slot nor the last moves down; the first does not move up.
    if (i <= 0 || i >= kSlots || j < 0 || j >= kSlots)
        return;
    // Only the addresses trade places; the on/off values stay with their slot positions.
    std::swap((*s.Addr)[size_t(i)], (*s.Addr)[size_t(j)]);
    showSlots(ble);
    // The selection follows the moved address, so pressing again moves it further.
    s.Reg->setCurrentRow(j);
}

void fADCsetup::boxClicked(bool ble, int index)
{
    if (index < 0 || index >= kSlots)
        return;
    SlotSide s = side(ble);
    QCheckBox* box = (*s.Boxes)[size_t(index)];
    // A greyed box (a value the unit reported other than 0 or 1) becomes a plain on/off box once clicked.
    if (box->isTristate()) {
        // A greyed (partly checked) box counts as on when it becomes a plain box.
        const bool on = box->checkState() != Qt::Unchecked;
        box->setTristate(false);
        box->setChecked(on);
    }
    (*s.On)[size_t(index)] = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void fADCsetup::showSlots(bool ble)
{
    SlotSide s = side(ble);
    s.Reg->clear();
    for (int i = 0; i < kSlots; ++i) {
        // Parsing the stored text means a value other than 0 or 1 shows as a greyed box.
        setBox((*s.Boxes)[size_t(i)], NumText::ValInt16((*s.On)[size_t(i)]));
        s.Reg->addItem((*s.Addr)[size_t(i)]);
    }
    update();
}

void fADCsetup::SetBTrecs() { showSlots(false); }
void fADCsetup::SetBLErecs() { showSlots(true); }

void fADCsetup::cmdBTFind_Click() { find(false); }
void fADCsetup::cmdBLEFind_Click() { find(true); }
void fADCsetup::cmdReadBT_Click() { readSlots(false); }
void fADCsetup::cmdReadBLE_Click() { readSlots(true); }
void fADCsetup::cmdRegBT_Click() { registerSlots(false); }
void fADCsetup::cmdRegBLE_Click() { registerSlots(true); }
void fADCsetup::cmdSelBT_Click() { selectFound(false); }
void fADCsetup::cmdSelBLE_Click() { selectFound(true); }
void fADCsetup::cmdDelBT_Click() { deleteSlot(false); }
void fADCsetup::cmdDelBLE_Click() { deleteSlot(true); }
void fADCsetup::cmdBTUp_Click() { moveSlot(false, -1); }
void fADCsetup::cmdBLEUp_Click() { moveSlot(true, -1); }
void fADCsetup::cmdBTDown_Click() { moveSlot(false, +1); }
void fADCsetup::cmdBLEDown_Click() { moveSlot(true, +1); }
void fADCsetup::chBTList_Click(int Index) { boxClicked(false, Index); }
void fADCsetup::chBLEList_Click(int Index) { boxClicked(true, Index); }

// ---------------------------------------------------------------------------
// Leaving

void fADCsetup::cmdRun_Click()
{
    // The connect and run commands go out before the port closes and the window shuts.
    send(QString::fromLatin1(kBLCon));
    send(QString::fromLatin1(kRun));
    if (MSComm1->isOpen())
        MSComm1->close();
    // close() runs closeEvent, which releases the port to DataLink.
    close();
}

void fADCsetup::cmdExit_Click() { close(); }
