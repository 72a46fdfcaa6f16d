// Line-oriented text files beside the program ("Quorvel.ini", "Targets.ini",
// "Curves.ini"): read as UTF-8, or as Windows-1252 when the bytes are not valid
// UTF-8 (files written by older tools), with CR LF, LF or CR line ends; written
// as UTF-8 with CR LF through mGlobFunc::AtomicFile, so a failed write never
// leaves a half-written file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextLines {

QString Decode(const QByteArray& bytes);
// A line end after the last line adds no empty line.
QStringList Split(const QString& text);
// False when the file cannot be opened.
bool Read(const QString& path, QStringList& lines);
// Each line followed by CR LF. False when any step fails; the old file is then untouched.
bool WriteAtomic(const QString& path, const QStringList& lines);

// Sequential reading over the lines of a file, with the end-of-file test the
// readers' loops are written against: AtEnd() is true once the last line has been read.
class Reader {
public:
    explicit Reader(QStringList lines) : mLines(std::move(lines)) {}
    bool AtEnd() const { return mNext >= mLines.size(); }
    // The next line; an empty text past the end.
    QString ReadLine() { return AtEnd() ? QString() : mLines.at(mNext++); }

private:
    QStringList mLines;
    qsizetype mNext = 0;
};

} // namespace TextLines
