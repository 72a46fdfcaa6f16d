// The targets editor, opened from SetUp > Targets and driven through its grid
// and buttons: the columns the header row names, Add Row and Delete Row, OK's
// rewrite with its backup (none when there was no file), Cancel and closing,
// values the grid refuses, and the saved place and column widths. With
// KESTANE_SCREENSHOTS set, a picture of the window is saved there.
#include "live/fTargets.h"

#include "app/frmMain.h"
#include "core/mGlobFunc.h"
#include "live/mTargets.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using mTargets::gTargets;

namespace {

const QString kSection = QStringLiteral("TargGrid");

// Opens a cell's editor and types into it, as the user does, without ending the edit.
void startTyping(DataGrid* g, int row, int col, const QString& text)
{
    g->SetCurrentCell(row, col);
    g->edit(g->model()->index(row, col));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(text);
}

// Types into a cell and presses Return, which ends the edit through a posted call.
void type(DataGrid* g, int row, int col, const QString& text)
{
    startTyping(g, row, col, text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(g->indexWidget(g->model()->index(row, col)), &enter);
    QApplication::processEvents();
}

QString cell(const fTargets* w, int row, int col) { return w->mRecSet->EditText(row, col); }

QString targetsPath() { return ProgramFolder::File(QStringLiteral("Targets.ini")); }
QString backupPath() { return mGlobFunc::BackupPath(targetsPath()); }

// Four value names; five rows, the fourth with two values only.
const QByteArray kTargets = "Targets\r\n"
                            "Code\tGroup\tG\tC\tBoats\tAge\tAngOff\tRate\tAngScale\tForce\r\n"
                            "t1\tMen H\tM\tH\t1x2x\tA\t-55.00\t32.00\t88.00\t700.00\r\n"
                            "t2\tMen L\tM\tL\t2x\tA\t-50.00\t34.00\t90.00\t650.00\r\n"
                            "t3\tWomen H\tW\tH\t1x\tA\t-52.00\t30.00\t85.00\t500.00\r\n"
                            "t4\tWomen L\tW\tL\t2-\tB\t-48.00\t31.00\r\n"
                            "t5\tJuniors\tM\tH\t4x\tJ\t-45.00\t36.00\t80.00\t600.00\r\n"
                            "End\r\n";

class TargetsEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->show();
    }

    // SetUp > Targets; the editor it opened.
    fTargets* open()
    {
        EXPECT_TRUE(main->mnuSetTargets->isEnabled());
        const int before = int(main->mdiArea->subWindowList().size());
        main->mnuSetTargets->trigger();
        QApplication::processEvents();
        const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        EXPECT_EQ(int(subs.size()), before + 1);
        return subs.isEmpty() ? nullptr : qobject_cast<fTargets*>(subs.last()->widget());
    }

    // The editor opened on kTargets.
    fTargets* openOnFile()
    {
        TestEnv::WriteFile(targetsPath(), kTargets);
        fTargets* w = open();
        EXPECT_TRUE(Dialogs::History().empty());
        return w;
    }

    static QStringList row(const fTargets* w, int r)
    {
        QStringList out;
        for (int c = 0; c < w->mRecSet->FieldCount(); ++c)
            out << cell(w, r, c);
        return out;
    }

    static QStringList column(const fTargets* w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->mRecSet->RecordCount(); ++r)
            out << cell(w, r, c);
        return out;
    }

    int openEditors() const { return int(main->mdiArea->subWindowList().size()); }

    std::unique_ptr<frmMain> main;
};

TEST_F(TargetsEditorTest, OpensOnTheTableOfTheFile)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Targets for immediate feedback"));
    EXPECT_EQ(w->cmdOK->text(), QStringLiteral("O&K"));
    EXPECT_EQ(w->cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("&Add Row"));
    EXPECT_EQ(w->cmdDelete->text(), QStringLiteral("&Delete Row"));

    // Six text columns and one number column per value name of the header row.
    ASSERT_EQ(w->mColCount, 10);
    EXPECT_EQ(w->mLastValue, 3);
    const char* names[] = {"Code", "Group", "G", "C", "Boats", "Age", "AngOff", "Rate", "AngScale", "Force"};
    const int widths[] = {8, 30, 1, 1, 12, 8};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(w->DataGrid1->model()->headerData(c, Qt::Horizontal).toString(), QLatin1String(names[c]));
        const RecordSet::Field& f = w->mRecSet->FieldAt(c);
        EXPECT_EQ(f.FieldType, c < 6 ? RecordSet::Type::Text : RecordSet::Type::Double) << c;
        if (c < 6) {
            EXPECT_EQ(f.Width, widths[c]) << c;
        }
    }
    ASSERT_EQ(w->mRecSet->RecordCount(), 5);
    EXPECT_EQ(row(w, 0), QStringList({"t1", "Men H", "M", "H", "1x2x", "A", "-55", "32", "88", "700"}));
    // A row with fewer values than the header leaves the other cells empty.
    EXPECT_EQ(row(w, 3), QStringList({"t4", "Women L", "W", "L", "2-", "B", "-48", "31", "", ""}));
    // Text cells are held at their column's width.
    EXPECT_EQ(w->mRecSet->Value(0, 1).toString(), QStringLiteral("Men H").leftJustified(30));
}

