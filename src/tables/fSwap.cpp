/*
 * The corrections window lays out two name boxes, an averaging target, an offset/scale number, a
 * file list and seven command buttons, each wired to its own slot. Every slot but Save first
 * copies both name boxes into mWhat and mWith. It then calls the matching mCorrect function on the
 * open session gSess, keeps the number of rows changed in mCount and reports it in lbOutput. Swap
 * and Rename also call mGlobData::TablesChanged, as they change seats or channel names. Only Save
 * writes to disk, and only once a session is open and its file is backed up.
 */
#include "tables/fSwap.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "tables/mCorrect.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Whole-number text for the counts and seat numbers shown in the output label, through the "0"
// pattern of NumText::Format.
QString count0(int n)
{
    return NumText::Format(n, QStringLiteral("0"));
}

} // namespace

fSwap::fSwap(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fSwap"));
    setWindowTitle(QStringLiteral("Correct Vars"));

    auto makeBox = [this](const QString& name, const QString& text) {
        auto* box = new NumBox(text, this);
        box->setObjectName(name);
        return box;
    };
    // txtAverTo starts with the same text as txtWith, so Average stores the mean into the With
    // variable unless another target is typed.
    txtWhat = makeBox(QStringLiteral("txtWhat"), QStringLiteral("What"));
    txtWith = makeBox(QStringLiteral("txtWith"), QStringLiteral("With"));
    txtAverTo = makeBox(QStringLiteral("txtAverTo"), QStringLiteral("With"));
    // The number box starts at 0, so an untouched Offset adds nothing to the curves.
    txtOffset = makeBox(QStringLiteral("txtOffset"), QStringLiteral("0"));
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lbOutput = new QLabel(QStringLiteral("Output"), this);
    lbOutput->setObjectName(QStringLiteral("lbOutput"));
    lbOutput->setFrameShape(QFrame::StyledPanel);
    lbOutput->setWordWrap(true);
    // Room for two wrapped lines of report text plus 8 pixels of frame.
    lbOutput->setMinimumHeight(lbOutput->fontMetrics().height() * 2 + 8);

    // The slot is a member pointer, so each button's clicked signal goes straight to its own
    // handler.
    auto makeButton = [this](const QString& caption, const QString& name, void (fSwap::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    cmdOffset = makeButton(QStringLiteral("Offset"), QStringLiteral("cmdOffset"), &fSwap::cmdOffset_Click);
    cmdScale = makeButton(QStringLiteral("Scale"), QStringLiteral("cmdScale"), &fSwap::cmdScale_Click);
    cmdSwap = makeButton(QStringLiteral("Swap Seats"), QStringLiteral("cmdSwap"), &fSwap::cmdSwap_Click);
    cmdRename = makeButton(QStringLiteral("Rename"), QStringLiteral("cmdRename"), &fSwap::cmdRename_Click);
    cmdReplace = makeButton(QStringLiteral("Replace"), QStringLiteral("cmdReplace"), &fSwap::cmdReplace_Click);
    cmdAverage = makeButton(QStringLiteral("Average"), QStringLiteral("cmdAverage"), &fSwap::cmdAverage_Click);
    cmdSave = makeButton(QStringLiteral("Save"), QStringLiteral("cmdSave"), &fSwap::cmdSave_Click);

    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    auto* boxes = new QGridLayout;
    boxes->addWidget(caption(QStringLiteral("Replace"), txtWhat), 0, 0);
    boxes->addWidget(txtWhat, 0, 1);
    boxes->addWidget(caption(QStringLiteral("With"), txtWith), 1, 0);
    boxes->addWidget(txtWith, 1, 1);
    boxes->addWidget(caption(QStringLiteral("Average To:"), txtAverTo), 2, 0);
    boxes->addWidget(txtAverTo, 2, 1);
    boxes->addWidget(caption(QStringLiteral("Offset/Scale"), txtOffset), 3, 0);
    boxes->addWidget(txtOffset, 3, 1);
    // The empty stretching row 4 keeps the four caption rows packed at the top.
    boxes->setRowStretch(4, 1);

    auto* files = new QVBoxLayout;
    files->addWidget(caption(QStringLiteral("Files List"), lstFiles));
    files->addWidget(lstFiles, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addLayout(files, 1);

    auto* buttons = new QGridLayout;
    QPushButton* const order[] = {cmdOffset, cmdScale, cmdSwap, cmdRename, cmdReplace, cmdAverage, cmdSave};
    // Four buttons per row: Offset, Scale, Swap and Rename fill row 0; Replace, Average and Save
    // fill row 1. For example k = 5 (Average) gives row 1, column 1.
    for (int k = 0; k < 7; ++k)
        buttons->addWidget(order[k], k / 4, k % 4);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
    all->addWidget(lbOutput);
    // The file list is capped at five line-edit heights so it does not stretch the window.
    lstFiles->setMaximumHeight(txtWhat->sizeHint().height() * 5);
}

// Looks up the row in the open session gSess rather than in a record passed in.
int fSwap::GetVarPos(const QString& TestID, const QString& VarID) const
{
    return mCorrect::GetVarPos(gSess, TestID, VarID);
}

// Both names are read before every command, so mWhat and mWith always match what the output label
// reports.
void fSwap::readNames()
{
    mWhat = txtWhat->text();
    mWith = txtWith->text();
}

void fSwap::OffScale(const QString& mode)
{
    readNames();
    // Only "O" means offset; any other mode string scales.
    const bool offset = mode == u"O";
    // The offset path keeps this NumText reading; the scale path replaces it with the stricter
    // parse below.
    double number = NumText::Val(txtOffset->text());
    if (!offset) {
        // A factor that is no number would wipe the curves out: so would "nan" or
        // "inf", and "1,500" must not be read as 1500.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        // C locale with group separators rejected: " 1.5 " is trimmed and reads as 1.5, while
        // "1,500" sets ok to false.
        number = c.toDouble(txtOffset->text().trimmed(), &ok);
        // A rejected factor returns before any curve is touched, so mCount and the label keep the
        // previous command's results.
        if (!ok || !std::isfinite(number)) {
            Dialogs::MsgBox(QStringLiteral("The factor \"") + txtOffset->text()
                                + QStringLiteral("\" is not a number: nothing was scaled."),
                            Dialogs::Buttons::OK, QStringLiteral("Warning!"));
            return;
        }
    }
    mCount = mCorrect::OffScale(gSess, mWhat, number, offset ? u'O' : u'S');
    // For a variable named Power scaled in 12 samples, the label reads "Power was scaled 12
    // times."
    lbOutput->setText(mWhat + (offset ? QStringLiteral(" was offsetted ") : QStringLiteral(" was scaled "))
                      + count0(mCount) + QStringLiteral(" times."));
}

void fSwap::cmdOffset_Click()
{
    OffScale(QStringLiteral("O"));
}

void fSwap::cmdScale_Click()
{
    OffScale(QStringLiteral("S"));
}

void fSwap::cmdSwap_Click()
{
    readNames();
    // Seat numbers are read from the same two name boxes, as 16-bit integers.
    const int16_t a = NumText::ValInt16(mWhat);
    const int16_t b = NumText::ValInt16(mWith);
    // The count includes both channel rows and curve rows whose seat was a or b.
    mCount = mCorrect::SwapSeats(gSess, a, b);
    // The coach's panel finds each seat's channels by their seats.
    mGlobData::TablesChanged();
    lbOutput->setText(QStringLiteral("Seat ") + count0(a) + QStringLiteral(" was swapped with ")
                      + QStringLiteral("Seat ") + count0(b) + u' ' + count0(mCount) + QStringLiteral(" times."));
}

void fSwap::cmdRename_Click()
{
    readNames();
    // Only curves renamed are counted; the channel renamed along with them is not.
    mCount = mCorrect::Rename(gSess, mWhat, mWith);
    // A channel renamed may be the key channel, or become it.
    mGlobData::TablesChanged();
    lbOutput->setText(mWhat + QStringLiteral(" was renamed with ") + mWith + u' ' + count0(mCount)
                      + QStringLiteral(" times."));
}

void fSwap::cmdReplace_Click()
{
    readNames();
    mCount = mCorrect::Replace(gSess, mWhat, mWith);
    lbOutput->setText(mWhat + QStringLiteral(" was replaced with ") + mWith + u' ' + count0(mCount)
                      + QStringLiteral(" times."));
}

void fSwap::cmdAverage_Click()
{
    readNames();
    // The averaging target is read straight from its box and is not stored in a member.
    mCount = mCorrect::Average(gSess, mWhat, mWith, txtAverTo->text());
    lbOutput->setText(mWhat + QStringLiteral(" was averaged with ") + mWith + u' ' + count0(mCount)
                      + QStringLiteral(" times."));
}

void fSwap::cmdSave_Click()
{
    // Save reads no names and leaves mCount and the label as they are.
    if (!mGlobData::RequireSession())
        return;
    // Without its backup (BackupFile says why) the file is left as it is.
    if (!mGlobFunc::BackupFile(gCurrentFile))
        return;
    mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
}
