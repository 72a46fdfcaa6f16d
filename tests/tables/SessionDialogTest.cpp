// The session dialog in its three modes, opened from the main window's
// commands and filled through its controls: the session name and the file it
// names, what each mode writes and keeps, refused input, the user's No, a
// failed write, Browse and the keys. With KESTANE_SCREENSHOTS set, pictures of
// the dialog are saved there.
#include "tables/fSession.h"

#include "acquisition/mRefTable.h"
#include "platform/NumText.h"
#include "tables/mSessFiles.h"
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

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

class SessionDialogTest : public ::testing::Test {
protected:
    // Each test gets a shown main window and a fresh "data" base folder, so new sessions land at
    // base/kName/kName.txt.
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->show();
        base = TestEnv::ScratchFolder() + "/data";
        QDir().mkpath(base);
        gBaseFolder = base;
    }

    // Opens the dialog with a menu command and returns it.
    fSession* open(QAction* command)
    {
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
        const auto dialogs = Children<fSession>(*main);
        EXPECT_FALSE(dialogs.empty());
        return dialogs.empty() ? nullptr : dialogs.back();
    }

    // Types a new session's identity into the dialog: 22 March 2018, number 3, men's heavyweight single.
    static void fillIdentity(fSession* d)
    {
        d->txtDate->setText("22/03/2018");
        d->txtSessNum->setText("3");
        d->optSex[0]->click();
        d->optWeight[0]->click();
        d->optBoatType[0]->click();
    }

    // OK on input the dialog must refuse: the warning comes, the dialog stays open.
    static void expectRefused(fSession* d, const QString& message)
    {
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        d->cmdOK->click();
        QApplication::processEvents();
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_TRUE(Dialogs::History().back().text.startsWith(message)) << Dialogs::History().back().text.toStdString();
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        EXPECT_TRUE(d->isVisible());
    }

    std::unique_ptr<frmMain> main;
    QString base;
};

// Date as yyyy_mm_dd, then the number, then gender, category and boat type joined with no
// separator: M + H + 1x.
const QString kName = QStringLiteral("2018_03_22_3_MH1x");

} // namespace

TEST(SessionNames, SessionAndAthleteFileNames)
{
    EXPECT_EQ(mSessFiles::SessionName(QDate(2018, 3, 22), "3", "M", "H", "1x"), kName);
    EXPECT_EQ(mSessFiles::SessionName(QDate(2026, 12, 1), "12b", "W", "L", "Erg"), "2026_12_01_12b_WLErg");
    // An empty athlete code leaves the trailing underscore.
    EXPECT_EQ(mSessFiles::AthleteFileTitle(QDate(2018, 3, 22), 7, "AB12"), "2018_03_22_7_AB12");
    EXPECT_EQ(mSessFiles::AthleteFileTitle(QDate(2018, 3, 22), 7, ""), "2018_03_22_7_");

    // Allowed: empty text, dots inside a name, spaces and non-ASCII letters. Refused: path
    // separators, any "..", a drive colon, wildcard and quote characters, angle brackets, the pipe
    // and a tab.
    for (const char* good : {"3", "", "12b", "A.B", "x y", "Ä-1"})
        EXPECT_TRUE(mSessFiles::UsableInFileName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"a/b", "a\\b", "..", "../up", "a..b", "C:", "a*", "a?", "a\"", "a<", "a>", "a|", "a\tb"})
        EXPECT_FALSE(mSessFiles::UsableInFileName(QString::fromUtf8(bad))) << bad;
}