TEST_F(TargetsEditorTest, AddRowCopiesTheCurrentRowBelowIt)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    w->DataGrid1->SetPosition(2);
    w->cmdAdd->click();
    ASSERT_EQ(w->mRecSet->RecordCount(), 6);
    EXPECT_EQ(column(w, 0), QStringList({"t1", "t2", "t3", "t3", "t4", "t5"}));
    EXPECT_EQ(row(w, 2), row(w, 3));
    // The copy is current, for the user to edit.
    EXPECT_EQ(w->DataGrid1->CurrentRow(), 3);

    // On the last row it appends a copy of it.
    w->DataGrid1->SetPosition(5);
    w->cmdAdd->click();
    EXPECT_EQ(column(w, 0), QStringList({"t1", "t2", "t3", "t3", "t4", "t5", "t5"}));

    // An edit under way is kept before the row is copied.
    startTyping(w->DataGrid1, 0, 0, QStringLiteral("t0"));
    w->cmdAdd->click();
    EXPECT_EQ(column(w, 0).mid(0, 3), QStringList({"t0", "t0", "t2"}));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(TargetsEditorTest, DeleteRowTakesTheCurrentRowAndMovesToTheNext)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    w->DataGrid1->SetPosition(1);
    w->cmdDelete->click();
    EXPECT_EQ(column(w, 0), QStringList({"t1", "t3", "t4", "t5"}));
    EXPECT_EQ(w->DataGrid1->CurrentRow(), 1);

    // After the last row no row is current, and a further Delete Row says so.
    w->DataGrid1->SetPosition(3);
    w->cmdDelete->click();
    EXPECT_EQ(column(w, 0), QStringList({"t1", "t3", "t4"}));
    EXPECT_EQ(w->DataGrid1->CurrentRow(), -1);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    w->cmdDelete->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("No row is current: choose the row to delete first."));
    EXPECT_EQ(w->mRecSet->RecordCount(), 3);
}

TEST_F(TargetsEditorTest, OKWritesTheTableAfterABackup)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    const QPointer<fTargets> alive(w);
    mTargets::gCurTarget.GroupName = QStringLiteral("chosen at start-up");

    type(w->DataGrid1, 0, 1, QStringLiteral("  Men H open  "));
    type(w->DataGrid1, 1, 7, QStringLiteral("34.567"));
    type(w->DataGrid1, 2, 9, QString()); // emptied: the row ends before it
    w->DataGrid1->SetPosition(4);
    w->cmdAdd->click();
    type(w->DataGrid1, 5, 5, QStringLiteral("B"));
    w->cmdOK->click();
    QApplication::processEvents();

    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(openEditors(), 0);
    // The old file is the backup; the new one holds the grid, texts trimmed and values with two decimals.
    EXPECT_EQ(TestEnv::ReadFile(backupPath()), kTargets);
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()),
              QByteArray("Targets\r\n"
                         "Code\tGroup\tG\tC\tBoats\tAge\tAngOff\tRate\tAngScale\tForce\r\n"
                         "t1\tMen H open\tM\tH\t1x2x\tA\t-55.00\t32.00\t88.00\t700.00\r\n"
                         "t2\tMen L\tM\tL\t2x\tA\t-50.00\t34.57\t90.00\t650.00\r\n"
                         "t3\tWomen H\tW\tH\t1x\tA\t-52.00\t30.00\t85.00\r\n"
                         "t4\tWomen L\tW\tL\t2-\tB\t-48.00\t31.00\r\n"
                         "t5\tJuniors\tM\tH\t4x\tJ\t-45.00\t36.00\t80.00\t600.00\r\n"
                         "t5\tJuniors\tM\tH\t4x\tB\t-45.00\t36.00\t80.00\t600.00\r\n"
                         "End\r\n"));
    // The table in memory is the new one; the current target waits for the next start.
    ASSERT_EQ(gTargets.size(), 7u);
    EXPECT_EQ(gTargets[1].GroupName, QStringLiteral("Men H open"));
    EXPECT_EQ(gTargets[6].AgeGroup, QStringLiteral("B"));
    EXPECT_EQ(mTargets::gCurTarget.GroupName, QStringLiteral("chosen at start-up"));

    // OK on an unchanged table still rewrites the file and keeps the last one as the backup.
    const QByteArray written = TestEnv::ReadFile(targetsPath());
    w = open();
    ASSERT_NE(w, nullptr);
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(TestEnv::ReadFile(backupPath()), written);
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()), written);
}

