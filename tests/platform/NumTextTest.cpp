/*
 * Tests the number-text helpers: Val reads the leading number of a string, ToInt16 and ToInt32
 * round to whole numbers, Format fills a digit pattern, ShortText gives the shortest text, and
 * further helpers read and write booleans and dates. Most tests are tables of inputs and expected
 * results checked one by one, with the input streamed into the failure message. The locale test
 * changes both the C numeric locale and the toolkit's default locale, and restores both at its end
 * so that later tests run in the locale they started with.
 */
#include "platform/NumText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace NumText;

// Val stops at the first character that cannot continue a number. An exponent with no digits is
// dropped ("2e" gives 2), a comma ends the number, and an overflowing exponent ("1e999") gives 0
// rather than infinity. Empty text, spaces, or a sign or point alone give 0.
TEST(NumText, ValReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"12.5 s", 12.5},   {"  -3", -3},     {"\t+4.25x", 4.25}, {"1e3", 1000},   {"1E-2abc", 0.01},
        {"2e", 2},          {"2e+", 2},       {".5", 0.5},        {"5.", 5},       {"-.25", -0.25},
        {"", 0},            {"abc", 0},       {"-", 0},           {".", 0},        {"1.2.3", 1.2},
        {"1,5", 1},         {"  ", 0},        {"0012", 12},       {"3 4", 3},      {"1e999", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.want) << c.text;
}

// Halves go to the even neighbour, so 1.5 and 2.5 both give 2 and -2.5 gives -2. Values off the
// half, such as 2.4999 and 2.5001, go to the nearest whole number.
TEST(NumText, WholeNumbersRoundHalvesToEven)
{
    struct Case {
        double v;
        int want;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5, -2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToInt32(c.v), c.want) << c.v;
        EXPECT_EQ(ToInt16(c.v), c.want) << c.v;
    }
    // ToInt16 clamps to its range rather than wrapping, so 40000 gives 32767, and NaN gives 0.
    EXPECT_EQ(ToInt16(40000), 32767);
    EXPECT_EQ(ToInt16(-40000), -32768);
    EXPECT_EQ(ToInt32(NAN), 0);
    // " 7.5 kg" reads as 7.5, which rounds to the even 8.
    EXPECT_EQ(ValInt16(QStringLiteral(" 7.5 kg")), 8);
}

// Format rounds halves away from zero on the decimal text, so 2.675 and 1.005, held in binary just
// below the half, still round up. Zeros before the point set a minimum width (7 with "00" gives
// "07"), while 1234 keeps all its digits. A trailing % multiplies by 100, a trailing point stays,
// and -0.001 keeps its sign as "-0.00".
TEST(NumText, PatternsRoundTheDecimalTextHalvesAwayFromZero)
{
    struct Case {
        double v;
        const char* pattern;
        const char* want;
    } cases[] = {
        {2.675, "0.00", "2.68"},       {0.125, "0.00", "0.13"},     {-0.125, "0.00", "-0.13"},
        {1.005, "0.00", "1.01"},       {0.5, "0", "1"},             {1.5, "0", "2"},
        {2.5, "0", "3"},               {-2.5, "0", "-3"},           {7, "00", "07"},
        {7, "000", "007"},             {1234, "00", "1234"},        {3.14159, "0.0", "3.1"},
        {9.96, "00.0", "10.0"},        {0.05, "00.0", "00.1"},      {99.9995, "000.00", "100.00"},
        {0.0001234, "0.000", "0.000"}, {1.23456789, "0.0000", "1.2346"}, {1.5e-8, "0.00000000", "0.00000002"},
        {0.25, "0%", "25%"},           {0.12345, "0.0%", "12.3%"},   {123.4, "0.", "123."},
        {0, "0.000", "0.000"},         {-0.001, "0.00", "-0.00"},    {1e20, "0", "100000000000000000000"},
        {123456789012.5, "0", "123456789013"}, {0.999999, "0.00000000", "0.99999900"},
        {-250, "0.000", "-250.000"},  {12.3456789, "0.0000", "12.3457"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.pattern)).toStdString(), std::string(c.want))
            << c.v << " with " << c.pattern;
}

