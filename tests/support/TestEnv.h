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
// Writes gSess as the session data file folder/name.txt (the scratch folder
// when folder is empty) and makes it the current file, so that a session is
// open; the path.
QString OpenSession(const QString& name, const QString& folder = QString());
// Writes a file (bytes as given) and reads one back.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace TestEnv