TEST_F(TargetsEditorTest, AFileThatCannotBeWrittenKeepsTheEditorOpen)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    const QPointer<fTargets> alive(w);
    type(w->DataGrid1, 0, 1, QStringLiteral("A longer group name"));
    {
        // Room for the backup, not for the longer table.
        FileSizeLimit disk(uint64_t(kTargets.size()));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        w->cmdOK->click();
        QApplication::processEvents();
    }
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: Targets.ini"));
    EXPECT_FALSE(alive.isNull());
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()), kTargets);
    EXPECT_FALSE(Settings::HasSetting(kSection, QStringLiteral("_Top")));
    // The edits are still there for the next try.
    EXPECT_EQ(cell(w, 0, 1), QStringLiteral("A longer group name"));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(TestEnv::ReadFile(targetsPath()).contains("\tA longer group name\t"));
}

TEST_F(TargetsEditorTest, WithoutAFileOKWritesOneAndNoBackup)
{
    // The file cannot be read: the editor says so and opens on the table in memory.
    gTargets.assign(1, TargetRec{});
    gTargets[0].Col0 = QStringLiteral("Code");
    gTargets[0].GroupName = QStringLiteral("Group");
    gTargets[0].Values = {QStringLiteral("Rate")};
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    fTargets* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: Targets.ini"));
    EXPECT_EQ(w->mColCount, 7);
    EXPECT_EQ(w->mRecSet->RecordCount(), 0);

    // On an empty grid Add Row gives a first, empty row.
    w->cmdAdd->click();
    ASSERT_EQ(w->mRecSet->RecordCount(), 1);
    EXPECT_EQ(row(w, 0), QStringList({"", "", "", "", "", "", ""}));
    type(w->DataGrid1, 0, 0, QStringLiteral("n1"));
    type(w->DataGrid1, 0, 6, QStringLiteral("30"));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(openEditors(), 0);
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()),
              QByteArray("Targets\r\nCode\tGroup\t\t\t\t\tRate\r\nn1\t\t\t\t\t\t30.00\r\nEnd\r\n"));
}

TEST_F(TargetsEditorTest, ATableWithoutHeaderNamesItsColumnsAfterTheFields)
{
    TestEnv::WriteFile(targetsPath(), "Targets\r\nEnd\r\n");
    fTargets* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->mColCount, 6);
    QStringList names;
    for (int c = 0; c < 6; ++c)
        names << w->mRecSet->FieldAt(c).Name;
    EXPECT_EQ(names, QStringList({"Col0", "GroupName", "Gender", "Category", "BoatTypes", "AgeGroup"}));
}

TEST_F(TargetsEditorTest, CancelAndClosingWriteNothing)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        fTargets* w = openOnFile();
        ASSERT_NE(w, nullptr);
        const auto before = gTargets.size();
        type(w->DataGrid1, 0, 1, QStringLiteral("changed"));
        w->cmdAdd->click();
        // An edit under way is dropped with the rest.
        startTyping(w->DataGrid1, 1, 0, QStringLiteral("typed"));
        if (closeBox)
            w->parentWidget()->close();
        else
            w->cmdCancel->click();
        QApplication::processEvents();
        EXPECT_EQ(openEditors(), 0);
        EXPECT_EQ(TestEnv::ReadFile(targetsPath()), kTargets);
        EXPECT_FALSE(QFile::exists(backupPath()));
        EXPECT_EQ(gTargets.size(), before);
        EXPECT_EQ(gTargets[1].GroupName, QStringLiteral("Men H"));
        EXPECT_FALSE(Settings::HasSetting(kSection, QStringLiteral("_Top")));
        EXPECT_FALSE(Settings::HasSetting(kSection, QStringLiteral("_ColW_00")));
        EXPECT_TRUE(Dialogs::History().empty());
    }
}

