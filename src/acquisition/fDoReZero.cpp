#include "acquisition/fDoReZero.h"

#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mRefTable.h"
#include "acquisition/mZQRRaw.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using NumText::Format;
using NumText::Val;
using mReZero::IsRowChannel;
using mReZero::kMaxRows;

namespace {

// The designed layout, in pixels: eight columns of rows, the groups and the buttons below.
constexpr int kMargin = 5, kGap = 2;
// Wide enough for the captions and for values such as "-32766.0000" and "-16383.00"
// (a gain of 2 at the end of the raw range); a wider one shows from its start.
constexpr int kColW[8] = {52, 50, 56, 78, 52, 86, 70, 62};
constexpr int kHeadTop = 6, kHeadH = 30;
constexpr int kRowTop = 40, kBoxH = 22;
constexpr int kLowerTop = kRowTop + 8 * 26 + kBoxH + 14; // below nine rows of 1.2 box heights
constexpr int kButtonW = 136, kButtonH = 26, kButtonStep = 30;

int columnX(int c)
{
    int x = kMargin;
    for (int i = 0; i < c; ++i)
        x += kColW[i] + kGap;
    return x;
}

QString fmt(double v, const char* pattern) { return Format(v, QString::fromLatin1(pattern)); }

// The character a key stroke types, as the window's key preview sees it; 0 for none.
int keyAscii(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (e->key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    default: break;
    }
    const QString t = e->text();
    return t.size() == 1 ? t[0].unicode() : 0;
}

void setForeColor(QWidget* w, uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ToQColor(colour));
    w->setPalette(p);
}

} // namespace

fDoReZero::fDoReZero(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fDoReZero"));
    setWindowTitle(QStringLiteral("ReZeroing Channels"));
    buildControls();
    resize(sizeHint());
    // The controls stay at their designed places: the designed size is what
    // the window needs, and tiling gives it that where there is room.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    Form_Load();
}

QSize fDoReZero::sizeHint() const { return {columnX(8) - kGap + kMargin, kLowerTop + 4 * kButtonStep + kMargin}; }

void fDoReZero::setCalibrator(bool on)
{
    if (mRowsAdded)
        return;
    mCalibrator = on;
    Form_Load();
}

// ---------------------------------------------------------------------------
// Controls

void fDoReZero::buildControls()
{
    static const char* const heads[8] = {"Name(s)", "Channel", "Logical Value", "Physical Value",
                                         "Old Q0",  "New Q0",  "Q1",            "Logical Zero"};
    for (int c = 0; c < 8; ++c) {
        auto* l = new QLabel(QString::fromLatin1(heads[c]), this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(c));
        l->setGeometry(columnX(c), kHeadTop, kColW[c], kHeadH);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        l->setWordWrap(true);
        Label1[size_t(c)] = l;
    }

    auto box = [this](const char* name, int c) {
        auto* b = new NumBox(this);
        b->setObjectName(QString::fromLatin1(name) + QStringLiteral("_0"));
        b->setGeometry(columnX(c), kRowTop, kColW[c], kBoxH);
        return b;
    };
    auto label = [this](const char* name, int c) {
        auto* l = new NumLabel(this);
        l->setObjectName(QString::fromLatin1(name) + QStringLiteral("_0"));
        l->setGeometry(columnX(c), kRowTop, kColW[c], kBoxH);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    txtNames[0] = box("txtNames", 0);
    txtChans[0] = box("txtChans", 1);
    LogVals[0] = label("LogVals", 2);
    PhysVals[0] = label("PhysVals", 3);
    txtOldQ0[0] = label("txtOldQ0", 4);
    txtNewQ0[0] = label("txtNewQ0", 5);
    txtQ1[0] = box("txtQ1", 6);
    txtLZero[0] = label("txtLZero", 7);
    QFont bold = LogVals[0]->font();
    bold.setBold(true);
    LogVals[0]->setFont(bold);
    PhysVals[0]->setFont(bold);
    // Programmatic fills do not count as changes: only what the user types reaches the channel table.
    connect(txtQ1[0], &QLineEdit::textEdited, this, [this] { txtQ1_Change(0); });

    Frame1 = new QGroupBox(QStringLiteral("&Groups"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(kMargin, kLowerTop, 150, 4 * kButtonStep - 2);
    static const char* const groups[5] = {"&Horiz. Angles", "&Vert. Angles", "Handle &Forces", "Seats", "&Gates"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(groups[i]), Frame1);
        o->setObjectName(QStringLiteral("opParGr_%1").arg(i));
        o->setGeometry(10, 20 + 19 * i, 134, 19);
        group->addButton(o, i);
        // A click, also on the group already chosen, adds the group's rows.
        connect(o, &QRadioButton::clicked, this, [this, i] { opParGr_Click(int16_t(i)); });
        opParGr[size_t(i)] = o;
    }

    static const char* const buttons[7] = {"St&art Data", "St&op Data", "Re&Zero", "&Save Data",
                                           "&Cancel",     "Add Channel", "Get from Logger file"};
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(buttons[i]), this);
        b->setObjectName(QStringLiteral("cmdArr_%1").arg(i));
        b->setAutoDefault(false);
        const int col = i < 4 ? 0 : 1, row = i < 4 ? i : i - 4;
        b->setGeometry(kMargin + 150 + 10 + col * (kButtonW + 10), kLowerTop + 4 + row * kButtonStep, kButtonW,
                       kButtonH);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdArr_Click(i); });
        cmdArr[size_t(i)] = b;
    }

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

