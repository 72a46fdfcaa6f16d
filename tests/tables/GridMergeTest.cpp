// What the table editor's OK writes back when the session's table changed
// while it was open: the editor's changes made to the table as it is now.
// Rows are written as words of one-letter cells: "Sabc" is a row of the cells
// S, a, b and c (the first letter names the row, the others are its values);
// "_" is an empty cell. A merge left to the user is written "?" followed by
// the name of the row at stake.
#include "tables/mGridMerge.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

mGridMerge::Rows rows(const char* words)
{
    mGridMerge::Rows out;
    for (const QString& w : QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts)) {
        RecordSet::Row row;
        for (QChar c : w)
            row.emplace_back(c == u'_' ? QString() : QString(c));
        out.push_back(row);
    }
    return out;
}

QString words(const mGridMerge::Result& r)
{
    if (r.Ambiguous)
        return u'?' + r.Name.toString();
    const mGridMerge::Rows& rs = r.Merged;
    QStringList out;
    for (const RecordSet::Row& row : rs) {
        QString w;
        for (const QVariant& v : row)
            w += v.toString().isEmpty() ? QStringLiteral("_") : v.toString();
        out << w;
    }
    return out.join(u' ');
}

struct MergeCase {
    const char* what;
    const char* base;
    const char* mine;
    std::vector<int> keys; // the base row each row of mine came from; -1 for a row added in the editor
    const char* now;
    const char* expected;
    int identity = 0; // the column that names a row; -1 for none
    std::vector<int> alsoNames = {}; // the columns that say what the row is about
};

