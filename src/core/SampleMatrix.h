// The sample matrix: doubles by channel row (0 = time in seconds) and sample
// index. Rows are channels, columns samples; it grows by samples while a
// sample is read, keeping its contents.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

class SampleMatrix {
public:
    // True once dimensioned.
    bool IsCreated() const { return !mRows.empty(); }
    // Last channel row and last sample index; -1 when never created.
    int LastRow() const { return int(mRows.size()) - 1; }
    int LastSample() const { return mRows.empty() ? -1 : int(mRows.front().size()) - 1; }

    // Dimensions 0..lastRow by 0..lastSample, every value 0.
    void Redim(int lastRow, int lastSample)
    {
        mRows.assign(std::size_t(lastRow + 1), std::vector<double>(std::size_t(lastSample + 1), 0.0));
    }
    // Changes the last sample index, keeping the contents.
    void RedimPreserve(int lastSample)
    {
        for (auto& r : mRows)
            r.resize(std::size_t(lastSample + 1), 0.0);
    }
    // Room for samples up to lastSample, so that growing to there copies nothing.
    void Reserve(int lastSample)
    {
        for (auto& r : mRows)
            r.reserve(std::size_t(lastSample + 1));
    }
    void Clear() { mRows.clear(); }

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

private:
    std::vector<std::vector<double>> mRows;
};

// A sample matrix held by several at once without copying it: the window that
// shows it and gData, through which the modules read it while that window's
// command runs. Copying a handle shares its matrix; assigning a SampleMatrix
// gives the handle a copy of its own. Redim starts a new matrix, so a reader
// never writes into one that a window shows; the other operations act on the
// shared matrix in place. A matrix goes when its last holder lets go of it.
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
    // Lets go of the matrix and holds an empty one.
    void Clear() { mM = std::make_shared<SampleMatrix>(); }

    double& operator()(int row, int sample) { return (*mM)(row, sample); }
    double operator()(int row, int sample) const { return (*mM)(row, sample); }
    std::vector<double>& Row(int row) { return mM->Row(row); }
    const std::vector<double>& Row(int row) const { return mM->Row(row); }

    // Whether both hold the same matrix.
    bool Shares(const SharedMatrix& other) const { return mM == other.mM; }
    // How many hold this matrix, this handle included.
    long Holders() const { return mM.use_count(); }
    // Follows the matrix without holding it: expired once it has gone.
    std::weak_ptr<const SampleMatrix> Watch() const { return mM; }

private:
    std::shared_ptr<SampleMatrix> mM;
};
