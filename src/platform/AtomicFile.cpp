#include "platform/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

AtomicFile::AtomicFile(const QString& path) : mPath(path), mFile(std::make_unique<QSaveFile>(path)) {}

AtomicFile::~AtomicFile()
{
    Cancel();
}

bool AtomicFile::Open()
{
    mFailed = false;
    // Unbuffered: every write reaches the system at once, so its failure is seen
    // here and not lost in a flush that the commit would not check.
    if (mPath.isEmpty() || QFileInfo(mPath).isDir()
        || !mFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        mFailed = true;
        return false;
    }
    return true;
}

bool AtomicFile::Write(const QByteArray& bytes)
{
    if (mFailed || !mFile->isOpen())
        return false;
    // A short count is a failure too: the rest did not fit.
    if (mFile->write(bytes) != bytes.size())
        mFailed = true;
    return !mFailed;
}

bool AtomicFile::Commit()
{
    if (!mFile->isOpen())
        return false;
    if (mFailed || !mFile->flush() || mFile->error() != QFileDevice::NoError) {
        Cancel();
        return false;
    }
    return mFile->commit();
}

void AtomicFile::Cancel()
{
    mFailed = true;
    if (!mFile->isOpen())
        return;
    // A cancelled commit removes the temporary file at once.
    mFile->cancelWriting();
    mFile->commit();
}

bool AtomicFile::WriteAll(const QString& path, const QByteArray& bytes)
{
    AtomicFile f(path);
    return f.Open() && f.Write(bytes) && f.Commit();
}