void fDoReZero::makeRow(int r)
{
    const int dy = int(std::lround(r * double(mRowHeight)));
    auto place = [this, r, dy](QWidget* w, QWidget* model, const char* name) {
        w->setObjectName(QString::fromLatin1(name) + u'_' + QString::number(r));
        w->setGeometry(model->x(), model->y() + dy, model->width(), model->height());
        w->setPalette(model->palette());
        w->setFont(model->font());
        w->installEventFilter(this);
        w->setVisible(true);
    };
    auto box = [&](std::array<QLineEdit*, kMaxRows>& arr, const char* name) {
        auto* b = new NumBox(this);
        b->setReadOnly(arr[0]->isReadOnly());
        b->setAlignment(arr[0]->alignment());
        place(b, arr[0], name);
        arr[size_t(r)] = b;
    };
    auto label = [&](std::array<QLabel*, kMaxRows>& arr, const char* name) {
        auto* l = new NumLabel(this);
        l->setFrameStyle(arr[0]->frameStyle());
        l->setAlignment(arr[0]->alignment());
        place(l, arr[0], name);
        arr[size_t(r)] = l;
    };
    box(txtNames, "txtNames");
    box(txtChans, "txtChans");
    label(LogVals, "LogVals");
    label(PhysVals, "PhysVals");
    label(txtOldQ0, "txtOldQ0");
    label(txtNewQ0, "txtNewQ0");
    box(txtQ1, "txtQ1");
    label(txtLZero, "txtLZero");
    connect(txtQ1[size_t(r)], &QLineEdit::textEdited, this, [this, r] { txtQ1_Change(r); });
}

// ---------------------------------------------------------------------------
// Loading and closing

void fDoReZero::Form_Load()
{
    mRowHeight = 1.2f * float(txtNames[0]->height());
    for (int g = 1; g <= mReZero::kGroups; ++g)
        for (int c = 1; c <= mReZero::kGroupSize; ++c)
            mParamIDs[size_t(g)][size_t(c)] = mReZero::GroupParamID(g, c);
    setForeColor(LogVals[0], kRed);
    setForeColor(PhysVals[0], kBlue);

    if (mCalibrator) {
        mRowCount = 1;
        txtNames[0]->setText(Format(int(gAutoCalCh), QStringLiteral("0")));
        // Row 0 holds the calibrator's present channel and offset from the start,
        // so a save before any data stores them unchanged.
        mRows[0] = gAutoCalCh;
        mNewQ0[0] = gAutoCalQ0;
        // The calibrator's gain lives in the settings file; its box only shows it.
        txtQ1[0]->setReadOnly(true);
    } else {
        mRowCount = 0;
        txtNames[0]->clear();
        mRows[0] = 0;
        mNewQ0[0] = 0;
        txtQ1[0]->setReadOnly(false);
    }
    mModified = false;
}

