// The example single sculler's session made current for the live panel tests:
// its file written to the scratch folder, the key channel resolved as the
// start-up does, curves and values switched on, and helpers that play its
// rowing through the current sample or write its raw log.
#pragma once

#include "acquisition/PacketFramer.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

namespace LivePanel {

// The data views open in the main window (a panel closed during a recording opens one).
inline QList<fData02view*> DataViews(const frmMain& main)
{
    QList<fData02view*> views;
    for (QMdiSubWindow* s : main.mdiArea->subWindowList())
        if (auto* v = qobject_cast<fData02view*>(s->widget()))
            views << v;
    return views;
}

// The first window of the kind open in the main window, or null.
template <typename T>
T* Child(const frmMain& main)
{
    for (QMdiSubWindow* s : main.mdiArea->subWindowList())
        if (auto* w = qobject_cast<T*>(s->widget()))
            return w;
    return nullptr;
}

// Makes the example session current, as recorded by the given unit (its
// sampling rate the link's); its file is <scratch>/<name>/<name>.txt, the name
// Single_Scull (or Single_Scull_100Hz).
inline void UseExampleSession(const ExampleRecording::Unit& unit = {})
{
    const QString name = ExampleRecording::SessionName(unit);
    const QString folder = TestEnv::ScratchFolder() + u'/' + name;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".txt");
    mTextIO::WriteSessionFile(path, ExampleRecording::Session(unit), QStringLiteral("Any"));
    mGlobData::SetCurrentFile(path);
    mTextIO::ReadSessionFile(path, gSess, QStringLiteral("Any"));
    gKeyChan = mGlobData::FindChannel(gSess.Calibr, gSess.Main.KeyChanID);
    mGlobData::ChannelCoefs(gKeyChan, gKeyCoef0, gKeyCoef1);
    gKeyMode = gSess.Main.KeyMode;
    for (int i = 0; i <= 8; ++i)
        gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
    gDrawWidth = 2;
    gDataFreq = unit.Hz;
    gDT = gDTcur = 1.0 / unit.Hz;
    gIsCurves = gIsValue = gIsGrid = true;
}

// The packets of the example rowing, one at a time: decoded into the current
// sample and handed on (the panel's DrawData); the number of samples played.
inline int PlayPackets(const QByteArray& log, const std::function<void()>& perSample)
{
    PacketFramer framer;
    framer.Feed(log);
    Packet p;
    int n = 0;
    while (framer.Next(p)) {
        if (mComFast::TakePacket(p)) {
            perSample();
            ++n;
        }
    }
    return n;
}

// Saves a picture when KESTANE_SCREENSHOTS names a folder.
inline void Shot(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QString::fromLocal8Bit(dir) + u'/' + name);
}

} // namespace LivePanel
