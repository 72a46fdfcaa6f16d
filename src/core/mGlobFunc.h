// General utilities: session folders, files and backups, paths, formatting by
// magnitude, zero-safe arithmetic, waiting on the tick counter, and two pieces
// of plane geometry. Stored paths may use "/" or "\" as folder separator;
// paths composed here use "/".
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <cstdint>

namespace mGlobFunc {

// Makes <base folder>/<name> and makes <name>.txt in it the current session
// file (names only: the caller writes the file). An existing file is replaced
// only after the user agrees; a name that would leave the base folder is
// refused. False, with nothing changed, when refused or declined.
bool CreateSession(const QString& baseFolder, const QString& sessionName);
void LimitValue(int32_t& value, int32_t low, int32_t high);
double TicksToSeconds(int32_t start, int32_t now);
void WaitSeconds(double seconds);
double SafeDiv(double a, double b);
bool FileExists(const QString& path);
// Keeps a copy of the file under its ".bak" path (same folder and name, extension replaced).
// False only when an existing file could not be copied.
bool BackupFile(const QString& path);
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
double AngleAtVertex(QPointF p1, QPointF v, QPointF p2);

} // namespace mGlobFunc