bool fDoReZero::Form_Unload()
{
    if (!mModified)
        return true;
    return Dialogs::MsgBox(QStringLiteral("Are you sure to discard changes?"), Dialogs::Buttons::YesNo,
                           QStringLiteral("Warning!"))
           != Dialogs::Answer::No;
}

void fDoReZero::closeEvent(QCloseEvent* e)
{
    if (!Form_Unload()) {
        e->ignore();
        return;
    }
    // Its samples stop with it: it lets go of the port, which closes unless another holds it.
    Tag.clear();
    mComFast::ReleaseDataPort(this);
    e->accept();
}

// ---------------------------------------------------------------------------
// Events

void fDoReZero::cmdArr_Click(int Index)
{
    switch (Index) {
    case 0: StartData(); break;
    case 1: StopData(); break;
    case 2: ReZero(); break;
    case 3: SaveData(); break;
    case 4: close(); break;
    case 5: AddNewContr(); break;
    case 6: GetFromLoggerFile(); break;
    default: break;
    }
}

void fDoReZero::txtQ1_Change(int Index)
{
    // The calibrator's gain is never changed here, nor a channel row through its box.
    if (mCalibrator || Index < 0 || Index >= kMaxRows || !txtQ1[size_t(Index)])
        return;
    const int16_t ch = mRows[size_t(Index)];
    if (!IsRowChannel(ch))
        return;
    gSess.Calibr[size_t(ch)].Q1 = Val(txtQ1[size_t(Index)]->text());
    mGlobData::TablesChanged();
}

bool fDoReZero::Form_KeyPress(int KeyAscii)
{
    switch (KeyAscii) {
    case 'a':
    case 'A': StartData(); return true;
    case 'o':
    case 'O': StopData(); return true;
    case 's':
    case 'S': // taken, and nothing more
    case 32: return true;
    case 27: close(); return true;
    default: return false;
    }
}

