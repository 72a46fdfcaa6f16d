// The athlete dialog, opened from SetUp > Athlete Data and filled through its
// controls: what it loads, the file it names and writes in the chosen folder,
// the counter kept in the settings store, the user's No, refused input, a
// failed write, and the window's saved place. With KESTANE_SCREENSHOTS set, a
// picture of the dialog is saved there.
#include "tables/fAthleteInp.h"

#include "core/SettingsKeys.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "tables/TablesFixture.h"

#include <QAction>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

// Indices into the dialog's Text1 boxes, from kDate at 0 to kWeight at 8, in the order fill()
// types them.
enum { kDate, kCounter, kName, kID, kClub, kBirth, kStart, kHeight, kWeight };

// Each test gets a fresh, shown main window and a scratch "erg" folder holding a "team" subfolder.
// gBaseFolder is pointed at "erg", so the dialog's folder list starts there with exactly one child
// below it.
class AthleteDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Owned by the fixture, so the main window and the dialogs parented under it go away at
        // the end of each test.
        main = std::make_unique<frmMain>();
        main->show();
        erg = TestEnv::ScratchFolder() + "/erg";
        QDir().mkpath(erg + "/team");
        gBaseFolder = erg;
    }

    // Opens the dialog as a user would, through the SetUp menu action, then finds it among the
    // main window's children. The action must be enabled, or trigger() does nothing and the lookup
    // comes back empty. On an empty lookup the expectation fails and null is returned.
    fAthleteInp* open()
    {
        EXPECT_TRUE(main->mnuSetAthlete->isEnabled());
        main->mnuSetAthlete->trigger();
        const auto dialogs = Children<fAthleteInp>(*main);
        EXPECT_FALSE(dialogs.empty());
        // When several dialogs are children of the main window, the last one is returned.
        return dialogs.empty() ? nullptr : dialogs.back();
    }

    // An athlete of 22 March 2018: counter, ID, name and measures typed in.
    static void fill(fAthleteInp* d, const QString& counter, const QString& id)
    {
        // Typed as dd/mm/yy, this date makes the session date 2018-03-22, which is why the file
        // names checked below start with "2018_03_22".
        d->Text1[kDate]->setText("22/03/18");
        d->Text1[kCounter]->setText(counter);
        d->Text1[kName]->setText("Eva Erg");
        d->Text1[kID]->setText(id);
        d->Text1[kClub]->setText("RC Tide");
        d->Text1[kBirth]->setText("05/07/95");
        d->Text1[kStart]->setText("01/09/08");
        d->Text1[kHeight]->setText("185.0");
        d->Text1[kWeight]->setText("72.5");
        // Index 1 of each pair is Female and Lightweight, as the captions test shows; they come
        // back from the file as Sex "F" and WeightGroup "L".
        d->opGender[1]->click();
        d->opWeght[1]->click();
    }

    std::unique_ptr<frmMain> main;
    QString erg;
};

// Reads the session counter from the settings store. The default of -1 only shows up if the key is
// missing.
int32_t storedCounter()
{
    return Settings::GetLong("FileNames", "gSessCnt", -1);
}

} // namespace

