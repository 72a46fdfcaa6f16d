/*
 * Loads and saves the target table, and loads the target curves, as tab-separated text in the
 * program folder. Each file starts with a keyword line and ends at a line starting "End".
 * ReadTargets and ReadCurves share bodyLines, and they leave their globals as they were when the
 * keyword is wrong or there are no body lines. WriteTargets writes the same layout back.
 * InitTargets reads the Models switches, calls the readers, picks the session's row, and turns off
 * a switch that found nothing.
 */
#include "live/mTargets.h"

#include "core/TextLines.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"


namespace mTargets {

namespace {

const QString kTargetsFile = QStringLiteral("Targets.ini");
const QString kCurvesFile = QStringLiteral("Curves.ini");
const QString kModels = QStringLiteral("Models");
const QString kWarning = QStringLiteral("Warninng");

void cantOpen(const QString& name)
{
    Dialogs::MsgBox(QStringLiteral("Can't open file: ") + name);
}

void fillRow(TargetRec& row, const QString& line, bool header)
{
    QStringList f = line.split(u'\t');
    // Six text fields, each ended by a TAB, and no values: the writer's form of a row without values.
    if (f.size() == 7 && f[6].isEmpty())
        f.removeLast();
    // Missing fields read as empty: the line "a\tb" gives Col0 "a", GroupName "b", empty text for
    // the other four fields and no values.
    auto field = [&](qsizetype i) { return i < f.size() ? f[i] : QString(); };
    row.Col0 = field(0);
    row.GroupName = field(1);
    row.Gender = field(2);
    row.Category = field(3);
    row.BoatTypes = field(4);
    row.AgeGroup = field(5);
    row.Values.clear();
    for (qsizetype i = 6; i < f.size(); ++i)
        row.Values.emplace_back(header ? QVariant(f[i]) : QVariant(NumText::Val(f[i])));
}

// Reads the lines after the first up to "End"; a last line without "End" after it is not taken.
// Returns them in order.
QStringList bodyLines(TextLines::Reader& file)
{
    QStringList out;
    // Example: "Targets", "r1", "End" yields just r1. "Targets", "r1", "r2" with no End also
    // yields just r1, because reading r2 reaches the end and the loop stops before appending it.
    if (file.AtEnd())
        return out;
    QString line = file.ReadLine();
    while (!line.startsWith(QStringLiteral("End")) && !file.AtEnd()) {
        out.append(line);
        line = file.ReadLine();
    }
    return out;
}

} // namespace

bool ReadTargets()
{
    QStringList lines;
    if (!TextLines::Read(ProgramFolder::File(kTargetsFile), lines)) {
        cantOpen(kTargetsFile);
        return false;
    }
    TextLines::Reader file(std::move(lines));
    // A wrong keyword line is not an error: the table stays as it was and the result is true.
    if (!file.ReadLine().startsWith(QStringLiteral("Targets")))
        return true;
    const QStringList body = bodyLines(file);
    // A file without rows keeps the table as it was; otherwise the table is exactly the file's rows.
    if (body.isEmpty())
        return true;
    // The whole table is replaced, and only row 0 is parsed as the header.
    gTargets.assign(std::size_t(body.size()), TargetRec{});
    for (qsizetype r = 0; r < body.size(); ++r)
        fillRow(gTargets[std::size_t(r)], body[r], r == 0);
    return true;
}

bool WriteTargets()
{
    const QString path = ProgramFolder::File(kTargetsFile);
    QStringList out;
    out << QStringLiteral("Targets");
    for (std::size_t r = 0; r < gTargets.size(); ++r) {
        const TargetRec& t = gTargets[r];
        QString l;
        // Each of the six text fields is followed by a TAB, so a row with no values ends in a TAB;
        // fillRow reads that back as 7 fields and drops the empty last one.
        for (const QString* s : {&t.Col0, &t.GroupName, &t.Gender, &t.Category, &t.BoatTypes, &t.AgeGroup})
            l += *s + u'\t';
        for (std::size_t i = 0; i < t.Values.size(); ++i) {
            if (i > 0)
                l += u'\t';
            const QVariant& v = t.Values[i];
            if (r == 0)
                l += v.toString();
            else if (v.isValid())
                l += NumText::Format(v.toDouble(), QStringLiteral("0.00"));
        }
        out << l;
    }
    out << QStringLiteral("End");
    // The old table stays as the backup; a failed backup (reported by BackupFile) stops
    // the rewrite so it is never the only copy lost.
    if (!mGlobFunc::BackupFile(path))
        return false;
    if (!TextLines::WriteAtomic(path, out)) {
        cantOpen(kTargetsFile);
        return false;
    }
    return true;
}

bool ReadCurves()
{
    QStringList lines;
    if (!TextLines::Read(ProgramFolder::File(kCurvesFile), lines)) {
        cantOpen(kCurvesFile);
        return false;
    }
    TextLines::Reader file(std::move(lines));
    if (!file.ReadLine().startsWith(QStringLiteral("Curves")))
        return true;
    const QStringList body = bodyLines(file);
    if (body.isEmpty())
        return true;
    gTargCurves.clear();
    for (const QString& line : body) {
        const QStringList f = line.split(u'\t');
        TargetCurveRec c;
        // split always returns at least one element, so f[0] exists even for an empty line.
        c.Kind = f[0];
        // Last is the index of the last point: "A\t0\t0.5\t1" has 4 fields, Last 2 and 3 points. A
        // line holding only a kind gives Last -1 and no points.
        c.Last = int32_t(f.size() - 2);
        for (qsizetype i = 1; i < f.size(); ++i)
            c.Points.push_back(NumText::Val(f[i]));
        gTargCurves.push_back(std::move(c));
    }
    return true;
}

void InitTargets()
{
    gIsTargVals = Settings::GetInt(kModels, QStringLiteral("gIsTargVals"), 0);
    gIsTargCurves = Settings::GetInt(kModels, QStringLiteral("gIsTargCurves"), 0);

    if (gIsTargVals > 0) {
        const SessInfoRec& s = gSess.Sess;
        bool found = false;
        if (ReadTargets()) {
            // Row 0 is skipped as the header. The loop does not stop at a match, so the last
            // matching row wins.
            for (std::size_t r = 1; r < gTargets.size(); ++r) {
                const TargetRec& t = gTargets[r];
                if (t.Gender == s.Gender && t.Category == s.Category && t.AgeGroup == s.AgeGroup
                    && t.BoatTypes.contains(s.BoatType, Qt::CaseInsensitive)) {
                    gCurTarget = t;
                    gCurTarget.BoatTypes = s.BoatType;
                    found = true;
                }
            }
        }
        // When the file could not be opened, the user sees the cannot-open message first, then
        // this one.
        if (!found) {
            Dialogs::MsgBox(QStringLiteral("No Targets were found for the category ") + s.Gender + s.Category
                                + s.BoatType + s.AgeGroup,
                            Dialogs::Buttons::OK, kWarning);
            gIsTargVals = 0;
            Settings::SaveSetting(kModels, QStringLiteral("gIsTargVals"), QStringLiteral("0"));
        }
    }

    // Only a file that cannot be opened turns the switch off here; a file that opens but gives no
    // curves leaves it on, and TargetCurve then returns empty.
    if (gIsTargCurves > 0 && !ReadCurves()) {
        Dialogs::MsgBox(QStringLiteral("No Curves were loaded"), Dialogs::Buttons::OK, kWarning);
        gIsTargCurves = 0;
        Settings::SaveSetting(kModels, QStringLiteral("gIsTargCurves"), QStringLiteral("0"));
    }
}

void ResetGlobals()
{
    gTargets.clear();
    gCurTarget = TargetRec{};
    gTargCurves.clear();
    gIsTargVals = gIsTargCurves = gDoReZero = gSeatChan = gTrunkChan = gRSFmode = 0;
    gRSFval0 = gRSFval1 = 0;
    gCFLow = gCFHigh = gCFmarg = gCFslope = 0;
    gRSFLow = gRSFHigh = gRSFmarg = 0;
    gFFLow = gFFHigh = gFFmarg = gFFslope = 0;
}

} // namespace mTargets
