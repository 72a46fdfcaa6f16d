/*
 * Converts between numbers and text in one fixed convention, a point as decimal separator whatever
 * the locale. Val scans a numeric prefix by hand into a plain string and hands it to
 * std::from_chars; ToInt16 and ToInt32 round the result half to even and saturate. Format runs a
 * pattern through parsePattern, turns the value into a fixed count of significant digits with
 * to_chars, then lays out and rounds those digits as text in formatDecimal. ShortText, ReadBool
 * and the date functions are separate helpers for settings and file fields.
 */
#include "platform/NumText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumText {

double Val(const QString& text)
{
    const int n = text.size();
    int i = 0;
    // Only spaces and tabs are skipped; any other leading character that is not part of a number
    // gives 0.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string s;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        s += char(text[i++].unicode());
    int digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        s += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        s += '.';
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            s += char(text[i++].unicode());
            ++digits;
        }
    }
    // A sign or point with no digit ("-", ".", "+.") reads as 0.
    if (digits == 0)
        return 0.0;
    // The exponent counts only when at least one digit follows it.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // Scanned with j rather than i, so "1.5e" or "1.5e+" keep their mantissa and drop the bare
        // exponent, reading as 1.5.
        int j = i + 1;
        std::string e = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            e += char(text[j++].unicode());
        int expDigits = 0;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            e += char(text[j++].unicode());
            ++expDigits;
        }
        if (expDigits > 0)
            s += e;
    }
    const char* b = s.data();
    // from_chars takes a leading minus but not a plus, so the plus is stepped over.
    if (*b == '+')
        ++b;
    double v = 0.0;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    // A result out of range, e.g. "1e999", reports an error here and reads as 0.
    if (r.ec != std::errc())
        return 0.0;
    return v;
}

double RoundHalfEven(double v)
{
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return std::nearbyint(v);
}

template <typename T>
static T saturate(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = RoundHalfEven(v);
    // The rounded value is compared in double against both limits: ToInt16(40000.4) gives 32767
    // and ToInt16(-1e9) gives -32768.
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(r);
}

int16_t ToInt16(double v) { return saturate<int16_t>(v); }
int32_t ToInt32(double v) { return saturate<int32_t>(v); }