TEST_F(AthleteDialogTest, CaptionsAndWhatItLoads)
{
    OpenFixtureSession();
    // The dialog fills its boxes from Crew[1], as the expectations below show.
    gSess.Crew[1].Name = "Anna Rower";
    gSess.Crew[1].RowerID = "R001";
    gSess.Crew[1].Sex = "F";
    gSess.Crew[1].WeightGroup = "L";
    gSess.Crew[1].Height = 185;
    // A weight of 7.25 is shown as "07.3": two integer digits and one decimal. Height 185 is
    // likewise shown as "185.0".
    gSess.Crew[1].Weight = 7.25f;
    gSess.Crew[1].BirthDate = QDate(1995, 7, 5);
    gSess.Sess.AgeGroup = "M";
    // The stored counter, 7, is what the Counter box shows.
    Settings::SaveInt("FileNames", "gSessCnt", 7);

    // Each boat type is paired with the boat-type option that should start checked. Only "1x"
    // checks option 0 and only "4x" checks option 4; "8+", "Erg" and an empty type check neither.
    struct Case {
        const char* boat;
        int option; // -1: neither
    } cases[] = {{"1x", 0}, {"4x", 4}, {"8+", -1}, {"Erg", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boat);
        gSess.Sess.BoatType = QString::fromUtf8(c.boat);
        // A fresh dialog is built for each case after gSess is set, because the options are read
        // from the session when the dialog is made.
        fAthleteInp d;
        EXPECT_EQ(d.optBoatType[0]->isChecked(), c.option == 0);
        EXPECT_EQ(d.optBoatType[4]->isChecked(), c.option == 4);
    }

    fAthleteInp d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Personal Data of the Athlete"));
    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Date", "Counter", "Name", "ID", "Club", "Birth Date", "Rowing Start",
                                "Height (sm)", "Weight (kg)"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(d.fraGender->title(), QStringLiteral("Gender"));
    EXPECT_EQ(d.fraWeght->title(), QStringLiteral("Weght Group"));
    EXPECT_EQ(d.fraBoatType->title(), QStringLiteral("Erg Type"));
    EXPECT_EQ(d.fraAge->title(), QStringLiteral("Age Group"));
    EXPECT_EQ(d.opGender[0]->text(), QStringLiteral("Male"));
    EXPECT_EQ(d.opGender[1]->text(), QStringLiteral("Female"));
    EXPECT_EQ(d.opWeght[0]->text(), QStringLiteral("Heavyweight"));
    EXPECT_EQ(d.opWeght[1]->text(), QStringLiteral("Lightweight"));
    EXPECT_EQ(d.optBoatType[0]->text(), QStringLiteral("Static (Concept2, etc.)"));
    EXPECT_EQ(d.optBoatType[4]->text(), QStringLiteral("Dinamic (like RP3)"));
    // Only slots 0 and 4 of optBoatType hold buttons; slot 1 is null.
    EXPECT_EQ(d.optBoatType[1], nullptr);
    EXPECT_EQ(d.optAge[2]->text(), QStringLiteral("Junior"));
    EXPECT_EQ(d.cmdOK->text(), QStringLiteral("O&K"));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("&Cancel"));

    // The date box starts at today's date, not the session's, in dd/mm/yy form.
    EXPECT_EQ(d.Text1[kDate]->text(), NumText::FormatDate(QDate::currentDate(), "dd/mm/yy"));
    EXPECT_EQ(d.Text1[kCounter]->text(), QStringLiteral("7"));
    EXPECT_EQ(d.Text1[kName]->text(), QStringLiteral("Anna Rower"));
    EXPECT_EQ(d.Text1[kID]->text(), QStringLiteral("R001"));
    EXPECT_EQ(d.Text1[kBirth]->text(), QStringLiteral("05/07/95"));
    EXPECT_EQ(d.Text1[kHeight]->text(), QStringLiteral("185.0"));
    EXPECT_EQ(d.Text1[kWeight]->text(), QStringLiteral("07.3"));
    EXPECT_TRUE(d.opGender[1]->isChecked());
    EXPECT_TRUE(d.opWeght[1]->isChecked());
    // Age group "M" matches none of the age options, so none is checked; the OK test shows "M"
    // kept unchanged in the file.
    for (const QRadioButton* b : d.optAge)
        EXPECT_FALSE(b->isChecked()) << "age group M has no option here";
    EXPECT_EQ(d.SelectedFolder(), erg);
}

