// Column tables of the session file's rows: one entry per field, in file
// order, naming the record member and how it is written. The same table drives
// the row's reader and its writer, so the two cannot drift apart.
#pragma once

#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/NumText.h"

#include <QDate>
#include <QString>
#include <variant>

namespace mTextIO::fields {

enum class Fmt {
    Text,      // text as it stands
    TextNoQ,   // text; double quotes are dropped on reading
    Pattern,   // NumText::Format with the pattern
    Auto,      // mGlobFunc::FormatAuto
    Digits,    // mGlobFunc::FormatDigits with `digits`
    Date,      // "dd/mm/yy"
};

template <class R>
struct Col {
    using Member = std::variant<QString R::*, int16_t R::*, int32_t R::*, float R::*, double R::*, QDate R::*>;
    Member member;
    Fmt fmt = Fmt::Text;
    QString pattern;
    int digits = 0;
};

template <class R>
Col<R> Txt(QString R::*m)
{
    return Col<R>{m, Fmt::Text, {}, 0};
}
template <class R>
Col<R> TxtNoQuotes(QString R::*m)
{
    return Col<R>{m, Fmt::TextNoQ, {}, 0};
}
template <class R, class M>
Col<R> Num(M R::*m, const char16_t* pattern)
{
    return Col<R>{m, Fmt::Pattern, QString::fromUtf16(pattern), 0};
}
template <class R, class M>
Col<R> Auto(M R::*m)
{
    return Col<R>{m, Fmt::Auto, {}, 0};
}
template <class R, class M>
Col<R> Digits(M R::*m, int digits)
{
    return Col<R>{m, Fmt::Digits, {}, digits};
}
template <class R>
Col<R> Date(QDate R::*m)
{
    return Col<R>{m, Fmt::Date, {}, 0};
}

inline QString WithoutQuotes(QStringView f)
{
    QString s = f.toString();
    s.remove(u'"');
    return s;
}

// Stores the field text into the row. False when a number does not fit its
// field (the field is then left as it was); a text that is not a date leaves
// the date as it was and counts as read, an empty one is no date.
template <class R>
bool ReadCol(const Col<R>& c, R& row, QStringView f)
{
    return std::visit(
        [&](auto m) -> bool {
            using M = std::remove_reference_t<decltype(row.*m)>;
            if constexpr (std::is_same_v<M, QString>) {
                row.*m = c.fmt == Fmt::TextNoQ ? WithoutQuotes(f) : f.toString();
                return true;
            } else if constexpr (std::is_same_v<M, int16_t>) {
                return TakeInt16(f, row.*m);
            } else if constexpr (std::is_same_v<M, int32_t>) {
                return TakeInt32(f, row.*m);
            } else if constexpr (std::is_same_v<M, float>) {
                return TakeSingle(f, row.*m);
            } else if constexpr (std::is_same_v<M, double>) {
                TakeDouble(f, row.*m);
                return true;
            } else {
                // An empty field is a date never set, as the writer puts it.
                if (f.trimmed().isEmpty())
                    row.*m = NumText::ZeroDate();
                else
                    TakeDate(f, row.*m);
                return true;
            }
        },
        c.member);
}

template <class R>
void WriteCol(const Col<R>& c, const R& row, LineWriter& out)
{
    std::visit(
        [&](auto m) {
            using M = std::remove_cvref_t<decltype(row.*m)>;
            const M& v = row.*m;
            if constexpr (std::is_same_v<M, QString>) {
                out.Text(v);
            } else if constexpr (std::is_same_v<M, QDate>) {
                // A date never set stays empty: written "30/12/99", it would read back as 1999.
                out.Field(v.isValid() && v != NumText::ZeroDate() ? NumText::FormatDate(v, QStringLiteral("dd/mm/yy"))
                                                                   : QString());
            } else {
                switch (c.fmt) {
                case Fmt::Auto:
                    out.Field(mGlobFunc::FormatAuto(double(v)));
                    break;
                case Fmt::Digits:
                    out.Field(mGlobFunc::FormatDigits(double(v), c.digits));
                    break;
                default:
                    out.Field(NumText::Format(v, c.pattern));
                    break;
                }
            }
        },
        c.member);
}

} // namespace mTextIO::fields
