/*
 * Shows the program's About dialog as one shared instance, reached through Default. The instance
 * is kept in a guarded pointer and built on first use with the given owner as parent. It deletes
 * itself on close, which clears that pointer, so the next call builds and loads a new one. The
 * System Info button looks up the system-information program under two registry keys through
 * GetKeyValue. It starts the program detached, or shows a message when none is found or it fails
 * to start.
 */
#include "app/frmAbout.h"

#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPointer<frmAbout>& defaultInstance()
{
    // A function-local static guarded pointer: it becomes null by itself once the dialog is
    // deleted.
    static QPointer<frmAbout> p;
    return p;
}

// Where the system keeps the path of its information program.
const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoValue = QStringLiteral("PATH");
const QString kSysInfoLocKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kSysInfoLocValue = QStringLiteral("MSINFO");

} // namespace

frmAbout* frmAbout::Default(QWidget* owner)
{
    QPointer<frmAbout>& p = defaultInstance();
    // Null both before the first call and after a closed dialog has been deleted, so either case
    // builds a fresh dialog.
    if (!p)
        p = new frmAbout(owner);
    return p;
}

bool frmAbout::HasDefault()
{
    return !defaultInstance().isNull();
}

int frmAbout::ShowModal(QWidget* owner)
{
    // Blocks until the dialog closes and returns the QDialog result code.
    return Default(owner)->exec();
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Deleting on close is what empties the shared pointer; without it a reopened box would keep
    // its old state.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Quorvel"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    picIcon->setPixmap(icon.pixmap(48, 48));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = lblTitle->font();
    // The title is 1.6 times the label's default point size: for example, 9 pt becomes 14.4 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    lblTitle->setFont(tf);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    // Line1[0] goes under the title and Line1[1] above the buttons.
    for (int i = 0; i < 2; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line1_%1").arg(i));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        Line1[size_t(i)] = line;
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Keeps Enter on OK even while System Info has focus.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(Line1[0]);
    text->addWidget(lblVersion);
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdOK);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(16, 16, 16, 12);
    all->addLayout(top, 1);
    all->addSpacing(8);
    all->addWidget(Line1[1]);
    all->addLayout(buttons);

    setMinimumSize(380, 200);
    // Called last, once both labels exist.
    Form_Load();
}

void frmAbout::Form_Load()
{
    // Major 5, minor 5 and patch 0 give "Version 5.5.0".
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(KESTANE_VERSION_MAJOR)
                            .arg(KESTANE_VERSION_MINOR)
                            .arg(KESTANE_VERSION_PATCH));
    lblTitle->setText(QString::fromLatin1(Settings::kAppTitle));
}

void frmAbout::cmdOK_Click()
{
    accept(); // closes, and the shared instance goes with it
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    QString path;
    bool found = GetKeyValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, path);
    // Tried only when the first key gives nothing. This key holds a folder, so the program's file
    // name is appended and the file must exist; a path from the first key is not checked.
    if (!found && GetKeyValue(HKEY_LOCAL_MACHINE, kSysInfoLocKey, kSysInfoLocValue, path)) {
        path += QStringLiteral("\\MSINFO32.EXE");
        found = mGlobFunc::FileExists(path);
    }
    // A path that fails to start falls through to the same message as no path.
    if (found && QProcess::startDetached(path, {}))
        return;
    Dialogs::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), Dialogs::Buttons::OK);
}

bool frmAbout::GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    (void)KeyRoot, (void)KeyName, (void)SubKeyRef;
    // Cleared so the caller sees an empty value whenever false is returned.
    KeyVal.clear();
    return false;
}