TEST_F(SessionDialogTest, CaptionsAndControlsOfEachMode)
{
    OpenFixtureSession();
    struct Case {
        int16_t mode;
        const char* caption;
    } cases[] = {{0, "A NEW blank data file will be created"},
                 {1, "Current setup will be SAVED AS a new data file (samples discarded)"},
                 {2, "Changing the current session data (samples preserved)"},
                 {3, "Test Session Info"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fSession d;
        d.InitMode(c.mode);
        EXPECT_EQ(d.fMode, c.mode);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(d.txtDate->isEnabled(), c.mode != 2);
        EXPECT_EQ(d.txtSessNum->isEnabled(), c.mode != 2);
    }

    // A dialog never given a mode already shows the mode 3 caption.
    fSession d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Test Session Info"));
    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Date (d/m/y)", "Session Number", "Place", "Coach Name", "Air Temperature",
                                "Water Temperature", "Test Distance (m)", "Boat Make", "Boat Mass (kg)",
                                "Boat Height from water (mm)", "Boat Length (m)", "Comment", "Base Data Directory:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(d.fraSex->title(), QStringLiteral("Athlet's Gender"));
    EXPECT_EQ(d.fraWeight->title(), QStringLiteral("Category"));
    EXPECT_EQ(d.fraBoatType->title(), QStringLiteral("Boat Type"));
    EXPECT_EQ(d.fraAge->title(), QStringLiteral("Age Group"));
    auto texts = [](const auto& opts) {
        QStringList out;
        for (const QRadioButton* b : opts)
            out << b->text();
        return out.join(u',');
    };
    EXPECT_EQ(texts(d.optSex), QStringLiteral("Male,Female"));
    EXPECT_EQ(texts(d.optWeight), QStringLiteral("HeavyWeight,LightWeight,Adaptive"));
    EXPECT_EQ(texts(d.optBoatType), QStringLiteral("1x,2-,2x,4-,4x,8+,2+,4+,Erg"));
    EXPECT_EQ(texts(d.optAge), QStringLiteral("Senior A,Senior B,Junior,Masters"));
    EXPECT_EQ(d.cmdBrowse->text(), QStringLiteral("Browse"));
    EXPECT_EQ(d.cmdApply->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(d.cmdOK->text(), QStringLiteral("O&K"));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("&Cancel"));
    // The ninth boat option, Erg, belongs to the boat-type frame like the others.
    EXPECT_EQ(d.optBoatType[8]->parentWidget(), d.fraBoatType);

    // Mode 0 loads nothing: the boxes keep their first texts and no option is chosen.
    d.InitMode(0);
    EXPECT_EQ(d.txtDate->text(), QStringLiteral("Date"));
    EXPECT_EQ(d.txtSessNum->text(), QStringLiteral("Sess.Num"));
    EXPECT_EQ(d.txtPlace->text(), QStringLiteral("Place "));
    EXPECT_EQ(d.txtCoach->text(), QStringLiteral("Coach Name"));
    EXPECT_EQ(d.txtComment->text(), QStringLiteral("Comment"));
    for (const QLineEdit* box : d.txtPars)
        EXPECT_TRUE(box->text().isEmpty());
    // The folder box starts from gBaseFolder, set to base by SetUp.
    EXPECT_EQ(d.DirLtxt->text(), base);
    for (const QRadioButton* b : d.findChildren<QRadioButton*>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
}

TEST_F(SessionDialogTest, LoadingShowsTheSessionAndUnknownCodesSurviveSaving)
{
    OpenFixtureSession();
    SessInfoRec& s = gSess.Sess;
    s.SessDate = QDate(2017, 5, 4);
    s.SessNum = "7";
    s.Gender = "X"; // no option: none shown, kept on saving
    s.Category = "L";
    s.BoatType = "Erg";
    s.AgeGroup = "M";
    s.AirTemp = 18.5f;
    s.WaterTemp = 16;
    s.TestDistance = 2000;
    s.BoatMake = "Empacher";
    s.BoatMass = 27.5f;
    s.BoatHeight = 350;
    s.BoatLength = 9.9f;

    fSession d;
    // Save As shows today's date, not the stored one, but loads the number and the options. "X"
    // matches no gender option, so both stay unchecked.
    d.InitMode(1);
    EXPECT_EQ(d.txtDate->text(), NumText::FormatDate(QDate::currentDate(), "dd/mm/yyyy"));
    EXPECT_EQ(d.txtSessNum->text(), QStringLiteral("7"));
    EXPECT_FALSE(d.optSex[0]->isChecked());
    EXPECT_FALSE(d.optSex[1]->isChecked());
    EXPECT_TRUE(d.optWeight[1]->isChecked());
    EXPECT_TRUE(d.optBoatType[8]->isChecked());
    EXPECT_TRUE(d.optAge[3]->isChecked());
    // Temperatures show one decimal (16 as "16.0"), distance and height none, mass three and
    // length one.
    const char* shown[] = {"18.5", "16.0", "2000", "Empacher", "27.500", "350", "9.9"};
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(d.txtPars[k]->text(), QString::fromUtf8(shown[k])) << k;

    // Numbers are read leniently: a comma ends the number.
    d.txtPars[0]->setText("12,5");
    d.txtPars[2]->setText("abc");
    // out is a copy of the session record, so SaveSession writes only into it.
    SessInfoRec out = gSess.Sess;
    ASSERT_TRUE(d.SaveSession(out));
    // With no gender option checked, the saved record keeps "X". The name is built from today's
    // date, 7, X, L and Erg.
    EXPECT_EQ(out.Gender, QStringLiteral("X"));
    EXPECT_EQ(out.BoatType, QStringLiteral("Erg"));
    EXPECT_EQ(out.AirTemp, 12.0f);
    EXPECT_EQ(out.TestDistance, 0.0f);
    EXPECT_EQ(out.SessDate, QDate::currentDate());
    EXPECT_EQ(out.SessName, NumText::FormatDate(QDate::currentDate(), "yyyy_mm_dd") + "_7_XLErg");
    // Saving into a copy leaves the session alone.
    EXPECT_EQ(gSess.Sess.AirTemp, 18.5f);

    // The current session keeps its stored date, shown in its disabled box.
    fSession edit;
    // Mode 2 shows the stored date 4 May 2017 as dd/mm/yyyy and saves it unchanged, so the name
    // starts 2017_05_04.
    edit.InitMode(2);
    EXPECT_EQ(edit.txtDate->text(), QStringLiteral("04/05/2017"));
    SessInfoRec kept = gSess.Sess;
    ASSERT_TRUE(edit.SaveSession(kept));
    EXPECT_EQ(kept.SessDate, QDate(2017, 5, 4));
    EXPECT_EQ(kept.SessName, QStringLiteral("2017_05_04_7_XLErg"));
}

TEST_F(SessionDialogTest, NewBlankFileFromFileNew)
{
    const QString oldFile = OpenFixtureSession();
    const QByteArray oldBytes = TestEnv::ReadFile(oldFile);
    ASSERT_GT(gSess.Calibr.size(), 1u);
    // QPointer becomes null when the dialog is destroyed, which is how the tests see that OK
    // closed it.
    QPointer<fSession> d = open(main->mnuFileNew);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("A NEW blank data file will be created"));
    fillIdentity(d);
    d->txtPlace->setText("Lake Bled");
    d->txtCoach->setText("J. Smith");
    d->optAge[2]->click();
    d->txtPars[0]->setText("21.5");
    d->txtPars[3]->setText("Filippi");
    d->txtComment->setText("first outing");
    d->cmdOK->click();
    // Runs the deferred deletion so the null check below can pass.
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull()) << "OK closes the dialog";

    // Each session gets its own folder named after it under the base folder. gSessionFolder keeps
    // a trailing slash.
    const QString folder = base + "/" + kName;
    const QString file = folder + "/" + kName + ".txt";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(gCurrentFile, file);
    EXPECT_EQ(gSessionName, kName);
    EXPECT_EQ(gSessionFolder, folder + "/");
    EXPECT_EQ(main->PanelText(1), kName);
    EXPECT_EQ(TestEnv::ReadFile(oldFile), oldBytes) << "the previous session is untouched";

    const QByteArray bytes = TestEnv::ReadFile(file);
    // A new blank file has no Desc or Data section.
    EXPECT_FALSE(bytes.contains("\r\nDesc\r\n"));
    EXPECT_FALSE(bytes.contains("\r\nData\r\n"));
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Sess.SessName, kName);
    EXPECT_EQ(back.Sess.SessDate, QDate(2018, 3, 22));
    EXPECT_EQ(back.Sess.Place, QStringLiteral("Lake Bled"));
    EXPECT_EQ(back.Sess.Gender, QStringLiteral("M"));
    EXPECT_EQ(back.Sess.Category, QStringLiteral("H"));
    EXPECT_EQ(back.Sess.BoatType, QStringLiteral("1x"));
    EXPECT_EQ(back.Sess.AgeGroup, QStringLiteral("J"));
    EXPECT_EQ(back.Sess.AirTemp, 21.5f);
    EXPECT_EQ(back.Sess.BoatMake, QStringLiteral("Filippi"));
    EXPECT_EQ(back.Sess.Comment, QStringLiteral("first outing"));
    EXPECT_EQ(back.Main.SampleCount, 0);
    // Calibr and Crew hold at most their first placeholder row.
    EXPECT_LE(back.Calibr.size(), 1u);
    EXPECT_LE(back.Crew.size(), 1u);
    EXPECT_FALSE(back.View1.empty()) << "the display tables are written as they stand";

    // The record matches its new file: no channels, crew or samples.
    EXPECT_EQ(gSess.Calibr.size(), 1u);
    EXPECT_EQ(gSess.Crew.size(), 1u);
    EXPECT_EQ(gSess.Desc.size(), 1u);
    EXPECT_EQ(gSess.DataCols.size(), 1u);
    EXPECT_EQ(gSess.Main.SampleCount, 0);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(SessionDialogTest, AFirstSessionOfNoSystemModeKeepsEveryFieldItTook)
{
    // A first run: no session open, so no system mode either.
    ASSERT_TRUE(gCurrentFile.isEmpty());
    ASSERT_EQ(gSess.Main.SysMode, 0);
    QPointer<fSession> d = open(main->mnuFileNew);
    ASSERT_TRUE(d);
    fillIdentity(d);
    d->txtPlace->setText("Lake Bled");
    const char* pars[] = {"21.5", "16.5", "2000", "Filippi", "14.250", "120", "8.2"};
    for (size_t k = 0; k < 7; ++k)
        d->txtPars[k]->setText(QString::fromUtf8(pars[k]));
    d->txtComment->setText("first outing");
    d->cmdOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(d.isNull());
    const QString file = base + "/" + kName + "/" + kName + ".txt";
    ASSERT_EQ(gCurrentFile, file);

    // After a restart SetUp > Session shows what was typed.
    gSess = SessionRec{};
    ASSERT_TRUE(mTextIO::ReadSessionFile(file, gSess, QStringLiteral("Any")));
    EXPECT_EQ(gSess.Main.SysMode, 0) << "the system mode is still the user's to choose";
    // SetUp > Session fills its boxes from gSess, which now comes only from the file.
    QPointer<fSession> e = open(main->mnuSetSession);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->txtSessNum->text(), QStringLiteral("3"));
    EXPECT_EQ(e->txtPlace->text(), QStringLiteral("Lake Bled"));
    const char* shown[] = {"21.5", "16.5", "2000", "Filippi", "14.250", "120", "8.2"};
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(e->txtPars[k]->text(), QString::fromUtf8(shown[k])) << k;
    EXPECT_EQ(e->txtComment->text(), QStringLiteral("first outing"));

    // SetUp > Session rewrites it with them too.
    e->txtComment->setText("second thoughts");
    e->cmdOK->click();
    QApplication::processEvents();
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Sess.SessNum, QStringLiteral("3"));
    EXPECT_EQ(back.Sess.BoatMake, QStringLiteral("Filippi"));
    EXPECT_EQ(back.Sess.Comment, QStringLiteral("second thoughts"));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(SessionDialogTest, AnExistingSessionIsRewrittenOnlyOnYesAndKeptAsBak)
{
    const QString oldFile = OpenFixtureSession();
    const QString file = base + "/" + kName + "/" + kName + ".txt";
    QDir().mkpath(base + "/" + kName);
    // A file already sits at the path the dialog will build, so Apply must ask before rewriting.
    TestEnv::WriteFile(file, "the session recorded last week");
    const SessionRec before = gSess;

    QPointer<fSession> d = open(main->mnuFileNew);
    fillIdentity(d);
    // On No, Apply stops before anything changes and the dialog stays open.
    Dialogs::Queue(Dialogs::Say(Answer::No));
    d->cmdApply->click();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("The current session already exists! Do you want to rewrite data?"));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::YesNo);
    // No changes nothing: the file, the record, the current file, the base folder.
    EXPECT_EQ(TestEnv::ReadFile(file), QByteArray("the session recorded last week"));
    EXPECT_EQ(gCurrentFile, oldFile);
    EXPECT_EQ(gBaseFolder, base);
    EXPECT_EQ(gSess.Calibr.size(), before.Calibr.size());
    EXPECT_EQ(gSess.Crew.size(), before.Crew.size());
    EXPECT_EQ(gSess.Sess.SessName, before.Sess.SessName);
    EXPECT_FALSE(d.isNull());

    // Yes rewrites it, keeping the old one as ".bak"; OK after a No still closes.
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    // On Yes the old file is kept beside it with a .bak extension, and the new file starts with
    // its "Main" section.
    d->cmdApply->click();
    EXPECT_EQ(gCurrentFile, file);
    EXPECT_EQ(TestEnv::ReadFile(base + "/" + kName + "/" + kName + ".bak"), QByteArray("the session recorded last week"));
    EXPECT_TRUE(TestEnv::ReadFile(file).startsWith("Main"));
    // The file exists again now, so OK asks once more, and this No answers that question.
    Dialogs::Queue(Dialogs::Say(Answer::No));
    d->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull());
}