namespace {

struct Pattern {
    int minInt = 1;      // zeros before the point
    int decimals = 0;    // zeros after the point
    bool point = false;  // the pattern has a point (printed even with no decimals)
    bool percent = false;
};

Pattern parsePattern(const QString& p)
{
    Pattern r;
    // minInt starts at zero, so a pattern with no leading '0' prints no integer zero: 0.5 with
    // ".0" gives ".5".
    r.minInt = 0;
    int i = 0;
    const int n = p.size();
    // '#' positions before the point are passed over without counting towards minInt; after the
    // point both '0' and '#' count as decimals, so "0.##" always prints two decimals.
    while (i < n && (p[i] == u'0' || p[i] == u'#')) {
        if (p[i] == u'0')
            ++r.minInt;
        ++i;
    }
    if (i < n && p[i] == u'.') {
        r.point = true;
        ++i;
        while (i < n && (p[i] == u'0' || p[i] == u'#')) {
            ++r.decimals;
            ++i;
        }
    }
    // Only a '%' directly after the digits counts; anything else after the pattern is ignored.
    if (i < n && p[i] == u'%')
        r.percent = true;
    return r;
}

// Decimal digits of |v| with `sig` significant digits: digits "d1d2...", and the
// power of ten of d1.
struct Decimal {
    std::string digits;
    int exp10 = 0;
};

Decimal toDecimal(double a, int sig)
{
    Decimal d;
    if (a == 0.0) {
        d.digits = "0";
        d.exp10 = 0;
        return d;
    }
    // to_chars never looks at the locale.
    char buf[64];
    // Precision sig-1 in scientific form gives sig significant digits: 123.456 with sig 15 becomes
    // "1.23456000000000e+02".
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
    // buf: "d.ddddde+XX"
    std::string s(buf, res.ptr);
    const auto epos = s.find('e');
    d.exp10 = std::stoi(s.substr(epos + 1));
    // Keeps only the digits before the 'e', dropping the point; the exponent was already read into
    // exp10.
    for (size_t k = 0; k < epos; ++k)
        if (s[k] >= '0' && s[k] <= '9')
            d.digits += s[k];
    return d;
}

QString formatDecimal(bool negative, Decimal d, const Pattern& p)
{
    // Percent multiplies by 100 by moving the point two places in the decimal text rather than in
    // the double.
    if (p.percent)
        d.exp10 += 2;
    // Integer digits and fraction digits of the exact decimal text.
    std::string intPart, fracPart;
    const int nd = int(d.digits.size());
    for (int k = 0; k < nd; ++k) {
        // E.g. digits "123456000000000" with exp10 2: digits 0 to 2 form the integer part "123",
        // the rest the fraction "456000000000".
        const int pos = d.exp10 - k; // power of ten of digit k
        if (pos >= 0)
            intPart += d.digits[k];
        else {
            // leading zeros of the fraction
            while (int(fracPart.size()) < -pos - 1)
                fracPart += '0';
            fracPart += d.digits[k];
        }
    }
    // Trailing zeros of a whole number whose digits stop above the units.
    if (d.exp10 - (nd - 1) > 0)
        intPart.append(size_t(d.exp10 - (nd - 1)), '0');
    // Round halves away from zero at the last place of the pattern.
    bool carry = false;
    // Only the first dropped digit decides, so halves round away from zero on the decimal text:
    // 2.5 with "0" gives "3" and -2.5 gives "-3".
    if (int(fracPart.size()) > p.decimals) {
        carry = fracPart[size_t(p.decimals)] >= '5';
        fracPart.resize(size_t(p.decimals));
    }
    while (int(fracPart.size()) < p.decimals)
        fracPart += '0';
    if (carry) {
        // The carry runs through the fraction, then the integer digits: 9.96 with "0.0" keeps "9",
        // carries through it to "0", turns the integer "9" into "0" and the leftover carry
        // prepends 1, giving "10.0".
        int k = int(fracPart.size()) - 1;
        for (; k >= 0 && carry; --k) {
            if (fracPart[size_t(k)] == '9')
                fracPart[size_t(k)] = '0';
            else {
                ++fracPart[size_t(k)];
                carry = false;
            }
        }
        for (k = int(intPart.size()) - 1; k >= 0 && carry; --k) {
            if (intPart[size_t(k)] == '9')
                intPart[size_t(k)] = '0';
            else {
                ++intPart[size_t(k)];
                carry = false;
            }
        }
        if (carry)
            intPart.insert(intPart.begin(), '1');
    }
    // Drop leading zeros, then pad to the pattern's minimum.
    size_t lead = 0;
    // A zero value arrives as the integer digit "0"; stripping it and padding back to minInt makes
    // 0 print "0" with "0" and ".00" with ".00".
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    intPart.erase(0, lead);
    while (int(intPart.size()) < p.minInt)
        intPart.insert(intPart.begin(), '0');

    std::string out;
    if (negative)
        out += '-';
    out += intPart;
    if (p.point)
        out += '.';
    out += fracPart;
    if (p.percent)
        out += '%';
    // Every character here is an ASCII digit, sign, point or percent, so the Latin-1 conversion is
    // exact.
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString formatWithDigits(double v, const QString& pattern, int sig)
{
    const Pattern p = parsePattern(pattern);
    // Infinities and NaN format as zero.
    if (!std::isfinite(v))
        v = 0.0;
    // Negative zero fails v < 0 and prints unsigned, while a small negative value that rounds to
    // zero keeps its sign: -0.004 with "0.00" gives "-0.00".
    return formatDecimal(v < 0, toDecimal(std::fabs(v), sig), p);
}

} // namespace

// The significant-digit count limits the digits taken from the value: 15 for double, int, unsigned
// and short, 7 for float, 17 for long and long long.
QString Format(double v, const QString& pattern) { return formatWithDigits(v, pattern, 15); }
QString Format(float v, const QString& pattern) { return formatWithDigits(double(v), pattern, 7); }
QString Format(int v, const QString& pattern) { return formatWithDigits(double(v), pattern, 15); }
QString Format(long v, const QString& pattern) { return formatWithDigits(double(v), pattern, 17); }
QString Format(long long v, const QString& pattern) { return formatWithDigits(double(v), pattern, 17); }
QString Format(unsigned v, const QString& pattern) { return formatWithDigits(double(v), pattern, 15); }
QString Format(short v, const QString& pattern) { return formatWithDigits(double(v), pattern, 15); }

static QString shortText(double v, int sig)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    if (v == 0.0)
        return QStringLiteral("0");
    char buf[64];
    // General format with precision sig gives at most sig significant digits and drops trailing
    // zeros, so 0.1 gives "0.1" rather than a longer binary expansion.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, sig);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    // "%g" writes "1e+20"; keep the exponent in capitals with two digits at least.
    const int e = s.indexOf(u'e');
    if (e >= 0)
        s[e] = u'E';
    return s;
}

