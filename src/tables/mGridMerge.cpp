#include "tables/mGridMerge.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstddef>

namespace mGridMerge {

namespace {

using Row = RecordSet::Row;

// A row's name as a hash key: the cell's type and text, so that 1 and "1" stay apart.
QString nameKey(const Row& row, int identity)
{
    if (std::size_t(identity) >= row.size())
        return QString();
    const QVariant& v = row[std::size_t(identity)];
    return v.isValid() ? QString::number(v.typeId()) + u':' + v.toString() : QString();
}

// Sets at[i], for each row i of base, to the row of now that is the same row of the table (-1 when
// none is), finding rows by their name. Rows of one name pair when they are unchanged (in order), or
// when one of them is left on either side. False, with the name, when rows of a name stay unpaired on
// both sides and one of base's is touched (changed or deleted by the editor): which is which is unknown.
bool align(const Rows& base, const Rows& now, int identity, const std::vector<bool>& touched, std::vector<int>& at,
           QVariant& shared)
{
    QHash<QString, std::vector<int>> inBase, inNow;
    QStringList names;
    for (int i = 0; i < int(base.size()); ++i) {
        const QString key = nameKey(base[std::size_t(i)], identity);
        std::vector<int>& rows = inBase[key];
        if (rows.empty())
            names << key;
        rows.push_back(i);
    }
    for (int j = 0; j < int(now.size()); ++j)
        inNow[nameKey(now[std::size_t(j)], identity)].push_back(j);

    for (const QString& name : names) {
        const std::vector<int>& b = inBase[name];
        const std::vector<int> n = inNow.value(name);
        if (b.size() == 1 && n.size() == 1) {
            at[std::size_t(b[0])] = n[0];
            continue;
        }
        std::vector<bool> taken(n.size(), false);
        std::vector<int> restBase;
        std::size_t from = 0;
        for (int i : b) {
            std::size_t k = from;
            while (k < n.size() && base[std::size_t(i)] != now[std::size_t(n[k])])
                ++k;
            if (k < n.size()) {
                at[std::size_t(i)] = n[k];
                taken[k] = true;
                from = k + 1;
            } else {
                restBase.push_back(i);
            }
        }
        std::vector<int> restNow;
        for (std::size_t k = 0; k < n.size(); ++k)
            if (!taken[k])
                restNow.push_back(n[k]);
        if (restBase.size() == 1 && restNow.size() == 1) {
            at[std::size_t(restBase[0])] = restNow[0];
            continue;
        }
        // Rows of base left over were deleted meanwhile, those of now added; a touched one of
        // base may be any of those of now.
        if (restNow.empty())
            continue;
        for (int i : restBase)
            if (touched[std::size_t(i)]) {
                const Row& row = base[std::size_t(i)];
                shared = std::size_t(identity) < row.size() ? row[std::size_t(identity)] : QVariant();
                return false;
            }
    }
    return true;
}

Result merged(Rows rows)
{
    Result r;
    r.Merged = std::move(rows);
    return r;
}

Result leftToTheCaller(const QVariant& name, const QVariant& alsoWas = {}, const QVariant& alsoNow = {})
{
    Result r;
    r.Ambiguous = true;
    r.SharedName = name;
    r.AlsoNamedWas = alsoWas;
    r.AlsoNamedNow = alsoNow;
    return r;
}

} // namespace

Result Merge(const Rows& base, const Rows& mine, const std::vector<int>& mineKeys, const Rows& now, int identity,
             int alsoNames)
{
    if (now == base)
        return merged(mine);
    const int nb = int(base.size());

    // The editor's row of each base row, and the rows it added after each (run 0 before the first).
    std::vector<int> inMine(base.size(), -1);
    std::vector<std::vector<std::size_t>> mineAdded(base.size() + 1);
    int last = -1;
    bool changed = false;
    for (std::size_t k = 0; k < mine.size(); ++k) {
        const int key = k < mineKeys.size() ? mineKeys[k] : -1;
        if (key > last && key < nb) {
            inMine[std::size_t(key)] = int(k);
            last = key;
        } else {
            mineAdded[std::size_t(last + 1)].push_back(k);
            changed = true;
        }
    }
    // Base rows the editor changed or deleted.
    std::vector<bool> touched(base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        touched[i] = inMine[i] < 0 || mine[std::size_t(inMine[i])] != base[i];
        changed = changed || touched[i];
    }
    if (!changed)
        return merged(now);
    if (identity < 0)
        return leftToTheCaller({});
    std::vector<int> inNow(base.size(), -1);
    QVariant shared;
    if (!align(base, now, identity, touched, inNow, shared))
        return leftToTheCaller(shared);
    // A row changed or deleted here whose name now stands for something else: the change was meant
    // for what the row was about, which may now be another row or none.
    if (alsoNames >= 0)
        for (std::size_t i = 0; i < base.size(); ++i) {
            const int n = inNow[i];
            if (!touched[i] || n < 0)
                continue;
            const Row& was = base[i];
            const Row& is = now[std::size_t(n)];
            const std::size_t c = std::size_t(alsoNames);
            if (c < was.size() && c < is.size() && was[c] != is[c])
                return leftToTheCaller(std::size_t(identity) < was.size() ? was[std::size_t(identity)] : QVariant(),
                                        was[c], is[c]);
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
    return merged(std::move(out));
}

} // namespace mGridMerge
