#include "app/mMain.h"

#include "acquisition/mRefTable.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mMainIni.h"
#include "core/mTextIO.h"
#include "live/mTargets.h"

#include <QAction>
#include <QFileInfo>
#include <QProgressBar>

namespace mMain {

namespace {

WindowTwips currentTwips(const frmMain& form)
{
    double l = 0, t = 0, w = 0, h = 0;
    form.GetWindowTwips(l, t, w, h);
    WindowTwips tw;
    tw.Left = float(l);
    tw.Top = float(t);
    tw.Width = float(w);
    tw.Height = float(h);
    for (bool& s : tw.set)
        s = true;
    return tw;
}

} // namespace

void MDIForm_Load(frmMain& form)
{
    const SettingsKeys::WindowSwitches sw = SettingsKeys::LoadLanguageAndSwitches();
    form.mnuWinToolbar->setChecked(sw.ToolBar);
    form.mnuWinStatusBar->setChecked(sw.StatusBar);
    form.SetToolBarLanguage(gLanguage);

    // A value the settings file lacks leaves the window where it is.
    const WindowTwips read = ReadIniFile();
    WindowTwips now = currentTwips(form);
    float* dst[4] = {&now.Left, &now.Top, &now.Width, &now.Height};
    const float src[4] = {read.Left, read.Top, read.Width, read.Height};
    for (int i = 0; i < 4; ++i)
        if (read.set[i])
            *dst[i] = src[i];
    form.SetWindowTwips(now.Left, now.Top, now.Width, now.Height);

    mGlobData::SetCurrentFile(gCurrentFile);
    SettingsKeys::LoadProgramSettings();
    SettingsKeys::LoadLiveSettings();
    // The session record is still empty here; the reader applies the header's key mode.
    gKeyMode = SettingsKeys::ResolveKeyMode(gSess.Main.KeyMode);

    form.ProgressBar1->setVisible(false);
    form.ApplyBarSwitches();
    form.SetPanelText(1, gSessionName);
    form.SyncLinkButtons();
    gIsRowing = false;

    frmMain* f = &form;
    SetWindowTwipsSource([f] { return currentTwips(*f); });
}

void MDIForm_Unload(frmMain& form)
{
    SettingsKeys::SaveWindowSwitches({form.mnuWinToolbar->isChecked(), form.mnuWinStatusBar->isChecked()});
    WriteIniFile(currentTwips(form));
    SetWindowTwipsSource({});
    SettingsKeys::SaveProgramSettings();
}

void LoadCurrentFile()
{
    // A first start has no current file yet: nothing to read, nothing to report.
    // A file that is there but holds no session is refused and forgotten, so
    // that no save can write a session over it.
    if (!gCurrentFile.isEmpty()) {
        if (QFileInfo::exists(gCurrentFile) && !mTextIO::CheckSessionFile(gCurrentFile))
            mGlobData::SetCurrentFile(QString());
        else
            mTextIO::ReadSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
    }
    mGlobData::ResolveKeyChannels();
}

frmMain* Main()
{
    mRefTable::InstallSessionHook();
    auto* form = new frmMain;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    gMainForm = form;
    QObject::connect(form, &frmMain::Unloading, form, [form] { MDIForm_Unload(*form); });
    MDIForm_Load(*form);
    LoadCurrentFile();
    mTargets::InitTargets();
    form->show();
    return form;
}

} // namespace mMain
