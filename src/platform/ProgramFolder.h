// The program folder: where the settings file, the target files and the
// grabbed video frame live. KESTANE_HOME names it when set; otherwise it is
// the folder of the executable.
#pragma once

#include <QString>

namespace ProgramFolder {

// The folder without a trailing separator; callers append "/Quorvel.ini" and the like.
QString Path();
// Path() & "/" & name.
QString File(const QString& name);

} // namespace ProgramFolder