TEST_F(SessionDialogTest, InputThatCannotNameAFileIsRefusedAndTheDialogStaysOpen)
{
    const QString oldFile = OpenFixtureSession();
    QPointer<fSession> d = open(main->mnuFileNew);
    fillIdentity(d);
    struct Case {
        const char* date;
        const char* number;
        const char* folder;
        const char* message;
    } cases[] = {
        {"Date", "3", nullptr, "The session date \"Date\" is not a date: type it as day/month/year, for example 22/03/2018."},
        {"31/02/2018", "3", nullptr, "The session date \"31/02/2018\" is not a date"},
        {"22/03/2018", "../up", nullptr, "The session number \"../up\" can not be part of a file name"},
        {"22/03/2018", "a/b", nullptr, "The session number \"a/b\" can not be part of a file name"},
        {"22/03/2018", "C:3", nullptr, "The session number \"C:3\" can not be part"},
        {"22/03/2018", "3?", nullptr, "The session number \"3?\" can not be part"},
        {"22/03/2018", "3", "", "The base data folder is empty: choose one with Browse."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        d->txtDate->setText(QString::fromUtf8(c.date));
        d->txtSessNum->setText(QString::fromUtf8(c.number));
        // A null folder keeps the valid base, so only the date or number is at fault. An empty
        // string tests the folder check itself.
        d->DirLtxt->setText(c.folder ? QString::fromUtf8(c.folder) : base);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        d->cmdOK->click();
        QApplication::processEvents();
        ASSERT_FALSE(d.isNull()) << "refused input keeps the dialog open";
        EXPECT_TRUE(Dialogs::History().back().text.startsWith(QString::fromUtf8(c.message)))
            << Dialogs::History().back().text.toStdString();
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        EXPECT_EQ(gCurrentFile, oldFile);
        // Refusal leaves the open session's channels loaded.
        EXPECT_GT(gSess.Calibr.size(), 1u);
    }
    // Nothing was created under base, and "../up" made no folder beside the scratch area either.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QDir(TestEnv::ScratchFolder() + "/up").exists());
}

TEST_F(SessionDialogTest, NumbersBeyondASinglesRangeAreRefusedNamingTheirBox)
{
    const QString oldFile = OpenFixtureSession();
    const QByteArray oldBytes = TestEnv::ReadFile(oldFile);
    const SessInfoRec before = gSess.Sess;
    QPointer<fSession> d = open(main->mnuFileNew);
    fillIdentity(d);

    // Beyond a Single's range a number would be infinity in memory and 0 in the file.
    const char* captions[] = {"Air Temperature", "Water Temperature", "Test Distance (m)", nullptr,
                              "Boat Mass (kg)", "Boat Height from water (mm)", "Boat Length (m)"};
    for (size_t k = 0; k < 7; ++k) {
        if (!captions[k])
            continue;
        SCOPED_TRACE(captions[k]);
        for (QLineEdit* box : d->txtPars)
            box->setText("1");
        // Odd boxes get " -1e39" with a leading space, and the message quotes "-1e39", so the text
        // is trimmed before the check. The allowed range is ±3.402823E+38, the float limit.
        d->txtPars[k]->setText(k % 2 ? " -1e39" : "1e39");
        expectRefused(d, QString::fromLatin1(k % 2 ? "-1e39" : "1e39") + " is out of range. The column \""
                             + QString::fromLatin1(captions[k])
                             + "\" takes numbers from -3.402823E+38 to 3.402823E+38.");
        EXPECT_EQ(gCurrentFile, oldFile);
    }
    // None of the refused attempts made a session folder.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // SetUp > Session refuses them too and leaves the file as it was.
    QPointer<fSession> e = open(main->mnuSetSession);
    // Mode 2 applies the same range check before touching the file or the record.
    e->txtPars[4]->setText("3.5e38");
    expectRefused(e, "3.5e38 is out of range. The column \"Boat Mass (kg)\"");
    EXPECT_EQ(TestEnv::ReadFile(oldFile), oldBytes);
    EXPECT_EQ(gSess.Sess.BoatMass, before.BoatMass);
    EXPECT_EQ(gSess.Sess.SessName, before.SessName);

    // The largest a Single holds is taken.
    d->txtPars[6]->setText("8.2");
    d->txtPars[0]->setText("3.4e38");
    d->cmdOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(d.isNull());
    EXPECT_FLOAT_EQ(ReadBack(base + "/" + kName + "/" + kName + ".txt").Sess.AirTemp, 3.4e38f);
}

TEST_F(SessionDialogTest, ARelativeBaseFolderIsRefusedBeforeAnyFolderIsMade)
{
    const QString oldFile = OpenFixtureSession();
    QPointer<fSession> d = open(main->mnuFileNew);
    fillIdentity(d);
    // Wherever the program runs, a relative folder names nothing the next start would find.
    const QString cwd = QDir::currentPath();
    const QString run = TestEnv::ScratchFolder() + "/run/here";
    QDir().mkpath(run);
    ASSERT_TRUE(QDir::setCurrent(run));
    for (const char* folder : {"../rel", "rel", "~/data"}) {
        SCOPED_TRACE(folder);
        d->DirLtxt->setText(QString::fromLatin1(folder));
        // "~/data" is refused as well, because the tilde is not expanded.
        expectRefused(d, "The base data folder \"" + QString::fromLatin1(folder)
                             + "\" is not a full path: type it from \"/\" or choose one with Browse.");
        EXPECT_EQ(gCurrentFile, oldFile);
        EXPECT_EQ(gBaseFolder, base);
    }
    // The working folder is restored before the checks, so a failure does not leave later tests
    // running elsewhere.
    QDir::setCurrent(cwd);
    // "rel" would have appeared beside "here" or inside it, and neither folder holds anything new.
    EXPECT_EQ(QDir(TestEnv::ScratchFolder() + "/run").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"here"});
    EXPECT_EQ(QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A full path is taken as it stands.
    d->DirLtxt->setText(base + "/../data");
    d->cmdOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(d.isNull());
    EXPECT_TRUE(QFile::exists(base + "/" + kName + "/" + kName + ".txt"));
    EXPECT_TRUE(QDir::isAbsolutePath(gCurrentFile));
}

TEST_F(SessionDialogTest, SaveAsKeepsTheSetUpDropsTheSamplesAndCopiesTheReferenceTables)
{
    const QString oldFile = OpenFixtureSession();
    // Channel 2 reads through a reference table kept beside the session file.
    ChannelRec& ch = gSess.Calibr[2];
    ch.ProcMode = 4;
    ch.SensorID = "HF-77";
    ch.Side = 1;
    ch.Log0 = 100; // the table reads 10 there
    RefTableRec t;
    // N is 2 with three points in X and Y.
    t.N = 2;
    t.Name = "HF-77";
    t.X = {0, 100, 200};
    t.Y = {0, 10, 20};
    ASSERT_TRUE(mRefTable::WriteRefTable(gSessionFolder + "HF-77.ref", t));
    // Channel 3's table is missing: it is reported, and the rest goes on.
    gSess.Calibr[3].ProcMode = 4;
    gSess.Calibr[3].SensorID = "GONE";
    // Writing the file now makes oldBytes include both channels' settings, so the check that Save
    // As leaves it alone is meaningful.
    ASSERT_TRUE(mTextIO::WriteSessionFile(oldFile, gSess, "Any"));
    const QByteArray oldBytes = TestEnv::ReadFile(oldFile);
    const QByteArray refBytes = TestEnv::ReadFile(gSessionFolder + "HF-77.ref");
    // Nine samples in memory, so the reset to 0 after Save As can be seen.
    gSess.Main.SampleCount = 9;
    ASSERT_GT(gSess.Desc.size(), 1u);

    QPointer<fSession> d = open(main->mnuFileSaveAs);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Current setup will be SAVED AS a new data file (samples discarded)"));
    d->txtDate->setText("22/03/2018");
    d->txtSessNum->setText("3");
    d->optSex[0]->click();
    d->optWeight[0]->click();
    d->optBoatType[0]->click();
    // Answers the one message about the missing table.
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    d->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    // The missing table is looked for in the old session's folder.
    EXPECT_EQ(Dialogs::History()[0].text, "Can't open reference table: " + TestEnv::ScratchFolder() + "/old/GONE.ref");

    const QString folder = base + "/" + kName + "/";
    const QString file = folder + kName + ".txt";
    EXPECT_EQ(gCurrentFile, file);
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Calibr.size(), 4u) << "the channels come along";
    EXPECT_EQ(back.Calibr[2].SensorID, QStringLiteral("HF-77"));
    EXPECT_EQ(back.Crew.size(), 3u) << "so does the crew";
    EXPECT_LE(back.Desc.size(), 1u);
    EXPECT_LE(back.DataCols.size(), 1u);
    EXPECT_EQ(back.Main.SampleCount, 0);
    EXPECT_FALSE(TestEnv::ReadFile(file).contains("\r\nDesc\r\n"));
    // The table is copied byte for byte into the new session's folder. Nothing is created for the
    // missing one.
    EXPECT_EQ(TestEnv::ReadFile(folder + "HF-77.ref"), refBytes);
    EXPECT_FALSE(QFile::exists(folder + "GONE.ref"));
    EXPECT_EQ(TestEnv::ReadFile(oldFile), oldBytes);

    EXPECT_EQ(gSess.Desc.size(), 1u);
    EXPECT_EQ(gSess.DataCols.size(), 1u);
    EXPECT_EQ(gSess.Main.SampleCount, 0);
    // The table in use is shifted again, so the channel's logical zero reads 0.
    const RefTableRec& inUse = gRefTable.at(size_t(gSess.Calibr[2].Threshold));
    EXPECT_DOUBLE_EQ(inUse.Y[0], -10.0);
    EXPECT_DOUBLE_EQ(inUse.Y[1], 0.0);
    EXPECT_DOUBLE_EQ(inUse.Y[2], 10.0);
}

