#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>

using namespace Dialogs;

TEST(ScriptedDialogs, AnswerFromTheQueueAndRecordWhatWasShown)
{
    Queue(Say(Answer::Yes));
    Queue(Type(QStringLiteral("7")));
    Queue(CancelInput());
    Queue(Pick(Kind::FileOpen, QStringLiteral("/data/S1.txt")));
    Queue(PickColor(0x123456u));

    EXPECT_EQ(MsgBox(QStringLiteral("Replace?"), Buttons::YesNo, QStringLiteral("Warning!")), Answer::Yes);
    EXPECT_EQ(InputBox(QStringLiteral("Number of strokes"), QStringLiteral("Input"), QStringLiteral("2")),
              QStringLiteral("7"));
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QString(), QStringLiteral("x")), QString());
    EXPECT_EQ(OpenFile(QStringLiteral("Open"), QStringLiteral("All Files (*.txt)"), QStringLiteral("/data")),
              QStringLiteral("/data/S1.txt"));
    uint32_t c = 5;
    EXPECT_TRUE(ChooseColor(c));
    EXPECT_EQ(c, 0x123456u);

    const auto& h = History();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].kind, Kind::Message);
    EXPECT_EQ(h[0].text, QStringLiteral("Replace?"));
    EXPECT_EQ(h[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(h[0].buttons, Buttons::YesNo);
    EXPECT_EQ(h[1].value, QStringLiteral("2"));
    EXPECT_EQ(h[2].title, QStringLiteral("Kestane")); // no title: the program's title
    EXPECT_EQ(h[3].filter, QStringLiteral("All Files (*.txt)"));
    EXPECT_EQ(h[3].value, QStringLiteral("/data"));
    EXPECT_EQ(Pending(), 0);
}

TEST(ScriptedDialogs, AnUnexpectedDialogFailsInsteadOfHanging)
{
    Answer a = Answer::None;
    EXPECT_NONFATAL_FAILURE(a = MsgBox(QStringLiteral("Sure?"), Buttons::YesNo), "no answer queued");
    EXPECT_EQ(a, Answer::No);

    Queue(Type(QStringLiteral("x")));
    EXPECT_NONFATAL_FAILURE(a = MsgBox(QStringLiteral("OK?"), Buttons::OKCancel), "another kind");
    EXPECT_EQ(a, Answer::Cancel);
    EXPECT_EQ(InputBox(QStringLiteral("p")), QStringLiteral("x"));

    QString path;
    EXPECT_NONFATAL_FAILURE(path = SaveFile(QStringLiteral("Save"), QStringLiteral("All Files (*.csv)")),
                            "no answer queued");
    EXPECT_TRUE(path.isEmpty());
}

TEST(FileFilters, ExtensionsMatchWithoutRegardToCase)
{
    struct Case {
        const char* filter;
        const char* name;
        bool want;
    } cases[] = {
        {"All Files (*.txt)", "S1.txt", true},      {"All Files (*.txt)", "S1.TXT", true},
        {"All Files (*.txt)", "S1.Txt", true},      {"All Files (*.txt)", "S1.txt.bak", false},
        {"All Files (*.txt)", "S1", false},         {"All Files (*.*)", "notes", true},
        {"All Files (*.*)", "S1.zqr", true},        {"All Files (*)", "notes", true},
        {"Video (*.avi *.mp4);;All (*.*)", "a.MP4", true}, {"Logs (*.zqr)", "a.zqrx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterMatches(QString::fromLatin1(c.filter), QString::fromLatin1(c.name)), c.want)
            << c.filter << " / " << c.name;
}

TEST(FileChooser, OpensInTheFolderGivenAndOnlyInAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(StartFolder(dir.path()), dir.path());
    EXPECT_EQ(StartFolder(dir.path() + u'/'), dir.path() + u'/');
    // A name that is no folder (Typical Data + Video passes "Video") would show up
    // as the file name: the platform chooses the folder instead.
    EXPECT_TRUE(StartFolder(dir.filePath(QStringLiteral("Video"))).isEmpty());
    const QString file = dir.filePath(QStringLiteral("S1.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(StartFolder(file).isEmpty());
    EXPECT_TRUE(StartFolder(QString()).isEmpty());
}

// A notice said while a question box or a file chooser is open (the link's
// events run inside such a dialog's wait) stands over the main window and
// outlives the dialog's closing: the real dialogs, closed by a timer once the
// notice is there. (The notice belonged to the active window, the open dialog,
// and went unread with it.)
TEST(Notices, OutliveTheDialogOpenAsTheyAreSaid)
{
    struct Case {
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"question box", [] { MsgBox(QStringLiteral("Replace?"), Buttons::YesNo, QStringLiteral("Warning!")); }},
        {"file chooser", [] { SaveFile(QStringLiteral("Save"), QStringLiteral("All Files (*.txt)")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        QMainWindow main;
        main.show();
        SetMainWindow(&main);
        SetScripted(false);
        const QString text = QStringLiteral("Can't open Log file: /data/S1/S1_003.zqr");
        // Once the dialog waits: the notice, then the dialog closes.
        const bool said = TestEnv::WhileADialogWaits(
            c.open, [&] { Notify(text, QStringLiteral("Warning!"), Icon::Exclamation); }, [] { return true; });
        SetScripted(true);
        ASSERT_TRUE(said);

        QList<QMessageBox*> notices;
        for (QMessageBox* box : main.findChildren<QMessageBox*>())
            if (box->text() == text)
                notices << box;
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0]->parentWidget(), &main);
        EXPECT_TRUE(notices[0]->isVisible());
        EXPECT_EQ(notices[0]->windowTitle(), QStringLiteral("Warning!"));
        // Read and closed, it goes.
        const QPointer<QMessageBox> notice = notices[0];
        notice->button(QMessageBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(notice);
    }
    SetMainWindow(nullptr);
}
