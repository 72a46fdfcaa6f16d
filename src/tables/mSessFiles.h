// New session data files, as the session and athlete dialogs make them: the
// names built from the session date, number and codes or from the date,
// counter and rower ID; the check that a typed part can stand in a file name;
// and the writing of a new file without samples, after which (and only after
// which) the program's current file may change.
#pragma once

#include "core/SessionTypes.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace mSessFiles {

// "yyyy_mm_dd", "_", the session number, "_", then gender, category and boat type run together.
QString SessionName(const QDate& date, const QString& sessNum, const QString& gender, const QString& category,
                    const QString& boatType);
// "yyyy_mm_dd", "_", the counter, "_", the rower ID: the title of an athlete's session file.
QString AthleteFileTitle(const QDate& date, int32_t counter, const QString& rowerID);

// True when the text can be part of a file name on any system the files travel to:
// no folder separator, no "..", none of : * ? " < > | and no control character.
bool UsableInFileName(const QString& text);
// The message refusing a typed value that UsableInFileName rejects; what names it ("session number", "rower ID").
QString NotUsableText(const QString& what, const QString& text);
// The message refusing a date box whose text is no day/month/year date.
QString NotADateText(const QString& what, const QString& text);
// Shows a refusal under the title the dialogs warn with.
void Refuse(const QString& text);
// A number box read leniently for a Single field. Beyond a Single's range it is refused,
// as the table editor refuses a cell, naming the box's caption: nullopt after the message.
std::optional<double> BoxNumber(const QString& text, const QString& caption);

// A folder and a file name joined with one separator.
QString JoinPath(const QString& folder, const QString& name);

// The current file, session name and folders, taken before a new file is
// named so they can be put back when it cannot be written.
struct CurrentFiles {
    QString File, Name, Folder, Base;
    static CurrentFiles Take();
    void Restore() const;
};

// Writes rec as a session file without processed samples (mode "Non"). A file
// already at the path (the user agreed to rewrite it) is kept as ".bak" first.
// False after a message when either step fails; the old file is then whole.
bool WriteNewSessionFile(const QString& path, const SessionRec& rec);

// A new session made while a recording runs ends the recording, as the user
// agrees: asked "A recording is running. Stop it to make a new session?" as
// the command opens its dialog, and again as the dialog writes when a
// recording runs that the user did not agree to stop (`stops`, as
// mBinIO::MayEndRecording keeps it). False at No. The dialog ends the
// recording once the new file is written, so a cancel leaves it running.
bool MayEndRecording(int& stops);

// Drops the processed samples (descriptors and their mean and SD curves) of a
// record whose new file was written without them.
void DiscardSamples(SessionRec& rec);

} // namespace mSessFiles
