#include "core/SampleMatrix.h"

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Lets go of m; when that was its last holder, a long log's pages go back.
void letGo(std::shared_ptr<const SampleMatrix> m)
{
    if (!m || m.use_count() > 1)
        return;
    const std::size_t bytes = m->Bytes();
    m.reset();
    GiveBackMemory(bytes);
}

} // namespace

std::size_t SampleMatrix::Bytes() const
{
    std::size_t bytes = mRows.capacity() * sizeof(std::vector<double>);
    for (const auto& r : mRows)
        bytes += r.capacity() * sizeof(double);
    return bytes;
}

void GiveBackMemory(std::size_t freedBytes)
{
#ifdef __GLIBC__
    // Rows this large come from the heap once a larger block has been freed
    // (the allocator then raises its threshold for mappings of their own),
    // and their pages stay with the program unless trimmed.
    if (freedBytes >= SampleMatrix::kGiveBackBytes)
        malloc_trim(0);
#else
    (void)freedBytes;
#endif
}

void SharedMatrix::Clear() { letGo(std::exchange(mM, std::make_shared<SampleMatrix>())); }

void SampleSlot::Clear()
{
    std::shared_ptr<const SampleMatrix> gone = std::move(mRead);
    hold(std::make_shared<SampleMatrix>());
    letGo(std::move(gone));
}

SampleBinding::~SampleBinding()
{
    std::shared_ptr<const SampleMatrix> untaken = std::move(mSlot.mLoaded);
    mSlot.mRead = std::move(mRead);
    mSlot.mLoaded = std::move(mLoaded);
    letGo(std::move(untaken));
}
