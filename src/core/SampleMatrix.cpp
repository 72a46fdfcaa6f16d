#include "core/SampleMatrix.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void SampleMatrix::ReleaseRows()
{
    if (mRows.empty())
        return;
    std::size_t bytes = 0;
    for (const auto& r : mRows)
        bytes += r.capacity() * sizeof(double);
    mRows.clear();
    mRows.shrink_to_fit();
#ifdef __GLIBC__
    // Rows this large come from the heap once a larger block has been freed
    // (the allocator then raises its threshold for mappings of their own),
    // and their pages stay with the program unless trimmed. A smaller matrix
    // is not worth the trim: the next one reuses its pages, where a trim
    // would have the next read fault every one of them in again.
    if (bytes >= kGiveBackBytes)
        malloc_trim(0);
#else
    (void)bytes;
#endif
}