QString ShortText(double v) { return shortText(v, 15); }
QString ShortText(float v) { return shortText(double(v), 7); }
QString ShortText(int v) { return QString::number(v); }

bool ReadBool(const QString& text, bool def)
{
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        return v != 0.0;
    return def;
}

QDate ZeroDate() { return QDate(1899, 12, 30); }

QString FormatDate(const QDate& date, const QString& pattern)
{
    const QDate d = date.isValid() ? date : ZeroDate();
    QString out;
    const int n = pattern.size();
    int i = 0;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    while (i < n) {
        const QString rest = pattern.mid(i);
        // "yyyy" is tried before "yy", so a four-letter year is never split into two; matching
        // ignores case, so "MM" is also the month.
        if (rest.startsWith(u"yyyy", Qt::CaseInsensitive)) {
            out += QString::number(d.year()).rightJustified(4, u'0');
            i += 4;
        } else if (rest.startsWith(u"yy", Qt::CaseInsensitive)) {
            // two() pads to two digits, so a year ending in 5 prints "05".
            out += two(d.year() % 100);
            i += 2;
        } else if (rest.startsWith(u"dd", Qt::CaseInsensitive)) {
            out += two(d.day());
            i += 2;
        } else if (rest.startsWith(u"mm", Qt::CaseInsensitive)) {
            out += two(d.month());
            i += 2;
        } else {
            // Any other character is copied one at a time, including a lone 'y', 'd' or 'm'.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

std::optional<QDate> ParseDate(const QString& text)
{
    QString t = text;
    int i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    t = t.mid(i).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int k = 0;
    QChar sep;
    for (int j = 0; j < t.size(); ++j) {
        const QChar c = t[j];
        if (c.isDigit()) {
            // A part longer than four digits fails at once, which also keeps parts[k] small.
            if (lens[k] >= 4)
                return std::nullopt;
            parts[k] = parts[k] * 10 + (c.unicode() - u'0');
            ++lens[k];
        } else if (c == u'/' || c == u'.' || c == u'-') {
            // k == 2 rejects a third separator and lens[k] == 0 an empty part, so "1//2" and
            // "/1/2" fail.
            if (k == 2 || lens[k] == 0)
                return std::nullopt;
            // All separators must be the same: "1/2.99" fails.
            if (!sep.isNull() && c != sep)
                return std::nullopt;
            sep = c;
            ++k;
        } else {
            return std::nullopt;
        }
    }
    // Exactly three non-empty parts are needed: "1/2" and "1/2/" fail.
    if (k != 2 || lens[2] == 0)
        return std::nullopt;
    int year = parts[2];
    // One- or two-digit years pivot at 30, so 29 becomes 2029 and 30 becomes 1930; three- and
    // four-digit years are taken as written.
    if (lens[2] <= 2)
        year += year < 30 ? 2000 : 1900;
    // QDate rejects impossible days and months, e.g. 31/02/99, which then give nullopt.
    const QDate d(year, parts[1], parts[0]);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace NumText
