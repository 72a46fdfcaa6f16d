// The sample matrix: doubles by channel row (0 = time in seconds) and sample
// index. Rows are channels, columns samples; it grows by samples while a
// sample is read, keeping its contents.
//
// Who may write it is a matter of type. A window owns the samples it shows
// through a SharedMatrix, the one handle that writes them. gData, through
// which the modules read, is a SampleSlot: it reads whatever it holds, and
// the only matrix it lets anyone write is a new one that a reader is filling
// and that no window has taken yet. A window binds its samples to gData for
// one command (SampleBinding), read only, and gData gives them up when the
// command ends: a matrix goes when the window that owns it lets go.
//
// A long log's pages go back to the system only where it is let go for good
// (Clear on a window's handle or on gData), never when a copy, a temporary
// or a matrix replaced by a new read goes: the next read would fault every
// page in again.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class SampleMatrix {
public:
    SampleMatrix() = default;
    SampleMatrix(const SampleMatrix&) = default;
    SampleMatrix(SampleMatrix&&) noexcept = default;
    SampleMatrix& operator=(const SampleMatrix&) = default;
    SampleMatrix& operator=(SampleMatrix&&) noexcept = default;

    // True once dimensioned.
    bool IsCreated() const { return !mRows.empty(); }
    // Last channel row and last sample index; -1 when never created.
    int LastRow() const { return int(mRows.size()) - 1; }
    int LastSample() const { return mRows.empty() ? -1 : int(mRows.front().size()) - 1; }

    // Dimensions 0..lastRow by 0..lastSample, every value 0.
    void Redim(int lastRow, int lastSample)
    {
        Clear();
        mRows.assign(std::size_t(lastRow + 1), std::vector<double>(std::size_t(lastSample + 1), 0.0));
    }
    // Changes the last sample index, keeping the contents.
    void RedimPreserve(int lastSample)
    {
        for (auto& r : mRows)
            r.resize(std::size_t(lastSample + 1), 0.0);
        while (!mBreaks.empty() && mBreaks.back() > lastSample)
            mBreaks.pop_back();
    }
    // Room for samples up to lastSample, so that growing to there copies nothing.
    void Reserve(int lastSample)
    {
        for (auto& r : mRows)
            r.reserve(std::size_t(lastSample + 1));
    }
    // Lets go of the rows, capacity and all, and of the breaks they held.
    void Clear()
    {
        mBreaks.clear();
        mRows.clear();
        mRows.shrink_to_fit();
    }

    double& operator()(int row, int sample)
    {
        assert(row >= 0 && row < int(mRows.size()) && sample >= 0 && sample < int(mRows[std::size_t(row)].size()));
        return mRows[std::size_t(row)][std::size_t(sample)];
    }
    double operator()(int row, int sample) const
    {
        assert(row >= 0 && row < int(mRows.size()) && sample >= 0 && sample < int(mRows[std::size_t(row)].size()));
        return mRows[std::size_t(row)][std::size_t(sample)];
    }
    std::vector<double>& Row(int row) { return mRows[std::size_t(row)]; }
    const std::vector<double>& Row(int row) const { return mRows[std::size_t(row)]; }

    // Where the samples break: the unit's clock started again there (a log
    // read across a restart of the unit, or two logs joined), or jumped on
    // over packets lost for longer than a stroke lasts (LogClock), or the
    // samples between were cut out. The first sample of each new run,
    // ascending. The samples on either side belong to no one stroke or cycle.
    // The reader marks them in order; a cut moves them (SetBreaks).
    void MarkBreak(int sample)
    {
        if (sample > 0 && (mBreaks.empty() || mBreaks.back() < sample))
            mBreaks.push_back(sample);
    }
    const std::vector<int>& Breaks() const { return mBreaks; }
    void SetBreaks(std::vector<int> breaks) { mBreaks = std::move(breaks); }
    // Whether the samples break at this sample.
    bool BreaksAt(int sample) const
    {
        return !mBreaks.empty() && std::binary_search(mBreaks.begin(), mBreaks.end(), sample);
    }

    // What the rows take from the heap.
    std::size_t Bytes() const;

    // Rows of this many bytes in all, once let go for good, are given back to
    // the system at once: a log of 20 minutes at 100 samples a second and up.
    static constexpr std::size_t kGiveBackBytes = std::size_t(16) << 20;

private:
    std::vector<std::vector<double>> mRows;
    std::vector<int> mBreaks;
};

// Gives the heap's free pages back to the system once a matrix of
// freedBytes, kGiveBackBytes or more, has gone for good; below that, nothing.
// The allocator keeps smaller blocks freed for the next matrix, and so rows
// of a long log once a larger one has come and gone: held by the program,
// their pages would stay with it. A smaller matrix is not worth the trim: the
// next one reuses its pages, where a trim would have the next read fault
// every one of them in again.
void GiveBackMemory(std::size_t freedBytes);

class SampleSlot;

// A window's own samples: copying a handle shares its matrix, assigning a
// SampleMatrix gives the handle a copy of its own, and the matrix goes when
// the last handle lets go of it. Redim starts a new matrix; the other
// operations act on the shared matrix in place.
class SharedMatrix {
public:
    SharedMatrix() : mM(std::make_shared<SampleMatrix>()) {}
    SharedMatrix& operator=(const SampleMatrix& m)
    {
        mM = std::make_shared<SampleMatrix>(m);
        return *this;
    }

