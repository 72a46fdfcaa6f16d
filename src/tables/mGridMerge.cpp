#include "tables/mGridMerge.h"

#include <algorithm>
#include <cstddef>

namespace mGridMerge {

namespace {

using Row = RecordSet::Row;

// Cells two rows share; -1 when they share no more than half of them (then they are not one row changed).
int kept(const Row& a, const Row& b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    int same = 0;
    for (std::size_t c = 0; c < a.size(); ++c)
        if (a[c] == b[c])
            ++same;
    return 2 * std::size_t(same) > a.size() ? same : -1;
}

// For each row of base, the row of now that stands for it; -1 when none does. Equal rows at either
// end pair at once; the rows between pair in order so as to keep the most cells.
std::vector<int> align(const Rows& base, const Rows& now)
{
    const int nb = int(base.size()), nn = int(now.size());
    std::vector<int> at(base.size(), -1);
    int head = 0;
    while (head < nb && head < nn && base[std::size_t(head)] == now[std::size_t(head)]) {
        at[std::size_t(head)] = head;
        ++head;
    }
    int tail = 0;
    while (tail < nb - head && tail < nn - head
           && base[std::size_t(nb - 1 - tail)] == now[std::size_t(nn - 1 - tail)]) {
        at[std::size_t(nb - 1 - tail)] = nn - 1 - tail;
        ++tail;
    }
    const int rb = nb - head - tail, rn = nn - head - tail;
    if (rb == 0 || rn == 0)
        return at;
    // best[i][j]: the most cells kept by pairing the first i of these base rows with the first j of these now rows.
    const std::size_t width = std::size_t(rn) + 1;
    std::vector<int> best((std::size_t(rb) + 1) * width, 0);
    auto cell = [&](int i, int j) -> int& { return best[std::size_t(i) * width + std::size_t(j)]; };
    auto pair = [&](int i, int j) { return kept(base[std::size_t(head + i - 1)], now[std::size_t(head + j - 1)]); };
    for (int i = 1; i <= rb; ++i)
        for (int j = 1; j <= rn; ++j) {
            int b = std::max(cell(i - 1, j), cell(i, j - 1));
            if (const int k = pair(i, j); k >= 0)
                b = std::max(b, cell(i - 1, j - 1) + k);
            cell(i, j) = b;
        }
    for (int i = rb, j = rn; i > 0 && j > 0;) {
        const int k = pair(i, j);
        if (k >= 0 && cell(i, j) == cell(i - 1, j - 1) + k) {
            at[std::size_t(head + i - 1)] = head + j - 1;
            --i, --j;
        } else if (cell(i, j) == cell(i - 1, j)) {
            --i;
        } else {
            --j;
        }
    }
    return at;
}

} // namespace

Rows Merge(const Rows& base, const Rows& mine, const std::vector<int>& mineKeys, const Rows& now)
{
    const int nb = int(base.size());
    const std::vector<int> inNow = align(base, now);

    // The editor's row of each base row, and the rows it added after each (run 0 before the first).
    std::vector<int> inMine(base.size(), -1);
    std::vector<std::vector<std::size_t>> mineAdded(base.size() + 1);
    int last = -1;
    for (std::size_t k = 0; k < mine.size(); ++k) {
        const int key = k < mineKeys.size() ? mineKeys[k] : -1;
        if (key > last && key < nb) {
            inMine[std::size_t(key)] = int(k);
            last = key;
        } else {
            mineAdded[std::size_t(last + 1)].push_back(k);
        }
    }
    // The rows others added, after the base row they follow in now.
    std::vector<int> fromBase(now.size(), -1);
    for (int i = 0; i < nb; ++i)
        if (inNow[std::size_t(i)] >= 0)
            fromBase[std::size_t(inNow[std::size_t(i)])] = i;
    std::vector<std::vector<std::size_t>> nowAdded(base.size() + 1);
    int anchor = -1;
    for (std::size_t j = 0; j < now.size(); ++j) {
        if (fromBase[j] >= 0)
            anchor = fromBase[j];
        else
            nowAdded[std::size_t(anchor + 1)].push_back(j);
    }

    Rows out;
    out.reserve(std::max(mine.size(), now.size()));
    auto added = [&](std::size_t run) {
        for (std::size_t k : mineAdded[run])
            out.push_back(mine[k]);
        for (std::size_t j : nowAdded[run])
            out.push_back(now[j]);
    };
    added(0);
    for (std::size_t i = 0; i < base.size(); ++i) {
        const int m = inMine[i], n = inNow[i];
        if (m >= 0 && n >= 0) {
            const Row& was = base[i];
            const Row& edited = mine[std::size_t(m)];
            Row row = now[std::size_t(n)];
            for (std::size_t c = 0; c < row.size() && c < edited.size() && c < was.size(); ++c)
                if (edited[c] != was[c])
                    row[c] = edited[c];
            out.push_back(std::move(row));
        } else if (m >= 0 && mine[std::size_t(m)] != base[i]) {
            out.push_back(mine[std::size_t(m)]);
        }
        added(i + 1);
    }
    return out;
}

} // namespace mGridMerge
