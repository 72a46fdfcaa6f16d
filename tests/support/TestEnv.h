// Test support: every test runs with its own program folder (KESTANE_HOME),
// its own settings store (XDG_CONFIG_HOME), fresh globals and scripted dialogs.
#pragma once

#include <QString>

#include <functional>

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

// Opens a real modal dialog with `open`, which returns once it closes. Once the
// dialog waits, `meanwhile` runs, once; the dialog is closed as soon as `done`
// holds, and past a generous bound anyway, so a failure never hangs. True
// when `meanwhile` ran.
bool WhileADialogWaits(const std::function<void()>& open, const std::function<void()>& meanwhile,
                       const std::function<bool()>& done);

} // namespace TestEnv
