// A child window that takes live samples. The main window hands every decoded
// sample to each open child window whose Tag is exactly "D" by calling its
// DrawData, and closes them all together (frmMain::CloseDForms). A window
// inherits this beside QWidget and sets or clears Tag as it starts and stops
// taking data. The main window tells it when its samples start coming from
// another source (the link, a replay, the unit after its clock went back),
// and when a table of the session changes.
#pragma once

#include <QString>

class DataForm {
public:
    virtual ~DataForm() = default;
    QString Tag;
    virtual void DrawData() = 0;

    // The number of the source the samples it was given last came from (the
    // unit's link as long as its clock runs on, one replay of a raw log); -1
    // before the first.
    int SampleSource = -1;
    // The samples come from another source from now on. A window that keeps
    // a time origin, strokes or averages starts them afresh, so that it never
    // shows the unit's clock or counts mixed with a log's.
    virtual void NewSource() {}
    // The samples it is given next come from `source`: when the last came
    // from another, it starts afresh (NewSource). Every window that takes
    // live samples follows its source through this.
    void FollowSource(int source)
    {
        if (SampleSource >= 0 && SampleSource != source)
            NewSource();
        SampleSource = source;
    }

    // The replay the window was opened to show, and the recording it started
    // or was opened with (their numbers in the raw-log module; 0 for none).
    // Its closing ends them, if they still run, and no other.
    int OwnReplay = 0;
    int OwnRecording = 0;
    // A live panel carries a running recording on while it is open: the last
    // of them to close ends it (MainFormLink::RecordingCarriedOn).
    virtual bool CarriesRecording() const { return false; }
    // A recording started or ended, whichever window did it: a window that
    // offers to start or stop one says now which it will do.
    virtual void RecordingChanged() {}

    // A table of the session changed (the channel table, the acquisition
    // display table, the crew or the boat, in the table editor, a new session,
    // the corrections, a calibration saved ...): each part of the window
    // compares the rows it took (TakenRows) with the tables as they are now;
    // a part whose rows differ takes them anew, as a window opened now would,
    // and the others keep what they measured. What it counted so far stays.
    virtual void NewTables() {}
};
