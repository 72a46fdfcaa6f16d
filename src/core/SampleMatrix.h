// The sample matrix: doubles by channel row (0 = time in seconds) and sample
// index. Rows are channels, columns samples; it grows by samples while a
// sample is read, keeping its contents.
#pragma once

#include <cassert>
#include <cstddef>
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