TEST_F(AthleteDialogTest, OkWritesTheFileInTheChosenFolderAndAdvancesTheCounter)
{
    // OpenFixtureSession returns the open session's file. Its bytes are kept to prove that OK
    // writes a new file and leaves the old one untouched.
    const QString oldFile = OpenFixtureSession();
    const QByteArray oldBytes = TestEnv::ReadFile(oldFile);
    gSess.Sess.AgeGroup = "M";
    Settings::SaveInt("FileNames", "gSessCnt", 7);

    // The QPointer turns null once the dialog is deleted, which is how the test sees that it
    // closed.
    QPointer<fAthleteInp> d = open();
    ASSERT_TRUE(d);
    fill(d, "7", "AB12");
    // Option 4 is written to the file as boat type "4x".
    d->optBoatType[4]->click();
    // The folder is chosen in the list: one below the base folder.
    QTreeWidgetItem* at = d->DirLB->currentItem();
    // The current item is the base folder; choosing its only child, "team", makes the write go
    // into erg/team.
    ASSERT_TRUE(at);
    ASSERT_EQ(at->childCount(), 1);
    EXPECT_EQ(at->child(0)->text(0), QStringLiteral("team"));
    d->DirLB->setCurrentItem(at->child(0));
    d->cmdOK->click();
    // Lets the dialog finish closing before the QPointer is checked.
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull());

    // The name is date_counter_ID: "2018_03_22" + "_7_" + "AB12".
    const QString file = erg + "/team/2018_03_22_7_AB12.txt";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(gCurrentFile, file);
    EXPECT_EQ(gSessionName, QStringLiteral("2018_03_22_7_AB12"));
    // The chosen folder becomes gBaseFolder without a trailing "/", while gSessionFolder keeps
    // one. The next open() starts in "team".
    EXPECT_EQ(gSessionFolder, erg + "/team/");
    EXPECT_EQ(gBaseFolder, erg + "/team");
    EXPECT_EQ(main->PanelText(1), QStringLiteral("2018_03_22_7_AB12"));
    // The counter used, 7, moves on by one, in memory and in the settings store alike.
    EXPECT_EQ(gSessCnt, 8);
    EXPECT_EQ(storedCounter(), 8);
    EXPECT_EQ(TestEnv::ReadFile(oldFile), oldBytes);

    const SessionRec back = ReadBack(file);
    ASSERT_GE(back.Crew.size(), 2u);
    const CrewRec& r = back.Crew[1];
    EXPECT_EQ(r.Name, QStringLiteral("Eva Erg"));
    EXPECT_EQ(r.RowerID, QStringLiteral("AB12"));
    EXPECT_EQ(r.Club, QStringLiteral("RC Tide"));
    EXPECT_EQ(r.Sex, QStringLiteral("F"));
    EXPECT_EQ(r.WeightGroup, QStringLiteral("L"));
    EXPECT_EQ(r.BirthDate, QDate(1995, 7, 5));
    EXPECT_FLOAT_EQ(r.Height, 185.0f) << "stored as typed, no unit conversion";
    EXPECT_FLOAT_EQ(r.Weight, 72.5f);
    EXPECT_EQ(back.Sess.SessDate, QDate(2018, 3, 22));
    EXPECT_EQ(back.Sess.BoatType, QStringLiteral("4x"));
    EXPECT_EQ(back.Sess.AgeGroup, QStringLiteral("M")) << "no age option chosen: kept";
    EXPECT_EQ(back.Sess.SessName, QStringLiteral("2018_03_22_7_AB12"));
    // The new session holds no samples yet.
    EXPECT_EQ(back.Main.SampleCount, 0);
    EXPECT_LE(back.Desc.size(), 1u);
    EXPECT_EQ(gSess.Desc.size(), 1u) << "the record matches its file";
    EXPECT_EQ(gSess.Crew[1].Name, QStringLiteral("Eva Erg"));

    // A counter typed over the box is the one used; an empty ID ends the name in "_".
    QPointer<fAthleteInp> again = open();
    // A second pass: the box shows the advanced counter, 8. The user overtypes it with 12, the
    // file uses 12, and the store then holds 13.
    EXPECT_EQ(again->Text1[kCounter]->text(), QStringLiteral("8"));
    EXPECT_EQ(again->SelectedFolder(), erg + "/team");
    fill(again, "12", "");
    // Return pressed in the last box acts as OK.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(again->Text1[kWeight], &enter);
    QApplication::processEvents();
    EXPECT_TRUE(again.isNull()) << "Enter runs OK";
    EXPECT_TRUE(QFile::exists(erg + "/team/2018_03_22_12_.txt"));
    EXPECT_EQ(storedCounter(), 13);
    // Neither write showed a message box.
    EXPECT_TRUE(Dialogs::History().empty());

    // A counter typed beyond the largest one stops there.
    QPointer<fAthleteInp> last = open();
    // "99999999999" is beyond int32, so the counter is held at 2147483647 in the file name. The
    // stored counter stays at that value rather than moving one past it.
    fill(last, "99999999999", "AB12");
    last->cmdOK->click();
    EXPECT_TRUE(QFile::exists(erg + "/team/2018_03_22_2147483647_AB12.txt"));
    EXPECT_EQ(storedCounter(), 2147483647);
}

