// Test support: every test runs with its own program folder (KESTANE_HOME),
// its own settings store (XDG_CONFIG_HOME), fresh globals and scripted dialogs.
#pragma once

#include <QString>

namespace TestEnv {

// The current test's program folder and a scratch folder for its files.
QString ProgramFolder();
QString ScratchFolder();
// Puts every program-wide global back to its start value (numbers 0, texts empty, tables never created).
void ResetGlobals();
// Writes a file (bytes as given) and reads one back.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace TestEnv