    operator SampleMatrix&() { return *mM; }
    operator const SampleMatrix&() const { return *mM; }

    bool IsCreated() const { return mM->IsCreated(); }
    int LastRow() const { return mM->LastRow(); }
    int LastSample() const { return mM->LastSample(); }

    // Holds a new matrix 0..lastRow by 0..lastSample of zeros; the one held
    // before stays with its other holders (or goes first, when there are none).
    void Redim(int lastRow, int lastSample)
    {
        mM = std::make_shared<SampleMatrix>();
        mM->Redim(lastRow, lastSample);
    }
    void RedimPreserve(int lastSample) { mM->RedimPreserve(lastSample); }
    void Reserve(int lastSample) { mM->Reserve(lastSample); }
    // Lets go of the matrix for good and holds an empty one: the last holder
    // of a long log gives its pages back (GiveBackMemory).
    void Clear();

    double& operator()(int row, int sample) { return (*mM)(row, sample); }
    double operator()(int row, int sample) const { return (*mM)(row, sample); }
    std::vector<double>& Row(int row) { return mM->Row(row); }
    const std::vector<double>& Row(int row) const { return mM->Row(row); }
    const std::vector<int>& Breaks() const { return mM->Breaks(); }

    // Whether both hold the same matrix.
    bool Shares(const SharedMatrix& other) const { return mM == other.mM; }
    // Follows the matrix without holding it: expired once it has gone.
    std::weak_ptr<const SampleMatrix> Watch() const { return mM; }

private:
    friend class SampleSlot;
    friend class SampleBinding;
    explicit SharedMatrix(std::shared_ptr<SampleMatrix> m) : mM(std::move(m)) {}

    std::shared_ptr<SampleMatrix> mM;
};

// The samples the modules read (the type of gData). It reads whatever it
// holds and writes none of it: a window's samples bound to it are held by a
// pointer to const. The one matrix it gives to write is a new one a reader
// fills (Fresh), which it holds alone until a window takes it.
class SampleSlot {
public:
    SampleSlot() : mRead(std::make_shared<const SampleMatrix>()) {}
    SampleSlot(const SampleSlot&) = delete;
    SampleSlot& operator=(const SampleSlot&) = delete;

    bool IsCreated() const { return mRead->IsCreated(); }
    int LastRow() const { return mRead->LastRow(); }
    int LastSample() const { return mRead->LastSample(); }
    double operator()(int row, int sample) const { return (*mRead)(row, sample); }
    const std::vector<double>& Row(int row) const { return mRead->Row(row); }
    const std::vector<int>& Breaks() const { return mRead->Breaks(); }
    bool BreaksAt(int sample) const { return mRead->BreaksAt(sample); }
    operator const SampleMatrix&() const { return *mRead; }

    // A new matrix 0..lastRow by 0..lastSample of zeros for a reader to fill;
    // the slot holds it alone. What it held before goes first, its pages kept
    // for the read that begins, so the program never holds both at once.
    SampleMatrix& Fresh(int lastRow, int lastSample)
    {
        auto m = std::make_shared<SampleMatrix>();
        hold(m);
        m->Redim(lastRow, lastSample);
        return *m;
    }
    // Holds a copy of m of its own, as a reader's.
    SampleSlot& operator=(const SampleMatrix& m)
    {
        hold(std::make_shared<SampleMatrix>(m));
        return *this;
    }
    // The matrix a reader filled that no window has taken, for the one who
    // loaded it to correct; null when the slot holds a window's samples.
    SampleMatrix* Loaded() { return mLoaded.get(); }
    // Lets go for good of what it holds and holds an empty matrix: a long log
    // it held alone gives its pages back (GiveBackMemory).
    void Clear();

    // Whether it holds that window's matrix.
    bool Shares(const SharedMatrix& m) const { return mRead == m.mM; }
    // Follows what it holds without holding it: expired once that has gone.
    std::weak_ptr<const SampleMatrix> Watch() const { return mRead; }

private:
    friend class SampleBinding;
    void hold(std::shared_ptr<SampleMatrix> m)
    {
        mLoaded = std::move(m);
        mRead = mLoaded;
    }

    std::shared_ptr<const SampleMatrix> mRead;
    // mRead itself while it is a reader's new matrix, no window's; else null.
    std::shared_ptr<SampleMatrix> mLoaded;
};

// Binds a slot to a window's samples, read only, while one of the window's
// commands runs; when the scope ends the slot holds again what it held
// before, so it keeps no window's samples past its command.
class SampleBinding {
public:
    SampleBinding(SampleSlot& slot, const SharedMatrix& shown)
        : mSlot(slot), mRead(std::move(slot.mRead)), mLoaded(std::move(slot.mLoaded))
    {
        slot.mRead = shown.mM;
    }
    // A new matrix read in the scope that no window took goes for good.
    ~SampleBinding();
    SampleBinding(const SampleBinding&) = delete;
    SampleBinding& operator=(const SampleBinding&) = delete;

    // The new matrix a reader filled in the slot during the scope, for the
    // window to own: the slot reads it, without writing it, until the scope
    // ends. Without one, an empty matrix.
    SharedMatrix TakeLoaded()
    {
        if (!mSlot.mLoaded)
            return SharedMatrix();
        return SharedMatrix(std::move(mSlot.mLoaded));
    }

private:
    SampleSlot& mSlot;
    std::shared_ptr<const SampleMatrix> mRead;
    std::shared_ptr<SampleMatrix> mLoaded;
};
