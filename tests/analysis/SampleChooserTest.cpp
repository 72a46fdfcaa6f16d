// The sample chooser: what it lists, which row and seat it hands back, and
// that cancelling or accepting without a choice leaves the row unchosen.
// With KESTANE_SCREENSHOTS set, a picture of the dialog is saved there.
#include "analysis/dSamples.h"
#include "core/mGlobData.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fills the session's sample table with an empty row 0 and then one row per id, so the ids sit at
// rows 1 to n; the chooser lists rows from 1 on, which is why list row r comes back as gSelSample
// r + 1.
void SetSamples(const QStringList& ids)
{
    // Assigning one empty row clears whatever a previous test left and keeps row 0 as the unused
    // slot.
    gSess.Desc.assign(1, SampleRec{});
    for (const QString& id : ids) {
        SampleRec r;
        r.SampleID = id;
        gSess.Desc.push_back(r);
    }
}

// Builds the crew table the same way: row 0 empty, then each name with its seat counted from 1, so
// {"Ann", "Bea"} gives seats 1 and 2 at rows 1 and 2.
void SetCrew(const QStringList& names)
{
    gSess.Crew.assign(1, CrewRec{});
    int16_t seat = 0;
    for (const QString& name : names) {
        CrewRec r;
        r.Seat = ++seat;
        r.Name = name;
        gSess.Crew.push_back(r);
    }
}

// A real left click on a list row, press and release on the viewport.
void ClickRow(QListWidget* list, int row)
{
    QWidget* vp = list->viewport();
    // Qt gives visualItemRect in viewport coordinates, so the click point is the row's centre on
    // the viewport, and the events go to the viewport rather than the list.
    const QPointF at = list->visualItemRect(list->item(row)).center();
    const QPointF global = vp->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    // After the release no button is held any more, so the buttons argument is NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

// Item texts in row order, so a whole listing can be compared with one QStringList.
QStringList ListTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Ids with spaces check that each text is listed exactly as stored.
const QStringList kFive{"S01", "S02 light", "S03 race", "S04", "S05"};

} // namespace