TEST_F(TargetsEditorTest, ValuesThatDoNotFitTheirColumnAreRefused)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    struct Case {
        int col;
        const char* typed;
        const char* message; // empty: taken
        const char* shown;
    };
    const Case cases[] = {
        {7, "fast", "\"fast\" is not a number. The column \"Rate\" takes numbers.", "32"},
        {7, "3,5", "\"3,5\" is not a number. The column \"Rate\" takes numbers.", "32"},
        {7, "32x", "\"32x\" is not a number. The column \"Rate\" takes numbers.", "32"},
        {2, "MW", "\"MW\" is too long. The column \"G\" takes at most 1 character.", "M"},
        {1, "A group name of thirty-one char",
         "\"A group name of thirty-one char\" is too long. The column \"Group\" takes at most 30 characters.", "Men H"},
        {7, " 33.5 ", "", "33.5"},
        {1, "A group name of thirty chars!!", "", "A group name of thirty chars!!"},
        {8, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs::SetScripted(true);
        const bool refused = *c.message != 0;
        if (refused)
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        type(w->DataGrid1, 0, c.col, QLatin1String(c.typed));
        EXPECT_EQ(cell(w, 0, c.col), QLatin1String(c.shown));
        if (refused) {
            ASSERT_EQ(Dialogs::History().size(), 1u);
            EXPECT_EQ(Dialogs::History()[0].text, QLatin1String(c.message));
            EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
        } else {
            EXPECT_TRUE(Dialogs::History().empty());
        }
    }

    // OK with a value under way that does not fit: refused, and the window stays open with nothing written.
    Dialogs::SetScripted(true);
    const QPointer<fTargets> alive(w);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    startTyping(w->DataGrid1, 1, 6, QStringLiteral("minus fifty"));
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.contains(QStringLiteral("The column \"AngOff\"")));
    EXPECT_FALSE(alive.isNull());
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()), kTargets);
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(cell(w, 1, 6), QStringLiteral("-50"));
}

TEST_F(TargetsEditorTest, KeepsItsPlaceAndColumnWidthsAfterOK)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    // Without a saved layout the columns show their contents whole and fill the grid.
    ASSERT_EQ(w->DataGrid1->ColW.size(), 10u);
    EXPECT_TRUE(w->DataGrid1->AutoWidths);
    const int inner = w->DataGrid1->viewport()->width();
    int total = 0;
    for (int c = 0; c < 10; ++c) {
        total += w->DataGrid1->columnWidth(c);
        EXPECT_GE(w->DataGrid1->columnWidth(c), w->DataGrid1->ColumnNeed(c)) << c;
    }
    EXPECT_LE(total, inner);
    EXPECT_GE(total, inner - 10);

    // The user widens the group column; the window then grows and the columns keep their proportions.
    w->DataGrid1->horizontalHeader()->resizeSection(1, 3 * w->DataGrid1->columnWidth(1));
    const std::vector<double> dragged = w->DataGrid1->ColW;
    EXPECT_GT(dragged[1], 0.25);
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(20, 30, 900, 420);
    QApplication::processEvents();
    EXPECT_EQ(w->DataGrid1->ColW, dragged);
    EXPECT_NEAR(w->DataGrid1->columnWidth(1), dragged[1] * w->DataGrid1->viewport()->width(), 1.0);
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Settings::HasSetting(kSection, QStringLiteral("_Top")));
    EXPECT_TRUE(Settings::HasSetting(kSection, QStringLiteral("_ColW_09")));

    // The next editor opens where this one was, with the same fractions.
    w = open();
    ASSERT_NE(w, nullptr);
    frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_EQ(frame->geometry(), QRect(20, 30, 900, 420));
    ASSERT_EQ(w->DataGrid1->ColW.size(), 10u);
    for (int c = 0; c < 10; ++c)
        EXPECT_NEAR(w->DataGrid1->ColW[std::size_t(c)], dragged[std::size_t(c)], 1e-9) << c;
}

TEST_F(TargetsEditorTest, Picture)
{
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QStringList problems = WindowFit::Problems(w);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The buttons stand at the right, clear of the grid.
    EXPECT_LT(w->DataGrid1->geometry().right(), w->cmdOK->geometry().left());
    const QPixmap shot = w->parentWidget()->grab();
    EXPECT_FALSE(shot.isNull());
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("fTargets.png"))));
    }
}

} // namespace

TEST_F(TargetsEditorTest, OpenedOverAMaximisedWindowItOpensAtItsKeptPlace)
{
    // A place kept from an earlier editor.
    fTargets* w = openOnFile();
    ASSERT_NE(w, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(20, 30, 600, 300);
    QApplication::processEvents();
    w->cmdOK->click();
    QApplication::processEvents();

    // Another window fills the client area, maximised.
    QMdiSubWindow* other = main->mdiArea->addSubWindow(new QWidget);
    other->showMaximized();
    QApplication::processEvents();

    // The editor opens where it was kept, in front of it, with its title bar;
    // the other stays maximised behind.
    w = open();
    ASSERT_NE(w, nullptr);
    frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), QRect(20, 30, 600, 300));
    EXPECT_TRUE(other->isMaximized());
}
