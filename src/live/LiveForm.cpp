#include "live/LiveForm.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"

bool LiveForm::StartClosing()
{
    if (mClosed)
        return false;
    mClosed = true;
    return true;
}

void LiveForm::CloseLive(const QObject* window, const Closing& way)
{
    // No more samples for a closing window.
    Tag.clear();
    gDTcur = gDT;
    if (mBinIO::LogFileOpen()) {
        // The last live panel that carries a recording ends it; one of several ends nothing.
        const bool ends = !(gMainForm && gMainForm->RecordingCarriedOn(this));
        // The log this recording wrote: the shared name follows every raw log
        // the user picks meanwhile, and a cancelled pick empties it.
        const QString raw = mBinIO::RecordingPath();
        // The view is titled by the log it shows, whatever title a panel opened since took.
        const QString title = mBinIO::RecordingTitle();
        if (ends)
            mBinIO::CloseLog();
        if (way.WritesSession)
            mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
        if (ends && way.OpensView && gMainForm && !raw.isEmpty())
            gMainForm->OpenDataView(raw, 0, title);
    } else if (mBinIO::RecordingWaits() && !(gMainForm && gMainForm->RecordingCarriedOn(this))) {
        // The recording it asked for has not started: it goes with the last panel that carries it.
        mBinIO::EndRecording(mBinIO::RecordingNumber());
    }
    mComFast::ReleaseDataPort(window);
    // The replay the panel was opened to show ends with it: the unit's packets reach the windows again.
    mBinIO::EndReplay(OwnReplay);
}