TEST(SampleChooser, ControlsAndCaptions)
{
    SetSamples(kFive);
    SetCrew({"Ann"});
    dSamples dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Samples in current session file"));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_EQ(dlg.lblID->text(), QStringLiteral("ID"));
    EXPECT_EQ(dlg.Frame1->title(), QStringLiteral("Seat"));
    EXPECT_EQ(dlg.OKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dlg.OKButton->isDefault());
    // The widgets are looked up by object name, so these names must not change.
    for (const char* name : {"lstTests", "Frame1", "obSeat_0", "OKButton", "CancelButton", "lblID"})
        EXPECT_NE(dlg.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The seat options sit inside the frame.
    EXPECT_EQ(dlg.obSeat[0]->parentWidget(), dlg.Frame1);
}

TEST(SampleChooser, LoadingListsTheSamplesAndForgetsTheLastChoice)
{
    SetSamples(kFive);
    // Row 0 gets an id only to show that the list skips it: the expected listing is still the five
    // ids alone.
    gSess.Desc[0].SampleID = QStringLiteral("row 0 is not a sample");
    // A stale choice from before; building the dialog must reset it to -1.
    gSelSample = 4;
    dSamples dlg;
    EXPECT_EQ(gSelSample, -1);
    EXPECT_EQ(ListTexts(dlg.lstTests), kFive);
    EXPECT_TRUE(dlg.lstTests->selectedItems().isEmpty());
}

TEST(SampleChooser, NoSamplesLeavesTheListEmpty)
{
    // An empty table and a table with only row 0 both give no samples, and OK still accepts with
    // gSelSample at -1.
    for (size_t rows : {size_t(0), size_t(1)}) {
        gSess.Desc.assign(rows, SampleRec{});
        dSamples dlg;
        EXPECT_EQ(dlg.lstTests->count(), 0) << rows;
        dlg.show();
        dlg.OKButton->click();
        EXPECT_EQ(gSelSample, -1) << rows;
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST(SampleChooser, OkGivesTheChosenRowFromOne)
{
    SetSamples(kFive);
    for (int row : {0, 2, 4}) {
        dSamples dlg;
        dlg.show();
        // List row 0 is table row 1, so rows 0, 2 and 4 must come back as 1, 3 and 5.
        dlg.lstTests->setCurrentRow(row);
        dlg.OKButton->click();
        EXPECT_EQ(gSelSample, row + 1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST(SampleChooser, ClickingASampleAcceptsItAtOnce)
{
    SetSamples(kFive);
    dSamples dlg;
    dlg.show();
    // A real click on row 2 selects "S03 race" and closes the dialog at once, without OK, giving
    // 3.
    ClickRow(dlg.lstTests, 2);
    EXPECT_EQ(gSelSample, 3);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(SampleChooser, NoChoiceAfterCancelOrAnEmptyOk)
{
    SetSamples(kFive);
    SetCrew({"Ann", "Bea"});
    {
        // A sample and a seat are chosen, then the user cancels.
        gSelSeat = 7;
        dSamples dlg;
        dlg.show();
        dlg.lstTests->setCurrentRow(1);
        dlg.obSeat[1]->setChecked(true);
        dlg.CancelButton->click();
        EXPECT_EQ(gSelSample, -1);
        EXPECT_EQ(gSelSeat, 7);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        // OK with no sample selected: closed, still no sample.
        dSamples dlg;
        dlg.show();
        dlg.OKButton->click();
        EXPECT_EQ(gSelSample, -1);
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        // A current row that was deselected is no choice either.
        dSamples dlg;
        dlg.show();
        dlg.lstTests->setCurrentRow(3);
        // The current row stays at 3, but with the selection cleared OK must still report no
        // sample: the choice follows the selection.
        dlg.lstTests->clearSelection();
        dlg.OKButton->click();
        EXPECT_EQ(gSelSample, -1);
    }
}

TEST(SampleChooser, CrewOfFourGivesFourStackedSeats)
{
    SetCrew({"Ann Stroke", "Bea Two", "Cat Three", "Dee Bow"});
    dSamples dlg;
    dlg.show();
    // Four crew rows after row 0 give four seat options, object names obSeat_0 to obSeat_3, each
    // labelled with the name on the crew row one above it.
    ASSERT_EQ(dlg.mSeatCount, 4);
    ASSERT_EQ(dlg.obSeat.size(), 4u);
    const QRadioButton* op0 = dlg.obSeat[0];
    for (int k = 0; k < 4; ++k) {
        const QRadioButton* op = dlg.obSeat[size_t(k)];
        EXPECT_EQ(op->objectName(), QStringLiteral("obSeat_%1").arg(k));
        EXPECT_EQ(op->text(), gSess.Crew[size_t(k + 1)].Name);
        EXPECT_TRUE(op->isVisible()) << k;
        EXPECT_EQ(op->parentWidget(), dlg.Frame1);
        EXPECT_EQ(op->x(), op0->x()) << k;
        // Stacked means the same x for every option, with each one a full option height below the
        // one before.
        EXPECT_EQ(op->y(), op0->y() + k * op0->height()) << k;
        EXPECT_EQ(op->height(), op0->height()) << k;
        // The frame holds the whole option.
        EXPECT_TRUE(dlg.Frame1->rect().contains(op->geometry())) << k;
    }
}

TEST(SampleChooser, OkGivesTheChosenSeatFromOne)
{
    SetSamples(kFive);
    SetCrew({"Ann", "Bea", "Cat", "Dee"});
    for (int seat : {1, 3, 4}) {
        // Reset before each round, so the seat read afterwards is the one this OK wrote: option
        // seat - 1 gives gSelSeat seat.
        gSelSeat = 0;
        dSamples dlg;
        dlg.show();
        dlg.lstTests->setCurrentRow(0);
        dlg.obSeat[size_t(seat - 1)]->setChecked(true);
        dlg.OKButton->click();
        EXPECT_EQ(gSelSeat, seat);
        EXPECT_EQ(gSelSample, 1);
    }
    {
        // No seat option chosen: the seat is left as it was.
        gSelSeat = 2;
        dSamples dlg;
        dlg.show();
        dlg.lstTests->setCurrentRow(4);
        dlg.OKButton->click();
        EXPECT_EQ(gSelSeat, 2);
        EXPECT_EQ(gSelSample, 5);
    }
}

TEST(SampleChooser, WithoutCrewRowsOnlyTheStrokeOptionShows)
{
    // Row 0 only, and a table with no rows at all.
    for (size_t rows : {size_t(1), size_t(0)}) {
        // With one crew row or none, a single option labelled "Stroke" is still shown, and
        // checking it gives seat 1.
        gSess.Crew.assign(rows, CrewRec{});
        dSamples dlg;
        dlg.show();
        EXPECT_EQ(dlg.mSeatCount, 1) << rows;
        ASSERT_EQ(dlg.obSeat.size(), 1u) << rows;
        EXPECT_EQ(dlg.obSeat[0]->text(), QStringLiteral("Stroke")) << rows;
        EXPECT_TRUE(dlg.obSeat[0]->isVisible()) << rows;
        dlg.obSeat[0]->setChecked(true);
        dlg.OKButton->click();
        EXPECT_EQ(gSelSeat, 1) << rows;
    }
}

TEST(SampleChooser, ShownModallyAndAcceptedByAClick)
{
    SetSamples(kFive);
    SetCrew({"Ann", "Bea"});
    bool seen = false;
    // A zero-delay timer fires only once exec() is running its event loop, so the dialog is then
    // the active modal widget and the lambda can act as the user would.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<dSamples*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        dlg->obSeat[1]->setChecked(true);
        // Clicking a row both selects it and accepts, so the seat checked just before is reported
        // along with sample 2.
        ClickRow(dlg->lstTests, 1);
    });
    dSamples dlg;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(seen);
    EXPECT_EQ(gSelSample, 2);
    EXPECT_EQ(gSelSeat, 2);
}

TEST(SampleChooser, EscapeClosesWithoutAChoice)
{
    SetSamples(kFive);
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        static_cast<dSamples*>(dlg)->lstTests->setCurrentRow(2);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Set to row 2 first, so Escape is shown to discard a selection that is already there.
        QApplication::sendEvent(dlg, &esc);
    });
    dSamples dlg;
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(gSelSample, -1);
}

TEST(SampleChooser, Picture)
{
    // Long ids show in the picture how the list presents wide texts.
    SetSamples({"2026_05_14_1_S01", "2026_05_14_1_S02", "2026_05_14_1_S03 race pace", "2026_05_14_1_S04", "2026_05_14_1_S05"});
    SetCrew({"A. Stroke", "B. Three", "C. Two", "D. Bow"});
    dSamples dlg;
    dlg.show();
    dlg.lstTests->setCurrentRow(2);
    dlg.obSeat[0]->setChecked(true);
    // Handles pending show and layout events, so the grab shows the selected row and the checked
    // seat.
    QApplication::processEvents();
    const QPixmap shot = dlg.grab();
    EXPECT_FALSE(shot.isNull());
    // With the variable unset, only the non-empty grab is checked and nothing is written.
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("dSamples.png"))));
    }
}