TEST_F(SessionDialogTest, AFailedWriteChangesNothing)
{
    const QString oldFile = OpenFixtureSession();
    const size_t samples = gSess.Desc.size();
    // A folder where the file should be: the file cannot be written.
    const QString file = base + "/" + kName + "/" + kName + ".txt";
    // A folder made at the file's own path makes opening the file for writing fail.
    QDir().mkpath(file);

    QPointer<fSession> d = open(main->mnuFileSaveAs);
    fillIdentity(d);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    d->cmdOK->click();
    QApplication::processEvents();
    // After the failure the dialog stays open. The current file, the name "Regatta", the base
    // folder, the status panel and the samples are all as before.
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(Dialogs::History().back().text, "Can't open file: " + file);
    EXPECT_EQ(gCurrentFile, oldFile);
    EXPECT_EQ(gSessionName, QStringLiteral("Regatta"));
    EXPECT_EQ(gBaseFolder, base);
    EXPECT_EQ(main->PanelText(1), QStringLiteral("Regatta"));
    EXPECT_EQ(gSess.Desc.size(), samples);
}

TEST_F(SessionDialogTest, ChangingTheCurrentSessionRewritesItWithItsSamples)
{
    const QString file = OpenFixtureSession();
    // A stored date and number make the rebuilt name predictable, since this mode's date and
    // number boxes are disabled.
    gSess.Sess.SessDate = QDate(2018, 3, 22);
    gSess.Sess.SessNum = "3";
    const size_t samples = gSess.Desc.size();
    ASSERT_GT(samples, 1u);

    QPointer<fSession> d = open(main->mnuSetSession);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Changing the current session data (samples preserved)"));
    EXPECT_FALSE(d->txtDate->isEnabled());
    EXPECT_FALSE(d->txtSessNum->isEnabled());
    d->txtPlace->setText("Sevilla");
    d->optSex[1]->click();
    d->optWeight[1]->click();
    d->optBoatType[2]->click();
    // Apply writes the file and updates gSess, unlike OK, without closing.
    d->cmdApply->click();
    EXPECT_FALSE(d.isNull()) << "Apply leaves the dialog open";

    EXPECT_EQ(gCurrentFile, file);
    EXPECT_EQ(gSessionName, QStringLiteral("Regatta"));
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Sess.Place, QStringLiteral("Sevilla"));
    EXPECT_EQ(back.Sess.SessDate, QDate(2018, 3, 22));
    // The stored name is rebuilt from W, L and 2x. The file path and gSessionName stay "Regatta".
    EXPECT_EQ(back.Sess.SessName, QStringLiteral("2018_03_22_3_WL2x"));
    // This mode keeps the samples and their columns in the rewritten file.
    EXPECT_EQ(back.Desc.size(), samples);
    EXPECT_EQ(back.DataCols.size(), gSess.DataCols.size());
    EXPECT_EQ(gSess.Sess.Place, QStringLiteral("Sevilla"));

    // Without a session there is nothing to change.
    mGlobData::SetCurrentFile(QString());
    // With no current file, Apply shows a message instead of writing.
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    d->cmdApply->click();
    EXPECT_TRUE(Dialogs::History().back().text.startsWith("No session is open"));
}