TEST(NumText, SinglesUseSevenSignificantDigits)
{
    // 0.1f is 0.100000001490116...: seven digits give 0.1000000, so no stray digits appear.
    EXPECT_EQ(Format(0.1f, QStringLiteral("0.00000000")), QStringLiteral("0.10000000"));
    // The double and the float give the same text.
    EXPECT_EQ(Format(0.1, QStringLiteral("0.00000000")), QStringLiteral("0.10000000"));
    EXPECT_EQ(Format(2.675f, QStringLiteral("0.00")), QStringLiteral("2.68"));
    // Integer types go through the same pattern, so the short -3 with "0.0" gives "-3.0".
    EXPECT_EQ(Format(int(42), QStringLiteral("000")), QStringLiteral("042"));
    EXPECT_EQ(Format(short(-3), QStringLiteral("0.0")), QStringLiteral("-3.0"));
}

// Even with a decimal-comma locale set in both the C runtime and the toolkit, output uses a point
// and Val still stops at a comma.
TEST(NumText, FormattingIgnoresTheLocale)
{
    // The text setlocale returns is copied, because the next setlocale call may overwrite it.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // tools/deps.sh generates de_DE.UTF-8.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // Confirms that the switch took effect before the checks below rely on it.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    // The toolkit's own default locale too.
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Format(1.5, QStringLiteral("0.000")), QStringLiteral("1.500"));
    EXPECT_EQ(Format(-1234.5f, QStringLiteral("0.0")), QStringLiteral("-1234.5"));
    EXPECT_EQ(ShortText(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(ShortText(1e20), QStringLiteral("1E+20"));
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1,5")), 1); // a comma ends the number
    QLocale::setDefault(savedQt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Whole values print with no point, 0.1+0.2 prints as "0.3" instead of its full binary digits,
// large values take an exponent, and floats print at their own precision.
TEST(NumText, ShortText)
{
    EXPECT_EQ(ShortText(25.0), QStringLiteral("25"));
    EXPECT_EQ(ShortText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(ShortText(-1.5), QStringLiteral("-1.5"));
    EXPECT_EQ(ShortText(1e20), QStringLiteral("1E+20"));
    EXPECT_EQ(ShortText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(ShortText(1234.567f), QStringLiteral("1234.567"));
    EXPECT_EQ(ShortText(0.0), QStringLiteral("0"));
}

// "True" and "false" are read in any case, as are the numbers -1 and 0. An unrecognised text
// returns the default passed in. Display text and file text differ for the same value.
TEST(NumText, Booleans)
{
    EXPECT_TRUE(ReadBool(QStringLiteral("True"), false));
    EXPECT_FALSE(ReadBool(QStringLiteral("false"), true));
    EXPECT_TRUE(ReadBool(QStringLiteral("-1"), false));
    EXPECT_FALSE(ReadBool(QStringLiteral("0"), true));
    EXPECT_TRUE(ReadBool(QStringLiteral("maybe"), true));
    EXPECT_EQ(BoolText(true), QStringLiteral("True"));
    EXPECT_EQ(BoolFileText(true), QStringLiteral("-1"));
}

TEST(NumText, Dates)
{
    EXPECT_EQ(FormatDate(QDate(2018, 3, 22), QStringLiteral("dd/mm/yy")), QStringLiteral("22/03/18"));
    EXPECT_EQ(FormatDate(QDate(1999, 12, 1), QStringLiteral("dd/mm/yy")), QStringLiteral("01/12/99"));
    EXPECT_EQ(FormatDate(QDate(2018, 3, 22), QStringLiteral("yyyy_mm_dd")), QStringLiteral("2018_03_22"));
    // An invalid date still formats as a fixed text rather than an empty one.
    EXPECT_EQ(FormatDate(QDate(), QStringLiteral("dd/mm/yy")), QStringLiteral("30/12/99"));

    struct Case {
        const char* text;
        QDate want;
    } cases[] = {
        {"22/03/18", QDate(2018, 3, 22)}, {"01/12/99", QDate(1999, 12, 1)}, {"5/1/29", QDate(2029, 1, 5)},
        {"5/1/30", QDate(1930, 1, 5)},    {" 22/03/2018", QDate(2018, 3, 22)}, {"22.03.18", QDate(2018, 3, 22)},
    };
    // A two-digit year of 29 goes to the twenty-first century and 30 to the twentieth. Leading
    // spaces, four-digit years and a point as the separator are accepted.
    for (const auto& c : cases) {
        const auto d = ParseDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.want) << c.text;
    }
    // Rejected inputs include an impossible day, month 13, too few or too many fields, and mixed
    // separators.
    for (const char* bad : {"", "abc", "31/02/18", "12/13/18", "1/2", "1/2/3/4", "1/2-3"})
        EXPECT_FALSE(ParseDate(QString::fromLatin1(bad)).has_value()) << bad;
}
