/*
 * Lowers the process's file size limit for a scope and checks that a writer caught by it fails
 * without harm. FileSizeLimit ignores SIGXFSZ and lowers only the soft RLIMIT_FSIZE, keeping both
 * old settings for its destructor. ExpectFailedWriteKeepsFile first records the file, its folder
 * listing and the dialog history, then runs the writer inside such a scope and compares each of
 * them afterwards.
 */
#include "support/FileSizeLimit.h"

#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &mOldAction), 0);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &mOld), 0);
    rlimit lim = mOld;
    // Only the soft limit changes and the hard limit stays as it was, so the destructor may always
    // raise the soft limit back.
    lim.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &mOld);
    sigaction(SIGXFSZ, &mOldAction, nullptr);
}

void ExpectFailedWriteKeepsFile(const QString& path, uint64_t limit, const std::function<bool()>& write,
                                const QString& message)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const QStringList filesBefore = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const bool existed = QFileInfo::exists(path);
    // ReadFile gives an empty array for a missing file, so the existence check below tells a
    // vanished file from an emptied one.
    const QByteArray before = TestEnv::ReadFile(path);
    const size_t shown = Dialogs::History().size();
    if (!message.isEmpty())
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    bool ok = true;
    {
        // The braces end the limit as soon as write returns, before any check or test output is
        // written.
        FileSizeLimit full(limit);
        ok = write();
    }
    EXPECT_FALSE(ok) << path.toStdString();
    EXPECT_EQ(QFileInfo::exists(path), existed) << path.toStdString();
    EXPECT_TRUE(TestEnv::ReadFile(path) == before) << path.toStdString();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore) << path.toStdString();
    if (message.isEmpty()) {
        EXPECT_EQ(Dialogs::History().size(), shown) << path.toStdString();
        return;
    }
    // ASSERT stops here when nothing new was shown, so back() is never called on an empty history.
    ASSERT_GT(Dialogs::History().size(), shown) << path.toStdString();
    EXPECT_EQ(Dialogs::History().back().text, message);
    EXPECT_EQ(Dialogs::Pending(), 0);
}
