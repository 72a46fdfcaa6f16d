// A live panel: the rower's, coach's, catch-training or ergometer panel. It
// takes live samples and, while open, carries a running recording on. Its
// closing is one step the four share (CloseLive): it takes no more samples
// and sets the sample period in use back to the link's; the recording that
// runs ends with it unless it goes on without it (another open live panel
// carries it, or an open window started it: MainFormLink::RecordingCarriedOn),
// and a data view then opens on the log just written; it lets go of the
// data port and ends the replay it was opened to show. Each panel says only
// what differs (Closing) and does its own part (its place, its own port and
// logs) before the shared step.
#pragma once

#include "core/DataForm.h"

class QObject;

class LiveForm : public DataForm {
public:
    bool CarriesRecording() const override { return !mClosed; }

protected:
    // Where a panel's closing differs.
    struct Closing {
        // A data view opens on the log its closing ends (the catch-training
        // panel opens none, nor do play modes of 16 and above).
        bool OpensView = true;
        // The session file is written while a recording runs (the coach's
        // panel: the force offsets its oars corrected go with the session).
        bool WritesSession = false;
    };
    // True at the panel's first close event, false at any later one: a panel
    // closed by its frame and by the main window closes once.
    bool StartClosing();
    // The shared step. `window` is the panel as it holds the data port.
    void CloseLive(const QObject* window, const Closing& way);

    bool mClosed = false;
};
