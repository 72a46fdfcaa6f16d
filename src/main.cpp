/*
 * Starts the Qt application and sets its name and a major.minor.patch version from build macros.
 * It creates the main form through mMain::Main, held by a unique_ptr, so the form is deleted after
 * the event loop returns.
 */
#include <QApplication>

#include <memory>

#include "app/frmMain.h"
#include "app/mMain.h"
#include "platform/Settings.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Settings::kAppTitle));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(KESTANE_VERSION_MAJOR)
                                            .arg(KESTANE_VERSION_MINOR)
                                            .arg(KESTANE_VERSION_PATCH));
    std::unique_ptr<frmMain> form(mMain::Main());
    return app.exec();
}
