#include "platform/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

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