TEST_F(AthleteDialogTest, NoToRewritingChangesNothingAndYesKeepsTheOldFileAsBak)
{
    // A file of the name OK will use already exists, so the dialog asks before overwriting it.
    const QString oldFile = OpenFixtureSession();
    Settings::SaveInt("FileNames", "gSessCnt", 7);
    const QString file = erg + "/2018_03_22_7_AB12.txt";
    TestEnv::WriteFile(file, "yesterday's test");
    const QString nameBefore = gSess.Crew[1].Name;

    QPointer<fAthleteInp> d = open();
    fill(d, "7", "AB12");
    // The next message box answers No. After that the file, the counter, the current file and the
    // crew record must all be as before.
    Dialogs::Queue(Dialogs::Say(Answer::No));
    d->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull()) << "the dialog closes after a No";
    // History keeps the text and title of each message box shown.
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("The current session already exists! Do you want to rewrite data?"));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    EXPECT_EQ(TestEnv::ReadFile(file), QByteArray("yesterday's test"));
    EXPECT_EQ(storedCounter(), 7);
    EXPECT_EQ(gSessCnt, 7);
    EXPECT_EQ(gCurrentFile, oldFile);
    EXPECT_EQ(gSess.Crew[1].Name, nameBefore);

    QPointer<fAthleteInp> e = open();
    fill(e, "7", "AB12");
    // With Yes, the old content is kept as a .bak beside the new file, and the counter moves from
    // 7 to 8.
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    e->cmdOK->click();
    EXPECT_EQ(gCurrentFile, file);
    EXPECT_EQ(TestEnv::ReadFile(erg + "/2018_03_22_7_AB12.bak"), QByteArray("yesterday's test"));
    EXPECT_EQ(storedCounter(), 8);
}

TEST_F(AthleteDialogTest, RefusedInputAndAFailedWriteKeepTheDialogOpenAndChangeNothing)
{
    // Each case fills valid values, spoils one box, and presses OK. A message must start with the
    // given text, the dialog must stay open with outcome Refused, and no file may be written.
    const QString oldFile = OpenFixtureSession();
    Settings::SaveInt("FileNames", "gSessCnt", 7);
    QPointer<fAthleteInp> d = open();
    // The IDs are refused because they contain "..", "/" or "|" and the ID becomes part of the
    // file name. The dates are refused for not being day/month/year or for day 32. The numbers are
    // refused for lying beyond ±3.402823E+38, and the spaces around " -1e39 " are gone from the
    // message.
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {kID, "../AB", "The rower ID \"../AB\" can not be part of a file name"},
        {kID, "A/B", "The rower ID \"A/B\" can not be part"},
        {kID, "A|B", "The rower ID \"A|B\" can not be part"},
        {kDate, "today", "The date \"today\" is not a date: type it as day/month/year"},
        {kBirth, "1995", "The birth date \"1995\" is not a date"},
        {kStart, "32/01/08", "The rowing start date \"32/01/08\" is not a date"},
        // Numbers beyond what their field holds, refused as the crew editor refuses them.
        {kHeight, "1e39", "1e39 is out of range. The column \"Height (sm)\" takes numbers from -3.402823E+38 to "
                          "3.402823E+38."},
        {kWeight, " -1e39 ", "-1e39 is out of range. The column \"Weight (kg)\" takes numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fill(d, "7", "AB12");
        d->Text1[size_t(c.box)]->setText(QString::fromUtf8(c.text));
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        d->cmdOK->click();
        QApplication::processEvents();
        // ASSERT stops the loop, so later cases never use a dialog that is gone.
        ASSERT_FALSE(d.isNull());
        EXPECT_TRUE(Dialogs::History().back().text.startsWith(QString::fromUtf8(c.message)))
            << Dialogs::History().back().text.toStdString();
        EXPECT_EQ(d->LastOutcome, fAthleteInp::Outcome::Refused);
    }
    // None of the refused attempts left a file in erg.
    EXPECT_EQ(QDir(erg).entryList(QDir::Files), QStringList());

    // A folder standing where the file should go: the write fails.
    fill(d, "7", "AB12");
    const QString file = erg + "/2018_03_22_7_AB12.txt";
    // A directory made at the file's own path makes opening that path for writing fail.
    QDir().mkpath(file);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    d->cmdOK->click();
    QApplication::processEvents();
    ASSERT_FALSE(d.isNull());
    // A failed write keeps the dialog open with outcome Failed, and leaves the current file, the
    // counter and the crew record unchanged.
    EXPECT_EQ(Dialogs::History().back().text, "Can't open file: " + file);
    EXPECT_EQ(d->LastOutcome, fAthleteInp::Outcome::Failed);
    EXPECT_EQ(gCurrentFile, oldFile);
    EXPECT_EQ(gSessCnt, 7);
    EXPECT_EQ(storedCounter(), 7);
    EXPECT_NE(gSess.Crew[1].Name, QStringLiteral("Eva Erg"));
}

