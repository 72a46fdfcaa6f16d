/*
 * Finds the program folder from KESTANE_HOME, else the executable's folder, else the working
 * directory, and joins file names onto it.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

QString Path()
{
    QString home = qEnvironmentVariable("KESTANE_HOME");
    if (home.isEmpty()) {
        home = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    // The size check keeps a root folder such as "/" from being chopped to nothing.
    while (home.size() > 1 && (home.endsWith(u'/') || home.endsWith(u'\\')))
        home.chop(1);
    return home;
}

QString File(const QString& name)
{
    return Path() + u'/' + name;
}

} // namespace ProgramFolder
