// The data view's processing front end: turning the selection, the whole
// sample, the pieces of an automatic split or the first strokes into typical
// strokes stored in the session. Each runs with the view bound (its samples in
// gData, its stroke times in gSelStartT and gSelFinishT). Not offered yet:
// their buttons stay disabled (fData02view::UnbuiltCommands).
#include "analysis/fData02view.h"

void fData02view::fProcSel() {}

void fData02view::fProcAll() {}

void fData02view::fProcSplits() {}

bool fData02view::FillSplits(std::vector<int32_t>& Splits)
{
    Splits.clear();
    return true;
}

void fData02view::fProcStart() {}

void fData02view::fPlotProc() {}
