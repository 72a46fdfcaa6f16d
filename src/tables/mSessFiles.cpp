/*
 * Builds the names of new session and athlete files and checks and refuses what the dialogs type
 * for them, then writes the new file. The name checks and the number box each show their own
 * refusal through Refuse, so callers only test the result. CurrentFiles::Take must be called
 * before the globals are changed for a new name, so that Restore can put all four back if
 * WriteNewSessionFile fails.
 */
#include "tables/mSessFiles.h"

#include "acquisition/mBinIO.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"

#include <cfloat>
#include <cmath>

namespace mSessFiles {

QString SessionName(const QDate& date, const QString& sessNum, const QString& gender, const QString& category,
                    const QString& boatType)
{
    // The gender, category and boat type codes are joined with no separator, so "M", "J" and "2x"
    // become the single tail "MJ2x".
    return NumText::FormatDate(date, QStringLiteral("yyyy_mm_dd")) + u'_' + sessNum + u'_' + gender + category
           + boatType;
}

QString AthleteFileTitle(const QDate& date, int32_t counter, const QString& rowerID)
{
    return NumText::FormatDate(date, QStringLiteral("yyyy_mm_dd")) + u'_' + QString::number(counter) + u'_'
           + rowerID;
}

bool UsableInFileName(const QString& text)
{
    // Any "..", even inside "a..b", is refused, not only a whole parent-folder step.
    if (text.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : text) {
        // Control characters below 0x20 and DEL (0x7f) are refused before the punctuation check.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        switch (c.unicode()) {
        case u'/': case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString NotUsableText(const QString& what, const QString& text)
{
    return QStringLiteral("The ") + what + QStringLiteral(" \"") + text
           + QStringLiteral("\" can not be part of a file name: it must not hold \"..\" or any of "
                            "/ \\ : * ? \" < > |");
}

QString NotADateText(const QString& what, const QString& text)
{
    return QStringLiteral("The ") + what + QStringLiteral(" \"") + text
           + QStringLiteral("\" is not a date: type it as day/month/year, for example 22/03/2018.");
}

void Refuse(const QString& text)
{
    Dialogs::MsgBox(text, Dialogs::Buttons::OK, QStringLiteral("Warning!"));
}

std::optional<double> BoxNumber(const QString& text, const QString& caption)
{
    // Beyond its range a Single would be infinity in memory and 0 in the file.
    const double v = NumText::Val(text);
    // The test is written as "not within range" so that NaN fails it and is refused, as infinity
    // is.
    if (!(std::fabs(v) <= double(FLT_MAX))) {
        Refuse(RecordSet::OutOfRangeText(text, caption, RecordSet::Type::Single));
        return std::nullopt;
    }
    return v;
}

QString JoinPath(const QString& folder, const QString& name)
{
    // A folder that already ends in either separator gets none added; an empty folder gives
    // "/name".
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

CurrentFiles CurrentFiles::Take()
{
    return CurrentFiles{gCurrentFile, gSessionName, gSessionFolder, gBaseFolder};
}

void CurrentFiles::Restore() const
{
    gCurrentFile = File;
    gSessionName = Name;
    gSessionFolder = Folder;
    gBaseFolder = Base;
    // Besides the four globals, status panel 1 shows the restored session name again.
    SetStatusPanel(1, Name);
}

bool WriteNewSessionFile(const QString& path, const SessionRec& rec)
{
    // BackupFile says why when it fails.
    if (mGlobFunc::FileExists(path) && !mGlobFunc::BackupFile(path))
        return false;
    return mTextIO::WriteSessionFile(path, rec, QStringLiteral("Non"));
}

bool MayEndRecording(int& stops)
{
    return mBinIO::MayEndRecording(QStringLiteral("A recording is running. Stop it to make a new session?"), stops);
}

void DiscardSamples(SessionRec& rec)
{
    // Each vector keeps one default element instead of being emptied, so index 0 still exists.
    rec.Desc.assign(1, SampleRec{});
    rec.DataCols.assign(1, ColumnRec{});
    rec.StdCols.assign(1, ColumnRec{});
}

} // namespace mSessFiles