bool fDoReZero::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = keyAscii(static_cast<QKeyEvent*>(event));
        if (k != 0 && Form_KeyPress(k))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void fDoReZero::keyPressEvent(QKeyEvent* e)
{
    const int k = keyAscii(e);
    if (k != 0 && Form_KeyPress(k))
        return;
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Rows

void fDoReZero::CreateControls(int16_t ArrN, const QString& Index)
{
    const QStringList ids = ArrN >= 1 ? mReZero::GroupParamIDs(ArrN) : QStringList{Index};
    for (const QString& id : ids) {
        const int16_t ch = mGlobData::FindChannel(gSess.Calibr, id);
        // An ID that names no channel (or none the sample carries) makes no row.
        if (ch <= 0 || !IsRowChannel(ch))
            continue;
        if (mRowCount >= kMaxRows) {
            Dialogs::MsgBox(QStringLiteral("No room for more channels: the window shows ") +
                            QString::number(kMaxRows) + QStringLiteral(" at most."));
            return;
        }
        mRowsAdded = true;
        const int r = mRowCount;
        if (r > 0)
            makeRow(r);
        const ChannelRec& row = gSess.Calibr[size_t(ch)];
        txtNames[size_t(r)]->setText(id);
        txtChans[size_t(r)]->setText(QString::number(ch));
        mRows[size_t(r)] = ch;
        mNewQ0[size_t(r)] = row.Q0;
        mLogZero[size_t(r)] = row.Log0;
        txtOldQ0[size_t(r)]->setText(fmt(row.Q0, "0.00"));
        txtNewQ0[size_t(r)]->setText(fmt(row.Q0, "0.00"));
        txtLZero[size_t(r)]->setText(fmt(row.Log0, "0.0"));
        ++mRowCount;
    }
}

void fDoReZero::opParGr_Click(int16_t Index)
{
    if (mModified &&
        Dialogs::MsgBox(QStringLiteral("Are you sure to discard changes?"), Dialogs::Buttons::YesNo,
                        QStringLiteral("Warning!")) == Dialogs::Answer::No)
        return;
    CreateControls(int16_t(Index + 1), QString());
}

void fDoReZero::AddNewContr()
{
    const QString id =
        Dialogs::InputBox(QStringLiteral("Input the name of parameter"), QStringLiteral("Creation of new data view"));
    CreateControls(0, id);
}

// ---------------------------------------------------------------------------
// Taking data

void fDoReZero::fillRowFromChannel(int i, int16_t ch)
{
    const ChannelRec& row = gSess.Calibr[size_t(ch)];
    mRows[size_t(i)] = ch;
    mNewQ0[size_t(i)] = row.Q0;
    txtOldQ0[size_t(i)]->setText(mGlobFunc::FormatDigits(row.Q0, 2));
    txtNewQ0[size_t(i)]->setText(mGlobFunc::FormatDigits(row.Q0, 2));
    txtQ1[size_t(i)]->setText(mGlobFunc::FormatDigits(row.Q1, 6));
    txtLZero[size_t(i)]->setText(fmt(row.Log0, "0.0"));
    mLogZero[size_t(i)] = row.Log0;
}

void fDoReZero::StartData()
{
    if (mCalibrator) {
        mRows[0] = gAutoCalCh;
        mNewQ0[0] = gAutoCalQ0;
        txtOldQ0[0]->setText(mGlobFunc::FormatDigits(gAutoCalQ0, 2));
        txtNewQ0[0]->setText(mGlobFunc::FormatDigits(gAutoCalQ0, 2));
        // The gain as the other rows show theirs: rounded to a whole number it would read 0 for most sensors.
        txtQ1[0]->setText(mGlobFunc::FormatDigits(gAutoCalQ1, 6));
    } else {
        for (int i = 0; i < mRowCount; ++i) {
            const int16_t ch1 = mGlobData::FindChannel(gSess.Calibr, txtNames[size_t(i)]->text());
            const QString typed = txtChans[size_t(i)]->text();
            int16_t ch = NumText::ValInt16(typed);
            if (ch1 <= 0 && ch <= 0)
                continue;
            // The channel box wins, when it names a channel; otherwise the row keeps its channel.
            if (!IsRowChannel(ch)) {
                Dialogs::MsgBox(QStringLiteral("Channel ") + typed.trimmed() +
                                QStringLiteral(" is not in the channel table."));
                ch = mRows[size_t(i)];
                txtChans[size_t(i)]->setText(QString::number(ch));
                if (!IsRowChannel(ch))
                    continue;
            }
            fillRowFromChannel(i, ch);
        }
    }
    // It holds the link until Stop Data, and opens it again when a Stop Data
    // before let it close. Setting the calibrator opens no link: it takes the
    // samples of one another command opened.
    if (!mCalibrator)
        mComFast::HoldDataPort(this);
    Tag = QStringLiteral("D");
}

void fDoReZero::StopData()
{
    Tag.clear();
    mComFast::ReleaseDataPort(this);
}

void fDoReZero::DrawData()
{
    for (int i = 0; i < mRowCount; ++i) {
        const int16_t ch = mRows[size_t(i)];
        // The calibrator's channel comes from the settings file and may lie outside the sample.
        if (ch < 1 || ch > mComFast::kRawRowLast)
            continue;
        mLogVal[size_t(i)] = mReZero::LogicalValue(mComFast::gRawRow[size_t(ch)]);
        mPhysVal[size_t(i)] = mCalibrator ? mReZero::CalibratorValue(mLogVal[size_t(i)])
                                         : mReZero::PhysicalValue(ch, mLogVal[size_t(i)]);
        LogVals[size_t(i)]->setText(Format(int(mLogVal[size_t(i)]), QStringLiteral("0000")));
        PhysVals[size_t(i)]->setText(fmt(mPhysVal[size_t(i)], "00.00"));
    }
}

void fDoReZero::ReZero()
{
    if (mCalibrator) {
        mLogZero[0] = mLogVal[0];
        txtLZero[0]->setText(fmt(mLogZero[0], "0.0"));
        mNewQ0[0] = mReZero::NewOffset(gAutoCalQ1, mLogVal[0]);
        txtNewQ0[0]->setText(fmt(mNewQ0[0], "0.0000"));
    } else {
        for (int i = 0; i < mRowCount; ++i) {
            const int16_t ch = mRows[size_t(i)];
            if (!IsRowChannel(ch))
                continue;
            ChannelRec& row = gSess.Calibr[size_t(ch)];
            mLogZero[size_t(i)] = mLogVal[size_t(i)];
            txtLZero[size_t(i)]->setText(fmt(mLogZero[size_t(i)], "0.0"));
            mNewQ0[size_t(i)] = mReZero::NewOffset(row.Q1, mLogVal[size_t(i)]);
            txtNewQ0[size_t(i)]->setText(fmt(mNewQ0[size_t(i)], "00.0000"));
            // A reference-table channel takes its zero at once: its table is shifted now.
            if (row.ProcMode == 4) {
                row.Log0 = mLogZero[size_t(i)];
                mRefTable::ReZeroRefChannel(ch);
            }
        }
    }
    mModified = true;
}

void fDoReZero::GetFromLoggerFile()
{
    const QString path =
        gMainForm ? gMainForm->ExecComDlg(QStringLiteral("Load Raw Calibration Data"), QStringLiteral("zqr"),
                                          QStringLiteral("In"), QString())
                  : QString();
    if (path.isEmpty() || !mZQR::CheckRawLog(path))
        return;
    int32_t first = 0, end = 0;
    mZQR::RangeRead read;
    // A log that could not be read gives no zeros.
    if (!mZQR::ReadRawRange(path, first, end, &read)) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return;
    }
    // Only the log's last packet counts here; no window shows the samples read.
    gData.Clear();
    // Nor does one with no packet: its "last packet" would be a sample of nothing.
    if (read.Packets == 0) {
        Dialogs::MsgBox(QStringLiteral("\"") + path +
                            QStringLiteral("\" holds no whole telemetry packet: it gives no zeros.\n\n"
                                           "The zeros were not changed."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    for (int i = 0; i < mRowCount; ++i) {
        const int16_t ch = mRows[size_t(i)];
        if (ch < 1 || ch > mComFast::kRawRowLast)
            continue;
        // The calibrator's gain is its own, not that of a channel row.
        const bool calibratorRow = mCalibrator && i == 0;
        if (!calibratorRow && !IsRowChannel(ch))
            continue;
        const double r = gReadRow[size_t(ch)]; // the log's last packet
        const double q1 = calibratorRow ? gAutoCalQ1 : gSess.Calibr[size_t(ch)].Q1;
        mNewQ0[size_t(i)] = mReZero::NewOffset(q1, r);
        mLogZero[size_t(i)] = r;
        txtNewQ0[size_t(i)]->setText(fmt(mNewQ0[size_t(i)], "00.0000"));
        // Shown as it will be saved.
        txtLZero[size_t(i)]->setText(fmt(mLogZero[size_t(i)], "0.0"));
    }
    mModified = true;
}

void fDoReZero::SaveData()
{
    bool saved;
    if (mCalibrator) {
        saved = mReZero::SaveCalibratorZero(mRows[0], mNewQ0[0]);
    } else {
        // The new zeros go into the session's channel table and file.
        if (!mGlobData::RequireSession(QStringLiteral("The new zeros were not saved.")))
            return;
        std::vector<mReZero::RowZero> zeros;
        for (int i = 0; i < mRowCount; ++i)
            zeros.push_back({mRows[size_t(i)], mNewQ0[size_t(i)], mLogZero[size_t(i)]});
        saved = mReZero::SaveSessionZeros(zeros);
    }
    // Still modified when nothing was stored: the zeros are not safe yet.
    if (saved)
        mModified = false;
}
