/*
 * Session-wide helpers over the global session state. They record the current file and its name,
 * check that a session is open, resolve the key and H1 channels with their calibration
 * coefficients, stamp a new session name into table rows, and look rows up by identifier.
 * TablesChanged re-resolves the channels before telling the main window, so windows that rebuild
 * see current channel numbers.
 */
#include "core/mGlobData.h"

#include "core/MainFormLink.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"

#include <QFileInfo>

#include <cstdint>

namespace mGlobData {

void SetCurrentFile(const QString& path)
{
    gCurrentFile = path;
    // SplitPath fills folder, name and extension; the name part becomes the session name shown in
    // status panel 1.
    QString folder, name, ext;
    mGlobFunc::SplitPath(path, folder, name, ext);
    gSessionName = name;
    gSessionFolder = folder;
    SetStatusPanel(1, gSessionName);
}

bool SessionOpen()
{
    // Open means a current file is set and it is either the session file already loaded or an
    // existing regular file; an empty path is never open.
    return !gCurrentFile.isEmpty() && (gSessionFile == gCurrentFile || QFileInfo(gCurrentFile).isFile());
}

bool RequireSession(const QString& consequence)
{
    if (SessionOpen())
        return true;
    QString text = QStringLiteral("No session is open.\n\nMake a new session with File > New, or open a session "
                                  "data file with File > Open.");
    // The caller's consequence text follows after a blank line; an empty one adds nothing.
    if (!consequence.isEmpty())
        text += QStringLiteral("\n\n") + consequence;
    Dialogs::MsgBox(text, Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

void ChannelCoefs(int16_t chan, double& q0, double& q1)
{
    // An out-of-range channel, such as the -1 of a failed FindChannel, leaves q0 and q1 as the
    // caller had them.
    if (chan < 0 || chan >= int(gSess.Calibr.size()))
        return;
    q1 = gSess.Calibr[size_t(chan)].Q1;
    q0 = gSess.Calibr[size_t(chan)].Q0;
}

void ResolveKeyChannels()
{
    // A missing key or H1 channel gives -1, and its coefficients keep their previous values.
    gKeyChan = FindChannel(gSess.Calibr, gSess.Main.KeyChanID);
    ChannelCoefs(gKeyChan, gKeyCoef0, gKeyCoef1);
    gH1Chan = FindChannel(gSess.Calibr, QStringLiteral("H1"));
    ChannelCoefs(gH1Chan, gH1Coef0, gH1Coef1);
}

void TablesChanged()
{
    ResolveKeyChannels();
    if (gMainForm)
        gMainForm->TablesChanged();
}

void RenameSession(const QString& path, SessionRec& rec)
{
    // Stamps the same name into Source in five tables. TakenRows leaves Source out of its copies,
    // so a rename alone does not restart live windows.
    const QString t = mGlobFunc::GetFileName(path);
    rec.Sess.SessName = t;
    for (auto& r : rec.Crew)
        r.Source = t;
    for (auto& r : rec.Calibr)
        r.Source = t;
    for (auto& r : rec.Desc)
        r.Source = t;
    for (auto& r : rec.DataCols)
        r.Source = t;
    for (auto& r : rec.Boat)
        r.Source = t;
}

int16_t FindChannel(const std::vector<ChannelRec>& table, const QString& paramID)
{
    // The first row with a matching ParamID decides the result, even when its channel number does
    // not fit.
    for (const auto& r : table)
        if (r.ParamID == paramID)
            // A number that does not fit the result is a failed look-up, not a wrapped row.
            return r.Chan >= INT16_MIN && r.Chan <= INT16_MAX ? int16_t(r.Chan) : int16_t(-1);
    return -1;
}

int FindColumn(const std::vector<ColumnRec>& table, const QString& sampleID, const QString& paramID)
{
    for (int r = 0; r < int(table.size()); ++r)
        if (table[size_t(r)].SampleID == sampleID && table[size_t(r)].ParamID == paramID)
            return r;
    return -1;
}

// kind selects the compared field. An unknown kind returns -1 at the first row, and an empty value
// never matches.
int FindSample(const SessionRec& rec, const QString& value, const QString& kind)
{
    if (value.isEmpty())
        return -1;
    for (int r = 0; r < int(rec.Desc.size()); ++r) {
        const SampleRec& d = rec.Desc[size_t(r)];
        if (kind == u"TestID") {
            if (d.SampleID == value)
                return r;
        } else if (kind == u"RawFN") {
            if (d.RawFN == value)
                return r;
        } else if (kind == u"PrimFN") {
            if (d.PrimFN == value)
                return r;
        } else {
            return -1;
        }
    }
    return -1;
}

} // namespace mGlobData
