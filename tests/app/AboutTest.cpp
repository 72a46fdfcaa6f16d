/*
 * Tests the about box: its labels and controls, and the one shared instance that Default() creates
 * and HasDefault() reports. They also cover how its OK button disposes of that instance, showing
 * it modally, and the System Info button, which reports through the scripted Dialogs queue.
 * Clicking OK only schedules the deletion, so a test must run flushDeletes before it checks
 * HasDefault().
 */
#include "app/frmAbout.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs pending events, then delivers the DeferredDelete events that deleteLater posts.
// processEvents alone does not deliver those, so without the second call a box disposed of by OK
// would still exist when HasDefault() is checked.
void flushDeletes()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(About, LabelsAndControls)
{
    frmAbout* box = frmAbout::Default();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Quorvel"));
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("Kestane"));
    EXPECT_EQ(box->lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                           .arg(KESTANE_VERSION_MAJOR)
                                           .arg(KESTANE_VERSION_MINOR)
                                           .arg(KESTANE_VERSION_PATCH));
    // Checked against both the version macros and a fixed text, so the macro values themselves are
    // pinned as well.
    EXPECT_EQ(box->lblVersion->text(), QStringLiteral("Version 5.5.0"));
    EXPECT_EQ(box->cmdOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(box->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    for (const char* name : {"picIcon", "lblTitle", "lblVersion", "Line1_0", "Line1_1", "cmdOK", "cmdSysInfo"})
        EXPECT_NE(box->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(box->picIcon->pixmap().isNull());
    // Deleting the shared instance directly also clears it, as the next test shows after `delete
    // second`.
    delete box;
}

TEST(About, OneSharedInstanceThatOkForgets)
{
    frmAbout* first = frmAbout::Default();
    // While the instance lives, Default() hands back the same pointer rather than building a new
    // box.
    EXPECT_EQ(frmAbout::Default(), first);
    first->show();
    // The label is altered before OK so the next instance can show it reloads its text instead of
    // reusing this box.
    first->lblVersion->setText(QStringLiteral("changed"));
    first->cmdOK->click();
    flushDeletes();
    EXPECT_FALSE(frmAbout::HasDefault());
    // Shown again, it loads its labels anew.
    frmAbout* second = frmAbout::Default();
    EXPECT_TRUE(second->lblVersion->text().startsWith(QStringLiteral("Version ")));
    delete second;
    EXPECT_FALSE(frmAbout::HasDefault());
}

TEST(About, ShownModally)
{
    bool seen = false;
    // ShowModal blocks until the box closes, so the check runs from a zero-delay timer inside the
    // modal loop; clicking OK there ends the loop with Accepted.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        seen = (w == frmAbout::Default());
        if (auto* box = qobject_cast<frmAbout*>(w))
            box->cmdOK->click();
    });
    EXPECT_EQ(frmAbout::ShowModal(nullptr), int(QDialog::Accepted));
    EXPECT_TRUE(seen);
    flushDeletes();
    EXPECT_FALSE(frmAbout::HasDefault());
}

TEST(About, SystemInformationIsUnavailable)
{
    QString val = QStringLiteral("left over");
    // The lookup reports failure and also empties the output argument, so the old text must not
    // survive.
    EXPECT_FALSE(frmAbout::GetKeyValue(frmAbout::HKEY_LOCAL_MACHINE,
                                       QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                       QStringLiteral("PATH"), val));
    EXPECT_TRUE(val.isEmpty());

    frmAbout* box = frmAbout::Default();
    // One OK answer is queued for the message the button shows; History then records every dialog
    // shown.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    box->cmdSysInfo->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    const auto& d = Dialogs::History()[0];
    EXPECT_EQ(d.kind, Dialogs::Kind::Message);
    EXPECT_EQ(d.text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(d.buttons, Dialogs::Buttons::OK);
    EXPECT_EQ(d.title, QStringLiteral("Kestane")); // the program's default title
    delete box;
}
