#include "tables/mGridMerge.h"

#include <QHash>
#include <QSet>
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

// A cell as text to compare what rows are about: a text cell is held padded.
QString cellText(const Row& row, int col)
{
    if (std::size_t(col) >= row.size() || !row[std::size_t(col)].isValid())
        return QString();
    return row[std::size_t(col)].toString().trimmed();
}

bool isNamed(const Row& row, int identity) { return !cellText(row, identity).isEmpty(); }

QVariant nameOf(const Row& row, int identity)
{
    return std::size_t(identity) < row.size() ? row[std::size_t(identity)] : QVariant();
}

enum class About { Unknown, Same, Other };

// Whether two rows are about the same thing, by the first of the columns both fill; a column that
// one fills and the other leaves empty says they are not, where no column decides. `col` is the
// column that told.
About about(const Row& a, const Row& b, const std::vector<int>& cols, int* col = nullptr)
{
    for (int c : cols) {
        const QString x = cellText(a, c), y = cellText(b, c);
        if (!x.isEmpty() && !y.isEmpty()) {
            if (col)
                *col = c;
            return x == y ? About::Same : About::Other;
        }
    }
    for (int c : cols)
        if (cellText(a, c).isEmpty() != cellText(b, c).isEmpty()) {
            if (col)
                *col = c;
            return About::Other;
        }
    return About::Unknown;
}

bool saysWhatItIsAbout(const Row& row, const std::vector<int>& cols)
{
    return std::any_of(cols.begin(), cols.end(), [&](int c) { return !cellText(row, c).isEmpty(); });
}

// Adds a row's name to `names` once.
void addName(std::vector<QVariant>& names, QSet<QString>& keys, const Row& row, int identity)
{
    const QString key = nameKey(row, identity);
    if (keys.contains(key))
        return;
    keys.insert(key);
    names.push_back(nameOf(row, identity));
}

// What each choice would lose, by name: the rows changed, deleted or added here, and the names
// whose rows differ between base and now.
void nameTheLosses(Result& r, const Rows& base, const Rows& mine,
                   const std::vector<std::vector<std::size_t>>& mineAdded, const std::vector<bool>& touched,
                   const Rows& now, int identity)
{
    QSet<QString> keys;
    const auto add = [&](const Row& row) {
        addName(r.ChangedHere, keys, row, identity);
        ++r.RowsChangedHere;
    };
    for (std::size_t i = 0; i < base.size(); ++i)
        if (touched[i])
            add(base[i]);
    for (const std::vector<std::size_t>& run : mineAdded)
        for (std::size_t k : run)
            add(mine[k]);

    QStringList order;
    QHash<QString, std::pair<Rows, Rows>> byName;
    for (const Row& row : base) {
        const QString key = nameKey(row, identity);
        if (!byName.contains(key))
            order << key;
        byName[key].first.push_back(row);
    }
    for (const Row& row : now) {
        const QString key = nameKey(row, identity);
        if (!byName.contains(key))
            order << key;
        byName[key].second.push_back(row);
    }
    for (const QString& key : order) {
        const auto& [was, is] = byName[key];
        if (was == is)
            continue;
        r.ChangedMeanwhile.push_back(nameOf(was.empty() ? is.front() : was.front(), identity));
        r.RowsChangedMeanwhile += int(std::max(was.size(), is.size()));
    }
}

Result merged(Rows rows)
{
    Result r;
    r.Merged = std::move(rows);
    return r;
}

} // namespace

Result Merge(const Rows& base, const Rows& mine, const std::vector<int>& mineKeys, const Rows& now, int identity,
             const std::vector<int>& alsoNames)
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

    const auto leftToTheCaller = [&](Result::Why why, const QVariant& name = {}, bool deleted = false) {
        Result r;
        r.Ambiguous = true;
        r.Reason = why;
        r.Name = name;
        r.DeletedHere = deleted;
        if (identity >= 0)
            nameTheLosses(r, base, mine, mineAdded, touched, now, identity);
        return r;
    };
    if (identity < 0)
        return leftToTheCaller(Result::Why::Unnamed);
    std::vector<int> inNow(base.size(), -1);
    QVariant shared;
    if (!align(base, now, identity, touched, inNow, shared))
        return leftToTheCaller(Result::Why::SharedName, shared);
    std::vector<int> fromBase(now.size(), -1);
    for (int i = 0; i < nb; ++i)
        if (inNow[std::size_t(i)] >= 0)
            fromBase[std::size_t(inNow[std::size_t(i)])] = i;

    // A row changed or deleted here must still be what it was about: the change was meant for that,
    // which may now be another row or none.
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (!touched[i])
            continue;
        const Row& was = base[i];
        const bool deleted = inMine[i] < 0;
        const int n = inNow[i];
        if (n >= 0) {
            int col = -1;
            if (about(was, now[std::size_t(n)], alsoNames, &col) == About::Other) {
                Result r = leftToTheCaller(Result::Why::NamesAnother, nameOf(was, identity), deleted);
                r.AlsoColumn = col;
                r.AlsoNamedWas = was[std::size_t(col)];
                r.AlsoNamedNow = now[std::size_t(n)][std::size_t(col)];
                return r;
            }
            continue;
        }
        // Gone from its name: what it was about under another name, or, where nothing says what it is
        // about, any row put in meanwhile, may be it.
        const bool known = saysWhatItIsAbout(was, alsoNames);
        const QString name = nameKey(was, identity);
        std::vector<QVariant> maybe;
        QSet<QString> maybeKeys;
        for (std::size_t j = 0; j < now.size(); ++j) {
            if (nameKey(now[j], identity) == name)
                continue;
            if (known ? about(was, now[j], alsoNames) == About::Same : fromBase[j] < 0)
                addName(maybe, maybeKeys, now[j], identity);
        }
        if (!maybe.empty()) {
            Result r = leftToTheCaller(Result::Why::NotUnderItsName, nameOf(was, identity), deleted);
            r.NowNamed = std::move(maybe);
            return r;
        }
    }

    // The rows others added, after the base row they follow in now.
    std::vector<std::vector<std::size_t>> nowAdded(base.size() + 1);
    int anchor = -1;
    for (std::size_t j = 0; j < now.size(); ++j) {
        if (fromBase[j] >= 0)
            anchor = fromBase[j];
        else
            nowAdded[std::size_t(anchor + 1)].push_back(j);
    }

    // A row added here and one added meanwhile under one new name are one row when they are alike,
    // else two rows that would both have the name.
    QSet<QString> baseNames;
    for (const Row& row : base)
        baseNames.insert(nameKey(row, identity));
    std::vector<bool> twice(now.size(), false);
    for (const std::vector<std::size_t>& run : mineAdded)
        for (std::size_t k : run) {
            const Row& row = mine[k];
            if (!isNamed(row, identity) || baseNames.contains(nameKey(row, identity)))
                continue;
            bool alike = false, other = false;
            for (std::size_t j = 0; j < now.size() && !alike; ++j) {
                if (fromBase[j] >= 0 || twice[j] || nameKey(now[j], identity) != nameKey(row, identity))
                    continue;
                if (now[j] == row) {
                    twice[j] = alike = true;
                } else {
                    other = true;
                }
            }
            if (!alike && other)
                return leftToTheCaller(Result::Why::AddedTwice, nameOf(row, identity));
        }

    Rows out;
    out.reserve(std::max(mine.size(), now.size()));
    auto added = [&](std::size_t run) {
        for (std::size_t k : mineAdded[run])
            out.push_back(mine[k]);
        for (std::size_t j : nowAdded[run])
            if (!twice[j])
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
