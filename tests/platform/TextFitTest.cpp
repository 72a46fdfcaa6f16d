// Whether a caption fits its room, as labels and buttons draw it.
#include "platform/TextFit.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using TextFit::Fits;
using TextFit::MeasureText;

TEST(TextFit, LinesMustBeNoWiderThanTheRoomAndTheLettersInsideIt)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    const QFontMetrics fm(f);
    const int word = fm.horizontalAdvance(QStringLiteral("Session"));
    const int line = fm.lineSpacing();
    const auto centre = Qt::AlignCenter;

    // One line: as wide as its text; a pixel less does not do.
    EXPECT_TRUE(Fits(f, QStringLiteral("Session"), QRect(0, 0, word + 1, line), centre, false));
    EXPECT_FALSE(Fits(f, QStringLiteral("Session"), QRect(0, 0, word - 2, line), centre, false));
    // The font's line is taller than its letters: a room lower than the line may still hold them.
    EXPECT_TRUE(Fits(f, QStringLiteral("ooo"), QRect(0, 0, 100, fm.xHeight() + 4), centre, false));
    EXPECT_FALSE(Fits(f, QStringLiteral("Thy"), QRect(0, 0, 100, fm.xHeight() + 4), centre, false));

    // Wrapped: two lines need the height of two; a word wider than the room never fits.
    const QRect twoWords(0, 0, word + 2, 2 * line);
    EXPECT_TRUE(Fits(f, QStringLiteral("Open Session"), twoWords, centre, true));
    EXPECT_FALSE(Fits(f, QStringLiteral("Open Session"), QRect(0, 0, word + 2, line), centre, true));
    EXPECT_FALSE(Fits(f, QStringLiteral("Sessions"), QRect(0, 0, word, 5 * line), centre, true));
    const TextFit::Measure m = MeasureText(f, QStringLiteral("Open Session"), twoWords, centre, true);
    EXPECT_NEAR(m.Widest, word, 1); // the layout's width, rounded up
    EXPECT_GT(m.Ink.height(), line);

    // A blank text fits anywhere.
    EXPECT_TRUE(Fits(f, QString(), QRect(0, 0, 1, 1), centre, true));
}
