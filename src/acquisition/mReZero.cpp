#include "acquisition/mReZero.h"

#include "acquisition/mComFast.h"
#include "acquisition/mRefTable.h"
#include "acquisition/mZQR.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mMainIni.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

namespace mReZero {

namespace {

constexpr char kGroupLetters[kGroups] = {'A', 'V', 'H', 'S', 'G'};

} // namespace

QString GroupParamID(int group, int column)
{
    if (group < 1 || group > kGroups || column < 1 || column > kGroupSize)
        return QString();
    return QChar::fromLatin1(kGroupLetters[group - 1]) + NumText::Format(column, QStringLiteral("0"));
}

QStringList GroupParamIDs(int group)
{
    QStringList ids;
    if (group < 1 || group > kGroups)
        return ids;
    for (int c = 1; c <= kGroupSize; ++c)
        ids << GroupParamID(group, c);
    return ids;
}

bool IsRowChannel(int channel)
{
    return channel >= 1 && channel <= mComFast::kRawRowLast && size_t(channel) < gSess.Calibr.size();
}

int32_t LogicalValue(double raw) { return NumText::ToInt32(raw); }

double PhysicalValue(int16_t channel, int32_t logical)
{
    if (!IsRowChannel(channel))
        return 0;
    return mZQR::ConvertChannel(channel, double(logical));
}

double CalibratorValue(int32_t logical) { return double(logical) * gAutoCalQ1 + gAutoCalQ0; }

double NewOffset(double q1, double logical)
{
    const double q0 = -q1 * logical;
    // A zero gain or reading gives 0, not -0, so it shows without a sign.
    return q0 == 0 ? 0.0 : q0;
}

bool SaveSessionZeros(const std::vector<RowZero>& zeros)
{
    // The backup comes first: without it (BackupFile says why) the session stays as it
    // is, in memory and on disk.
    if (!mGlobFunc::BackupFile(gCurrentFile))
        return false;
    for (const RowZero& z : zeros) {
        if (!IsRowChannel(z.Chan))
            continue;
        ChannelRec& row = gSess.Calibr[size_t(z.Chan)];
        row.Q0 = z.Q0;
        row.Log0 = z.Log0;
    }
    mRefTable::ReZeroRefChannels();
    // The open panels read the channels with their new offsets.
    mGlobData::TablesChanged();
    return mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
}

bool SaveCalibratorZero(int16_t channel, double q0)
{
    gAutoCalCh = channel;
    gAutoCalQ0 = q0;
    return mMain::WriteIniFile();
}

} // namespace mReZero