TEST_F(AthleteDialogTest, ASessionWithoutCrewGetsItsAthleteAsRowOne)
{
    OpenFixtureSession();
    // Only row 0 is left, so OK must append the athlete as row 1 with Seat 1.
    gSess.Crew.assign(1, CrewRec{});
    QPointer<fAthleteInp> d = open();
    EXPECT_TRUE(d->Text1[kName]->text().isEmpty());
    fill(d, "1", "Z9");
    // An empty birth date is stored as NumText::ZeroDate and comes back as an empty box.
    d->Text1[kBirth]->setText(QString());
    d->cmdOK->click();
    ASSERT_EQ(gSess.Crew.size(), 2u);
    EXPECT_EQ(gSess.Crew[1].Name, QStringLiteral("Eva Erg"));
    EXPECT_EQ(gSess.Crew[1].Seat, 1);
    EXPECT_EQ(gSess.Crew[1].BirthDate, NumText::ZeroDate());
    const SessionRec back = ReadBack(gCurrentFile);
    ASSERT_EQ(back.Crew.size(), 2u);
    EXPECT_EQ(back.Crew[1].RowerID, QStringLiteral("Z9"));
    // The birth date left empty stays empty in the file, and in the dialog the next time.
    EXPECT_EQ(back.Crew[1].BirthDate, NumText::ZeroDate());
    EXPECT_EQ(back.Crew[1].RowingStartDate, QDate(2008, 9, 1));
    // gSess is replaced by the file as read, so the next dialog loads from what was written.
    gSess = back;
    QPointer<fAthleteInp> again = open();
    EXPECT_EQ(again->Text1[kBirth]->text(), QString());
    EXPECT_EQ(again->Text1[kStart]->text(), QStringLiteral("01/09/08"));
}

TEST_F(AthleteDialogTest, OpensWhereItWasClosed)
{
    OpenFixtureSession();
    const double dx = main->screen()->logicalDotsPerInchX(), dy = main->screen()->logicalDotsPerInchY();
    // Converts twips (1440 per inch) to pixels at the screen's logical DPI. At 96 DPI, 11200 twips
    // gives 746.67, rounded to 747.
    auto px = [](double twips, double dpi) { return int(std::lround(twips * dpi / 1440.0)); };

    QPointer<fAthleteInp> d = open();
    // The dialog sits in a parent window whose geometry is what is sized, saved and restored.
    QWidget* sub = d->parentWidget();
    EXPECT_EQ(sub->geometry(), QRect(0, 0, px(11200, dx), px(7300, dy)));
    sub->setGeometry(30, 40, 700, 460);
    d->cmdCancel->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull());
    // Cancel saves the place in twips: 30 px at 96 DPI is 30 × 1440 / 96 = 450.
    EXPECT_NEAR(Settings::GetDouble("fAthleteInp", "Left", 0), 30 * 1440.0 / dx, 0.01);
    EXPECT_NEAR(Settings::GetDouble("fAthleteInp", "Width", 0), 700 * 1440.0 / dx, 0.01);

    QPointer<fAthleteInp> e = open();
    // Reopened, the window takes the saved geometry instead of the default.
    EXPECT_EQ(e->parentWidget()->geometry(), QRect(30, 40, 700, 460));
    // Escape sent to a box closes the dialog just as Cancel does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(e->Text1[kName], &escape);
    QApplication::processEvents();
    EXPECT_TRUE(e.isNull()) << "Esc cancels";
}

TEST_F(AthleteDialogTest, EnteringABoxSelectsItsText)
{
    OpenFixtureSession();
    fAthleteInp* d = open();
    QLineEdit* box = d->Text1[kClub];
    ASSERT_FALSE(box->text().isEmpty());
    // Clearing the selection first means a full selection afterwards can only come from the
    // focus-in event.
    box->deselect();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    QApplication::processEvents();
    EXPECT_EQ(box->selectedText(), box->text());
}

TEST_F(AthleteDialogTest, Picture)
{
    OpenFixtureSession();
    // A boat type of "1x" and an age group of "J" leave options checked in the picture.
    gSess.Sess.BoatType = "1x";
    gSess.Sess.AgeGroup = "J";
    fAthleteInp* d = open();
    ASSERT_TRUE(d);
    SavePicture(d->parentWidget(), QStringLiteral("fAthleteInp.png"));
    SavePicture(main.get(), QStringLiteral("fAthleteInp_main.png"));
    // Checks that each visible control placed directly on the dialog lies wholly inside the
    // dialog's rectangle.
    for (QWidget* w : d->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->parentWidget() != d)
            continue;
        const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
        EXPECT_TRUE(d->rect().contains(r)) << w->objectName().toStdString();
    }
}