TEST_F(SessionDialogTest, BrowseTakesTheChosenFilesFolderAndCancelKeepsTheBox)
{
    fSession d;
    d.InitMode(0);
    // The picked file's folder, with a trailing slash, becomes the box text. The chooser starts at
    // base with an all-files filter.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, TestEnv::ScratchFolder() + "/elsewhere/any.txt"));
    d.cmdBrowse->click();
    const Dialogs::Shown& shown = Dialogs::History().back();
    EXPECT_EQ(shown.title, QStringLiteral("Data folder (select any file in it)"));
    EXPECT_EQ(shown.value, base);
    EXPECT_EQ(shown.filter, QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(d.DirLtxt->text(), TestEnv::ScratchFolder() + "/elsewhere/");

    // An empty pick is a cancel, and the box keeps its previous folder.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    d.cmdBrowse->click();
    EXPECT_EQ(d.DirLtxt->text(), TestEnv::ScratchFolder() + "/elsewhere/");

    // Without a base folder the chooser starts in the program's folder.
    gBaseFolder.clear();
    // With gBaseFolder empty, the chooser starts in the program's folder.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    d.cmdBrowse->click();
    EXPECT_EQ(Dialogs::History().back().value, TestEnv::ProgramFolder());
}

TEST_F(SessionDialogTest, EnterRunsOkEscapeCloses)
{
    OpenFixtureSession();
    QPointer<fSession> d = open(main->mnuFileNew);
    fillIdentity(d);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in a text box acts as OK: the session is written, the dialog closes, and kName
    // becomes the session.
    QApplication::sendEvent(d->txtCoach, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(gSessionName, kName);

    QPointer<fSession> e = open(main->mnuSetSession);
    const QByteArray bytes = TestEnv::ReadFile(gCurrentFile);
    e->txtPlace->setText("never stored");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape closes without writing the file or the record.
    QApplication::sendEvent(e->txtPlace, &escape);
    QApplication::processEvents();
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(TestEnv::ReadFile(gCurrentFile), bytes);
    EXPECT_NE(gSess.Sess.Place, QStringLiteral("never stored"));

    // Enter on a focused button presses that button: Cancel stores nothing, Browse browses.
    QPointer<fSession> f = open(main->mnuSetSession);
    f->txtPlace->setText("never stored");
    // The window is activated so setFocus takes effect and focusWidget reports the button.
    f->activateWindow();
    f->cmdBrowse->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->cmdBrowse);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    // Enter on the focused Browse opens the chooser instead of running OK. The queued empty pick
    // cancels it.
    QApplication::sendEvent(f->cmdBrowse, &enter);
    QApplication::processEvents();
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Data folder (select any file in it)"));
    f->cmdCancel->setFocus();
    QApplication::sendEvent(f->cmdCancel, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(TestEnv::ReadFile(gCurrentFile), bytes);
    EXPECT_NE(gSess.Sess.Place, QStringLiteral("never stored"));
}

// Each command opens the dialog with the keyboard in its first box that
// takes typing, so Esc closes it at once: SetUp > Session, whose date and
// number boxes are disabled, had no control with the focus until a click.
TEST_F(SessionDialogTest, EveryModeOpensWithTheKeyboardInTheDialog)
{
    OpenFixtureSession();
    // The main window is activated so the dialogs it opens can take keyboard focus.
    main->activateWindow();
    QApplication::processEvents();
    struct Case {
        const char* name;
        QAction* command;
        const char* focused;
    } cases[] = {
        {"File > New", main->mnuFileNew, "txtDate"},
        {"File > Save As", main->mnuFileSaveAs, "txtDate"},
        {"SetUp > Session", main->mnuSetSession, "txtPlace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<fSession> d = open(c.command);
        ASSERT_FALSE(d.isNull());
        // Lets the initial focus settle before it is read.
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focused));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &escape);
        QApplication::processEvents();
        EXPECT_TRUE(d.isNull());
    }
}