const MergeCase kCases[] = {
    {"nothing changed meanwhile: the editor's copy as it is", "Aabc Bdef Cghi", "AaXc AaXc Cghi", {0, -1, 2},
     "Aabc Bdef Cghi", "AaXc AaXc Cghi"},
    {"a sample processed meanwhile stays after the edited rows", "Aabc Bdef", "AaXc Bdef", {0, 1},
     "Aabc Bdef Cghi", "AaXc Bdef Cghi"},
    {"a row changed meanwhile keeps the values the editor left alone", "Aabc Bdef", "AaXc Bdef", {0, 1},
     "AabY Bdef", "AaXY Bdef"},
    {"a value both changed is the editor's", "Aabc", "AaXc", {0}, "AaZc", "AaXc"},
    {"a row the editor deleted stays deleted, though changed meanwhile", "Aabc Bdef", "Bdef", {1}, "AabY Bdef",
     "Bdef"},
    {"a row deleted meanwhile stays deleted when the editor left it alone", "Aabc Bdef Cghi", "Aabc BdXf Cghi",
     {0, 1, 2}, "Bdef Cghi", "BdXf Cghi"},
    {"a row deleted meanwhile that the editor changed is the editor's", "Aabc Bdef Cghi", "AaXc Bdef Cghi",
     {0, 1, 2}, "Bdef Cghi", "AaXc Bdef Cghi"},
    {"a row inserted meanwhile shifts no change onto another row", "Aabc Bdef Cghi", "Aabc BdXf Cghi", {0, 1, 2},
     "Aabc Aabc Bdef Cghi", "Aabc Aabc BdXf Cghi"},
    {"a row changed and one added meanwhile are told apart", "Aabc Bdef", "Aabc BdeX", {0, 1},
     "Aabc Bdeg Bdef", "Aabc Bdeg BdeX"},
    {"a changed row is found again by most of its cells", "Aabc Bdef Cghi", "Aabc Bdef CgXi", {0, 1, 2},
     "Bdef Cghj", "Bdef CgXj"},
    {"a row copied in the editor after a row deleted meanwhile stays in its place", "Aabc Bdef Cghi",
     "Aabc Bdef Bdef Cghi", {0, 1, -1, 2}, "Aabc Cghi", "Aabc Bdef Cghi"},
    {"rows read from another file replace the old ones; rows added meanwhile stay", "Aabc Bdef", "Xxyz Yxyz",
     {-1, -1}, "Aabc Bdef Cghi", "Xxyz Yxyz Cghi"},
    {"every row deleted in the editor, one added meanwhile", "Aabc Bdef", "", {}, "Aabc Bdef Cghi", "Cghi"},
    {"a row changed here whose name is gone while another was put in may be that one: left to the user", "Aabc",
     "AabX", {0}, "Zqrs", "?A"},
    {"an empty table gets the editor's rows and those added meanwhile", "", "Aabc", {-1}, "Bdef", "Aabc Bdef"},
    // Rows are found by their name, however much of them changed.
    {"a row whose every other cell changed meanwhile is still that row", "Aabc Bdef", "AXbc Bdef", {0, 1},
     "Apqr Bdef", "AXqr Bdef"},
    {"a row renamed meanwhile that the editor changed: left to the user, never written twice", "Aabc", "AaXc", {0},
     "Zabc", "?A"},
    {"a row renamed meanwhile that the editor deleted: left to the user", "Aabc Bdef", "Bdef", {1}, "Zabc Bdef",
     "?A"},
    {"a row deleted both here and meanwhile, nothing put in: gone", "Aabc Bdef", "Bdef", {1}, "Bdef", "Bdef"},
    {"a row changed here whose name is gone, rows of its name only put in: left to the user", "Aabc Bdef",
     "AaXc Bdef", {0}, "Bdef Bdeg", "?A"},
    {"the editor changed nothing: the table as it is now", "Aabc Bdef", "Aabc Bdef", {0, 1}, "Bdef Aabc",
     "Bdef Aabc"},
    {"of two rows of one name the unchanged one is found, the other is the one left", "Aabc Aabd", "Aabc AabX",
     {0, 1}, "Aqbc Aabd", "Aqbc AabX"},
    {"rows of one name both changed meanwhile, one of them here: left to the user", "Aabc Aabd", "AXbc Aabd",
     {0, 1}, "Aqbc Aqbd", "?A"},
    {"rows of one name deleted here and changed meanwhile: left to the user", "Aabc Aabd", "Aabd", {1},
     "Aqbc Aqbd", "?A"},
    {"rows of one name left alone here stay as they are now", "Aabc Aabd Bdef", "Aabc Aabd BdXf", {0, 1, 2},
     "Aqbc Aqbd Bdef", "Aqbc Aqbd BdXf"},
    // A table whose rows nothing names.
    {"nothing names the rows, both changed them: left to the user", "Aabc Bdef", "AaXc Bdef", {0, 1},
     "Bdef", "?", -1},
    {"nothing names the rows, changed here only: the copy", "Aabc Bdef", "AaXc", {0}, "Aabc Bdef", "AaXc", -1},
    {"nothing names the rows, changed meanwhile only: the table now", "Aabc Bdef", "Aabc Bdef", {0, 1}, "Bdef",
     "Bdef", -1},
    // The second cell says what the row is about (a channel's sensor): a number taken by another sensor.
    {"a row changed here whose number another sensor took meanwhile: left to the user", "Aabc Bdef", "AaXc Bdef",
     {0, 1}, "Aqbc Bdef", "?A", 0, {1}},
    {"a row deleted here whose number another sensor took meanwhile: left to the user", "Aabc Bdef", "Bdef", {1},
     "Aqbc Bdef", "?A", 0, {1}},
    {"a number taken by another sensor meanwhile, its row left alone here", "Aabc Bdef", "Aabc BdXf", {0, 1},
     "Aqbc Bdef", "Aqbc BdXf", 0, {1}},
    {"the sensor changed here only, the row's other cells meanwhile", "Aabc", "AXbc", {0}, "Aabd", "AXbd", 0, {1}},
    {"a sensor given to a channel that had none meanwhile: left to the user", "A_bc", "A_bX", {0}, "Aqbc", "?A", 0,
     {1}},
    // A crew row: the seat names it, the rower ID (else the name) says who sits there; then a club.
    {"seats swapped meanwhile, a rower changed here: left to the user", "1Rac 2Sbd", "1RaX 2Sbd", {0, 1},
     "2Rac 1Sbd", "?1", 0, {1, 2}},
    {"seats swapped meanwhile in a crew without IDs: the names tell", "1_ac 2_bd", "1_aX 2_bd", {0, 1}, "2_ac 1_bd",
     "?1", 0, {1, 2}},
    {"an ID given meanwhile to the rower of the same name is that rower", "1_ac 2_bd", "1_aX 2_bd", {0, 1},
     "1Rac 2_bd", "1RaX 2_bd", 0, {1, 2}},
    {"the rower of a seat renamed meanwhile, same ID: the same rower", "1Rac", "1RaX", {0}, "1Rqc", "1RqX", 0,
     {1, 2}},
    {"a rower moved meanwhile to a seat another left: left to the user", "1Rac 2Sbd 3Tcf", "1RaX 2Sbd 3Tcf",
     {0, 1, 2}, "2Sbd 3Rac", "?1", 0, {1, 2}},
    {"a rower changed here gone meanwhile, another put in: that one is another rower", "1Rac 2Sbd", "1RaX 2Sbd",
     {0, 1}, "2Sbd 3Tcf", "1RaX 2Sbd 3Tcf", 0, {1, 2}},
    {"another seat's rower changed meanwhile, this one's club here: both stay", "1Rac 2Sbd", "1Rac 2SbX", {0, 1},
     "1Tac 2Sbd", "1Tac 2SbX", 0, {1, 2}},
    // Rows added on both sides.
    {"a row added here and another of its new name meanwhile: left to the user", "Aab", "Aab Bcd", {0, -1},
     "Aab Bce", "?B"},
    {"a row added here and the same row meanwhile: one row", "Aab", "Aab Bcd", {0, -1}, "Aab Bcd", "Aab Bcd"},
    {"a copy added here of a row, and another copy meanwhile: both stay", "Aab", "Aab Aab", {0, -1}, "Aab Aac",
     "Aab Aab Aac"},
};

} // namespace

TEST(GridMerge, OkWritesTheEditorsChangesIntoTheTableAsItIsNow)
{
    for (const MergeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(words(mGridMerge::Merge(rows(c.base), rows(c.mine), c.keys, rows(c.now), c.identity,
                                                   c.alsoNames)),
                  QString::fromLatin1(c.expected));
    }
}
