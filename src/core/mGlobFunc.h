// General utilities: session folders, files and backups, paths, formatting by
// magnitude, zero-safe arithmetic, waiting on the tick counter, and two pieces
// of plane geometry. Stored paths may use "/" or "\" as folder separator;
// paths composed here use "/".
#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace mGlobFunc {

// Makes <base folder>/<name> and makes <name>.txt in it the current session
// file (names only: the caller writes the file). An existing file is replaced
// only after the user agrees; a name that would leave the base folder is
// refused. False, with nothing changed, when refused or declined.
bool CreateSession(const QString& baseFolder, const QString& sessionName);
void LimitValue(int32_t& value, int32_t low, int32_t high);
double TicksToSeconds(int32_t start, int32_t now);
// Waits the seconds on the tick counter while events keep flowing.
void WaitSeconds(double seconds);
// A driver set here takes every wait over (it must keep events flowing
// itself): tests let a wait last until what it waits for has happened rather
// than until the clock says so. An empty driver gives the waits back to the clock.
void SetWaitDriver(std::function<void(double seconds)> driver);
double SafeDiv(double a, double b);
bool FileExists(const QString& path);
// A name that may stand for a file in a folder without leading out of it: not
// blank, and holding no "/", "\\" or "..". Session names and sensor IDs pass here
// before they become part of a path.
bool IsPlainName(const QString& name);

// Every file the program rewrites goes through the one atomic writer (platform/AtomicFile.h).
using ::AtomicFile;
// The whole content in one AtomicFile. False when the old file was kept.
inline bool WriteAtomic(const QString& path, const QByteArray& bytes) { return AtomicFile::WriteAll(path, bytes); }

// Keeps a copy of the file under its ".bak" path (same folder and name, extension replaced),
// replacing an older backup only with a complete copy. A file that is not there needs no
// backup. False, after "Can't open file: " and the backup's path, when the copy failed:
// the old backup is then kept.
bool BackupFile(const QString& path);
// The same, showing nothing: a failure's text is put in `failure`, for a caller
// that says it its own way (without waiting, from an event).
bool BackupFile(const QString& path, QString& failure);
// The ".bak" path BackupFile uses.
QString BackupPath(const QString& path);
bool ConfirmReplace(const QString& path);
void SplitPath(const QString& path, QString& folder, QString& name, QString& ext);
QString GetFolder(const QString& path);
QString GetFileName(const QString& path);
QString GetExt(const QString& path);
QString ComposeFileName(const QString& firstPath, const QString& part, const QString& secondPath);
QString KeepDigits(const QString& text);
void TriangleApex(QPoint a, QPoint b, QPoint& apex, float sideA, float sideB, int16_t side);
QString FormatAuto(double x);
QString FormatDigits(double x, int32_t digits);
// The angle at v between the rays to p1 and to p2, in radians from 0 to pi;
// none when p1 or p2 lies on v (an arm of no length points nowhere).
std::optional<double> AngleAtVertex(QPointF p1, QPointF v, QPointF p2);

} // namespace mGlobFunc