TEST_F(SessionDialogTest, UnknownModeAppliesNothing)
{
    OpenFixtureSession();
    fSession d;
    d.InitMode(3);
    // Mode 3 writes nothing, and no folder appears under base.
    EXPECT_EQ(d.Apply(), fSession::ApplyResult::Nothing);
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SessionDialogTest, SaveAsInErgometerModeOpensTheAthleteDialogAndButtonOneRunsSaveAs)
{
    OpenFixtureSession();
    ASSERT_TRUE(main->cmdToolBar[1]->isEnabled());
    // Toolbar button 1 opens the session dialog in Save As mode.
    main->cmdToolBar[1]->click();
    ASSERT_EQ(Children<fSession>(*main).size(), 1u);
    EXPECT_EQ(Children<fSession>(*main)[0]->fMode, 1);
    gErgoMode = 1;
    // With gErgoMode set, Save As opens the athlete input window and no second session dialog.
    // That window is the last of the two sub-windows.
    main->mnuFileSaveAs->trigger();
    EXPECT_EQ(Children<fSession>(*main).size(), 1u);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);
    EXPECT_EQ(main->mdiArea->subWindowList().back()->widget()->objectName(), QStringLiteral("fAthleteInp"));
}

TEST_F(SessionDialogTest, Pictures)
{
    OpenFixtureSession();
    gSess.Sess.Gender = "W";
    gSess.Sess.Category = "L";
    gSess.Sess.BoatType = "2x";
    gSess.Sess.AgeGroup = "A";
    QAction* commands[] = {main->mnuFileNew, main->mnuFileSaveAs, main->mnuSetSession};
    for (int16_t mode : {0, 1, 2}) {
        fSession* d = open(commands[mode]);
        ASSERT_TRUE(d);
        // One picture per mode, saved from the dialog's parent widget.
        SavePicture(d->parentWidget(), QStringLiteral("fSession_%1.png").arg(mode));
        // Every control shows whole inside the window.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            // Each visible control's rectangle in dialog coordinates must lie inside the dialog,
            // so no control is clipped.
            const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
            EXPECT_TRUE(d->rect().contains(r)) << w->objectName().toStdString();
        }
        // Each dialog is closed before the next command opens its own.
        d->close();
    }
}
