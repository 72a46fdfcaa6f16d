// The data view's processing front end: turning the selection, the whole
// sample, the pieces of an automatic split or the first strokes into typical
// strokes stored in the session, and the report of a selection. Each runs with
// the view bound (its samples in gData, its stroke times in gSelStartT and
// gSelFinishT); the session file is rewritten after every stored piece.
#include "acquisition/mBinIO.h"
#include "analysis/fData02view.h"
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QLineEdit>

#include <limits>

namespace {

const QString kSampleLabel = QStringLiteral("Sample ");

// Processed samples go into the session: without one nothing is processed.
bool sessionOpen() { return mGlobData::RequireSession(QStringLiteral("Nothing was processed.")); }

void rewriteSession() { mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any")); }

} // namespace

std::pair<int32_t, int32_t> fData02view::processedSamples()
{
    if (!mSelStop)
        mSelStop = std::max(lastSample(), 0);
    auto range = markedSamples();
    // The processing reads a last sample of 0 as the matrix's last. The first
    // sample alone holds no stroke, nor do samples 0 and 1 (a scan starts at
    // sample 2), so that range goes on as 0..1.
    if (range.second == 0 && lastSample() > 0)
        range.second = 1;
    return range;
}

void fData02view::fProcSel()
{
    if (lastSample() < 0 || !sessionOpen())
        return;
    // Marks set in either order take the samples between them, as Export does.
    auto [first, last] = processedSamples();
    bool stored = false;
    if (mProcess::ProcessCycles(first, last, 1)) {
        if (gProcRuns == 1) {
            mProcess::StoreTypicalSample(1, kSampleLabel);
            stored = true;
        } else if (gProcRuns == 2 && mProcess::ProcessCycles(first, last, 2)) {
            mProcess::StoreTypicalSample(2, kSampleLabel);
            stored = true;
        }
    }
    if (stored && !gSess.Desc.empty()) {
        SampleRec& d = gSess.Desc.back();
        d.Start = gSelStartT / 60;
        d.Finish = gSelFinishT / 60;
        d.TimeReal = NumText::Val(txtInps[1]->text());
        // A water session with the number rows shown takes the distance of the
        // samples processed: the marks shown may be of other samples (Get Data
        // since) or another range (Proc All, a split piece).
        if (gErgoMode == 0 && mExtraRows > 0)
            d.DistReal = selectionDistance(first, last).value_or(mSelDist);
        else
            d.DistReal = NumText::Val(txtInps[0]->text());
    }
    rewriteSession();
}

void fData02view::fProcAll()
{
    if (lastSample() < 0 || !sessionOpen())
        return;
    mSelStart = 0;
    mSelStop = lastSample();
    fProcSel();
}

void fData02view::fProcSplits()
{
    if (lastSample() < 0 || !sessionOpen())
        return;
    for (const char* key : {"gSplitPar", "gVChan", "VQ0", "VQ1", "gSplitsCnt"})
        SettingsKeys::Load(QStringLiteral("AutoSplit"), QString::fromLatin1(key));
    SettingsKeys::LoadSplits();
    // Pieces are cut by time only: a command that cuts none says why.
    const QString where = QStringLiteral("\n\nSplits are set up on the \"Splits\" page of SetUp > Settings.");
    if (gSplitsCnt <= 0) {
        Dialogs::MsgBox(QStringLiteral("No split is set up: nothing was processed.") + where, Dialogs::Buttons::OK,
                        QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    std::vector<int32_t> splits;
    FillSplits(splits);
    if (splits.size() < 2) {
        Dialogs::MsgBox((gSplitPar == 0 ? QStringLiteral("Splitting is set to \"No Splitting\": nothing was processed.")
                                        : QStringLiteral("Splits by distance or by strokes are not cut, only splits by "
                                                         "time: nothing was processed."))
                            + where,
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    for (std::size_t k = 1; k < splits.size(); ++k) {
        // A piece without a sample after its start has no stroke.
        if (splits[k] <= splits[k - 1])
            continue;
        mSelStart = splits[k - 1];
        mSelStop = splits[k];
        fProcSel();
    }
}

bool fData02view::FillSplits(std::vector<int32_t>& Splits)
{
    const int count = std::max<int>(gSplitsCnt, 0);
    Splits.assign(std::size_t(count) + 1, 0);
    int filled = 0;
    if (gSplitPar == 1 && count > 0 && int(gSplitsArr.size()) > count) {
        // Piece lengths in seconds, added up from the start of the time axis.
        const int32_t last = gData.LastSample();
        float limit = gSplitsArr[1];
        int i = 1;
        for (int32_t j = 0; j <= last; ++j) {
            if (float(gData(0, j)) > limit) {
                Splits[std::size_t(i)] = j;
                filled = i;
                if (++i > count)
                    break;
                limit += gSplitsArr[std::size_t(i)];
            }
        }
        // The samples ended inside piece i: it runs to the last sample.
        if (i <= count && last >= 0) {
            Splits[std::size_t(i)] = last;
            filled = i;
        }
    }
    Splits.resize(std::size_t(filled) + 1);
    return true;
}

void fData02view::fProcStart()
{
    if (lastSample() < 0 || !sessionOpen())
        return;
    const QString answer = Dialogs::InputBox(QStringLiteral("Number of strokes to process:"),
                                             QStringLiteral("Input Data"), QStringLiteral("8"));
    const double n = NumText::RoundHalfEven(NumText::Val(answer));
    if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max()) {
        Dialogs::MsgBox(QStringLiteral("The number of strokes must be a whole number up to 32767: nothing was processed."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    // The first strokes of the selection, in the order the marks take it.
    const auto [first, last] = markedSamples();
    mProcess::ProcessFirstStrokes(first, int16_t(n), last);
    rewriteSession();
}

void fData02view::fPlotProc()
{
    if (lastSample() < 0)
        return;
    auto [first, last] = processedSamples();
    bool typical = false;
    if (mProcess::ProcessCycles(first, last, 1)) {
        if (gProcRuns == 1) {
            mProcess::CopyPass1ToPass2();
            typical = true;
        } else if (gProcRuns == 2) {
            typical = mProcess::ProcessCycles(first, last, 2);
        }
    }
    // Without a typical stroke of this selection the report shows its samples
    // alone, not what an earlier run left in the typical-stroke matrix; with
    // one, at that stroke's own rate, the mean rate of the run just made.
    auto* report = new fData03report;
    report->InitData(typical ? int16_t(fData03report::kPrimary | fData03report::kTypical) : fData03report::kPrimary,
                     first, last, typical ? gStrokeRate : 0);
    fData03report::ShowReport(report);
    // Named after the file this view shows: another view may have loaded a later one.
    QString file = mDType == 0 ? mRawFN : mDType == 1 ? mPrimFN : mRawInFN;
    if (file.isEmpty())
        file = mBinIO::gLogFileName;
    report->setWindowTitle(QStringLiteral("Processing and Plotting ") + file);
}
