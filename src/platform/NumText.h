// Number and text conventions shared by every file format and text box:
// lenient number reading, whole-number rounding, pattern formatting with a
// point as decimal separator in every locale, and "dd/mm/yy" dates.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace NumText {

// Leading number of a text: blanks, sign, digits, one point, exponent.
// Reading stops at the first other character; nothing readable gives 0.
double Val(const QString& text);

// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2).
double RoundHalfEven(double v);
// Rounded half-even and held in the given width; out-of-range values saturate, NaN gives 0.
int16_t ToInt16(double v);
int32_t ToInt32(double v);
// Whole-number fields read from text: Val, then rounded half-even.
inline int16_t ValInt16(const QString& t) { return ToInt16(Val(t)); }
inline int32_t ValInt32(const QString& t) { return ToInt32(Val(t)); }

// Pattern formatting: "0", "00", "0.000", "0.0%", "0." and the like. The
// value's decimal text (15 significant digits for a Double, 7 for a Single)
// is rounded halves away from zero at the pattern's last place.
QString Format(double v, const QString& pattern);
QString Format(float v, const QString& pattern);
QString Format(int v, const QString& pattern);
QString Format(long v, const QString& pattern);
QString Format(long long v, const QString& pattern);
QString Format(unsigned v, const QString& pattern);
QString Format(short v, const QString& pattern);

// Shortest decimal text of a number, point as separator: up to 15 significant
// digits for a Double and 7 for a Single ("0.1", "25", "1E+20").
QString ShortText(double v);
QString ShortText(float v);
QString ShortText(int v);
// Booleans in the settings store.
inline QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// "True"/"False" (any case) or a number, non-zero being True; anything else gives the default.
bool ReadBool(const QString& text, bool def);
// Booleans in data files: "-1" and "0".
inline QString BoolFileText(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

// The date a never-set date field holds (day 0 of the stored files' calendar, 30/12/1899).
QDate ZeroDate();
// Patterns built of dd, mm, yy, yyyy and literal characters ("dd/mm/yy", "yyyy_mm_dd").
// An invalid date formats as ZeroDate().
QString FormatDate(const QDate& d, const QString& pattern);
// Day, month, year separated by "/", "." or "-"; a leading blank is ignored.
// Two-digit years below 30 are 20yy, others 19yy. Not a date: nullopt.
std::optional<QDate> ParseDate(const QString& text);

} // namespace NumText
