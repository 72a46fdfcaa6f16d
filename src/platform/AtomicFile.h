// The one way a file is rewritten: the new content goes to a temporary file
// beside the old one, each write and the final flush are checked, and only a
// complete file is renamed over the old one. A full disk or any other failure
// leaves the old file as it was. Destroyed without a successful Commit, the
// temporary file is removed. The settings store and every program file
// (through mGlobFunc) write this way.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    // False when these bytes were not all written, or an earlier write failed.
    bool Write(const QByteArray& bytes);
    // Replaces the old file. False, and the old file untouched, when anything failed.
    bool Commit();
    // Drops what was written; the old file stays.
    void Cancel();
    const QString& Path() const { return mPath; }

    // The whole content in one go. False when the old file was kept.
    static bool WriteAll(const QString& path, const QByteArray& bytes);

private:
    QString mPath;
    std::unique_ptr<QSaveFile> mFile;
    bool mFailed = false;
};
