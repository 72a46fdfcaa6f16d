#include "core/mGlobData.h"

#include "core/MainFormLink.h"
#include "core/mGlobFunc.h"

#include <cstdint>

namespace mGlobData {

void SetCurrentFile(const QString& path)
{
    gCurrentFile = path;
    QString folder, name, ext;
    mGlobFunc::SplitPath(path, folder, name, ext);
    gSessionName = name;
    gSessionFolder = folder;
    SetStatusPanel(1, gSessionName);
}

void RenameSession(const QString& path, SessionRec& rec)
{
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
