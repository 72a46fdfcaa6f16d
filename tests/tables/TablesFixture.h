// Shared pieces of the session, athlete and corrections tests: a main window,
// an open session made from the fixture file, and look-ups of the child
// windows the commands open.
#pragma once

#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TablesFixture {

// The fixture session copied to <scratch>/<folder>/<name>.txt, read into gSess and made current.
inline QString OpenFixtureSession(const QString& folder = QStringLiteral("old"),
                                  const QString& name = QStringLiteral("Regatta"))
{
    const QString dir = TestEnv::ScratchFolder() + u'/' + folder;
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".txt");
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral(KESTANE_FIXTURES "/session61.txt"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gSess = SessionRec{};
    EXPECT_TRUE(mTextIO::ReadSessionFile(path, gSess, QStringLiteral("Any")));
    mGlobData::SetCurrentFile(path);
    return path;
}

// The session file as it reads back from disk.
inline SessionRec ReadBack(const QString& path)
{
    SessionRec rec;
    const QString file = gCurrentFile, name = gSessionName, folder = gSessionFolder;
    EXPECT_TRUE(mTextIO::ReadSessionFile(path, rec, QStringLiteral("Any")));
    gCurrentFile = file, gSessionName = name, gSessionFolder = folder;
    return rec;
}

// Child windows of one kind, in creation order.
template <typename T>
std::vector<T*> Children(const frmMain& main)
{
    std::vector<T*> out;
    for (QMdiSubWindow* sub : main.mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* w = qobject_cast<T*>(sub->widget()); w && !sub->isHidden())
            out.push_back(w);
    return out;
}

// Saves a picture of the window when KESTANE_SCREENSHOTS names a folder.
inline void SavePicture(QWidget* w, const QString& file)
{
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    EXPECT_FALSE(shot.isNull());
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(file)));
    }
}

} // namespace TablesFixture
