// Answers the sample chooser a command opens: the chooser is modal, so the
// answer is queued before the command runs and given once the chooser shows.
#pragma once

namespace ChooserAnswer {

// Takes row `row` (from 0), or cancels for -1; `seen`, when given, is set
// once the chooser has shown.
void Queue(int row, bool* seen = nullptr);

} // namespace ChooserAnswer
