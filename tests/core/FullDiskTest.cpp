// Rewrites on a full disk (a file-size limit stands in for it): the session file,
// its backup and the settings file keep their old content whole, nothing is left
// half-written beside them, and the user is told.
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mMainIni.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(KESTANE_FIXTURES "/") + QString::fromUtf8(name);
}

// Well below any file these tests write, so every rewrite runs out of room.
constexpr uint64_t kFull = 64;

} // namespace

TEST(FullDisk, AWriteThatFitsStillGoesThrough)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/small.txt");
    TestEnv::WriteFile(path, "old");
    {
        FileSizeLimit roomFor(kFull);
        EXPECT_TRUE(mGlobFunc::WriteAtomic(path, "new content"));
    }
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray("new content"));
}

TEST(FullDisk, SessionFileKeepsItsOldContent)
{
    ASSERT_TRUE(mTextIO::ReadSessionFile(fixture("session61.txt"), gSess, QStringLiteral("Any")));
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/S.txt");
    // Small enough to have gone through a buffer that the old writer never checked.
    TestEnv::WriteFile(path, "Sess\r\nOld\t\r\nEnd\r\nEOF\r\n");
    ExpectFailedWriteKeepsFile(
        path, kFull, [&] { return mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any")); },
        QStringLiteral("Can't open file: ") + path);
    // For a caller that says it its own way: the same file kept, nothing shown, the same text given.
    QString failure;
    ExpectFailedWriteKeepsFile(
        path, kFull, [&] { return mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any"), failure); },
        QString());
    EXPECT_EQ(failure, QStringLiteral("Can't open file: ") + path);
}

TEST(FullDisk, BackupKeepsTheOldBackupWhole)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/S.txt");
    const QString bak = mGlobFunc::BackupPath(path);
    TestEnv::WriteFile(path, QByteArray(500, 'n'));
    TestEnv::WriteFile(bak, "the backup before");
    ExpectFailedWriteKeepsFile(
        bak, kFull, [&] { return mGlobFunc::BackupFile(path); }, QStringLiteral("Can't open file: ") + bak);
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray(500, 'n'));
    // For a caller that says it its own way: the same backup kept, nothing shown, the same text given.
    QString failure;
    ExpectFailedWriteKeepsFile(bak, kFull, [&] { return mGlobFunc::BackupFile(path, failure); }, QString());
    EXPECT_EQ(failure, QStringLiteral("Can't open file: ") + bak);
}

TEST(FullDisk, SettingsFileKeepsItsOldContent)
{
    const QString path = ProgramFolder::File(QStringLiteral("Quorvel.ini"));
    TestEnv::WriteFile(path, "Current File=C:\\old.txt\r\n");
    ExpectFailedWriteKeepsFile(
        path, kFull, [] { return mMain::WriteIniFile(); }, QStringLiteral("Can't open file: ") + path);
}
