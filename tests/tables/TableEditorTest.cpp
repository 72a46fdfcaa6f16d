// The table editor, opened from the main window's commands on the fixture
// session: every table kind read into the grid and written back unchanged,
// padding, units and the order of the box columns, rows added, deleted and
// copied, navigation by buttons and keys, values refused with the column's
// name, OK and Cancel, the saved layout, and the report opened by a
// double-click on a sample. With KESTANE_SCREENSHOTS naming a folder, pictures
// of the editor on every table kind are written there.
#include "tables/fDataGrid.h"

#include "analysis/fData03report.h"
#include "core/mGlobFunc.h"
#include "core/mVidDigit.h"
#include "platform/DataGrid.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "tables/TablesFixture.h"
#include "tables/mGridTables.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

class TableEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
        file = OpenFixtureSession();
    }

    // The editor a menu command opens.
    fDataGrid* command(QAction* action)
    {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        QApplication::processEvents();
        const auto open = Children<fDataGrid>(*main);
        return open.empty() ? nullptr : open.back();
    }
    fDataGrid* open(const QString& gridID)
    {
        main->OpenGridForm(gridID, 0);
        QApplication::processEvents();
        const auto open = Children<fDataGrid>(*main);
        return open.empty() ? nullptr : open.back();
    }

    std::unique_ptr<frmMain> main;
    QString file;
};

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(w, &press);
    QApplication::processEvents();
}

// Types into a cell as the user does: its editor opened, the text put in, Enter.
void type(fDataGrid* w, int row, int col, const QString& text)
{
    DataGrid* g = w->grdDataGrid;
    g->SetCurrentCell(row, col);
    g->edit(g->model()->index(row, col));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    key(editor, Qt::Key_Return);
}

int column(fDataGrid* w, const char* caption) { return w->mRecSet->FieldIndex(QString::fromLatin1(caption)); }

QString cell(fDataGrid* w, int row, const char* caption)
{
    return w->mRecSet->DisplayText(row, column(w, caption));
}

} // namespace

TEST_F(TableEditorTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KESTANE_SCREENSHOTS to a folder to write the pictures";
    for (const char* kind : {"Calibr", "Crew", "View1", "View3", "View4", "Boat", "Desc", "Dots", "Segs"}) {
        fDataGrid* w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr) << kind;
        w->grdDataGrid->SetCurrentCell(1, 2);
        QApplication::processEvents();
        EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/table_editor_%1.png").arg(QLatin1String(kind))));
        w->cmdCancel_Click();
        QApplication::processEvents();
    }
}

namespace {

struct KindCase {
    const char* command;
    const char* gridID;
    const char* caption;
    int columns;
    const char* first;
    const char* last;
    int rows; // in the fixture
};

const KindCase kKinds[] = {
    {"mnuSetCalibr", "Calibr", "Calibration Data", 26, "Chan", "Ref.Tab.FN", 3},
    {"mnuSetCrew", "Crew", "Crew Data", 25, "Seat", "Hips to seat (mm)", 2},
    {"mnuSetView1", "View1", "Aquisition Display", 21, "Seat", "Diam,Font,X,Y", 3},
    {"mnuSetView3", "View3", "Report Display", 21, "Seat", "Diam,Font,X,Y", 1},
    {"mnuSetView4", "View4", "Animation Display", 21, "Seat", "Diam,Font,X,Y", 2},
    {"mnuSetBoat", "Boat", "Boat Set-up Data", 30, "Seat", "Comment", 2},
    {"mnuViewTyp", "Desc", "Processed samples descriptors", 17, "Sample ID", "Video FN", 2},
    {"mnuSetDots", "Dots", "Points for video digitising", 3, "Point ID", "IsAngle", 3},
    {"mnuSetSegs", "Segs", "Segments for video digitising", 10, "Segment ID", "Y2", 2},
};

// The bytes the session file holds when rec is written.
QByteArray fileBytes(const SessionRec& rec)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/expected.txt");
    EXPECT_TRUE(mTextIO::WriteSessionFile(path, rec, QStringLiteral("Any")));
    return TestEnv::ReadFile(path);
}

QString padded(const QString& s) { return s.isEmpty() ? s : s.leftJustified(30, u' '); }

} // namespace

TEST_F(TableEditorTest, EveryCommandOpensItsTableMaximisedWithItsCaptionColumnsAndRows)
{
    const QString channelHelp =
        QStringLiteral("Side: 1-Port Sweep, 2-Star Sweep, 3-Port Scull, 4-Star Scull\n"
                       "Mode: 0-Normal, 1-Angular=*2Pi*Lever. Visible: 0/1 - Hide/Show in Data View\n"
                       "Proc.Mode: 0-Linear, 1-Square one line, 2-Square two lines, 3-Absolute, 4-Ref.Table");
    const QString displayHelp =
        QStringLiteral("Mode: 0-X time, 1-X the first parameter. \n"
                       "Operation: 0-None, 1-Add, 2-Substract, 3-Multy, 4-Average, 5-Integral, 6-Differential, "
                       "7-Segm.Speed, 8-Power, 11-XY Anim., 12-XZ Anim., 13-YZ Anim.\n"
                       "Functions: Mod., MinX., MaxX., MinY., MaxY.  Aver.Mode=1 for Vertical Angle");
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.gridID);
        fDataGrid* w = command(main->findChild<QAction*>(QString::fromLatin1(k.command)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->mGridID, QString::fromLatin1(k.gridID));
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(k.caption));
        EXPECT_TRUE(w->parentWidget()->isMaximized());
        const QString help = QString::fromLatin1(k.gridID) == u"Calibr" ? channelHelp
                             : QString::fromLatin1(k.gridID).startsWith(u"View") ? displayHelp
                                                                                   : QString();
        EXPECT_EQ(w->lbTips1->text(), help);
        EXPECT_EQ(w->mColCount, k.columns);
        EXPECT_EQ(w->mRecSet->headerData(0, Qt::Horizontal).toString(), QString::fromLatin1(k.first));
        EXPECT_EQ(w->mRecSet->headerData(k.columns - 1, Qt::Horizontal).toString(), QString::fromLatin1(k.last));
        EXPECT_EQ(w->mRecSet->RecordCount(), k.rows);
        // Every button is there in every kind; the first row is current.
        for (QPushButton* b : {w->cmdOK, w->cmdCancel, w->cmdAdd, w->cmdDelete, w->cmdRead, w->cmdAppend,
                               w->cmdCopyPrev, w->cmdDataBase})
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_EQ(w->grdDataGrid->CurrentRow(), 0);
        EXPECT_EQ(w->lblStatus->text(), QStringLiteral("   #0"));
        w->cmdCancel_Click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    // Tables with rows from 1 show rows 1 on; the first channel row shown is channel 1.
    fDataGrid* w = open(QStringLiteral("Calibr"));
    EXPECT_EQ(cell(w, 0, "Chan"), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 0, "ParamID").trimmed(), QStringLiteral("A1"));
    // Kinds no command opens: the fifth display table, and the two without a table.
    for (const char* kind : {"View5", "Antro", "Targets"}) {
        w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_EQ(w->mRecSet->RecordCount(), 0) << kind;
    }
    EXPECT_EQ(Children<fDataGrid>(*main)[1]->windowTitle(), QStringLiteral("Immediate feedback Display"));
    EXPECT_EQ(Children<fDataGrid>(*main)[2]->windowTitle(), QStringLiteral("Data Grid"));
    EXPECT_EQ(Children<fDataGrid>(*main)[2]->mColCount, 17);
    EXPECT_EQ(Children<fDataGrid>(*main)[3]->windowTitle(), QStringLiteral("Target values"));
    EXPECT_EQ(Children<fDataGrid>(*main)[3]->mColCount, 0);
}

TEST_F(TableEditorTest, OkWithoutAChangeBacksUpAndRewritesEveryKindAsItWas)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.gridID);
        const QByteArray old = TestEnv::ReadFile(file);
        SessionRec expect = gSess;
        // Texts kept as held come back filled with blanks to their column's width.
        const QString kind = QString::fromLatin1(k.gridID);
        if (kind == u"Calibr") {
            for (ChannelRec& c : expect.Calibr)
                c.RefTabFN = padded(c.RefTabFN);
            expect.Main.ChanCount = 3;
        }
        if (kind.startsWith(u"View")) {
            for (ViewRec& v : kind == u"View1" ? expect.View1 : kind == u"View3" ? expect.View3 : expect.View4) {
                v.CritSTD = padded(v.CritSTD);
                v.DiamFontXY = padded(v.DiamFontXY);
            }
        }
        fDataGrid* w = open(kind);
        ASSERT_NE(w, nullptr);
        w->cmdOK->click();
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(file)), old);
        EXPECT_EQ(TestEnv::ReadFile(file), fileBytes(expect));
        // The session's rows carry the session's name as their source.
        if (kind == u"Crew") {
            EXPECT_EQ(gSess.Crew[2].Source, gSessionName);
        }
    }
}

TEST_F(TableEditorTest, TextsArePaddedLengthsShownInMillimetresAndTheBoxShowsBothXFirst)
{
    // Channels: a text kept as held keeps the blanks that fill it; a trimmed one loses them.
    fDataGrid* w = open(QStringLiteral("Calibr"));
    type(w, 0, column(w, "Ref.Tab.FN"), QStringLiteral("abc"));
    type(w, 2, column(w, "ParamID"), QStringLiteral("H2"));
    EXPECT_EQ(w->mRecSet->Value(0, column(w, "Ref.Tab.FN")).toString(), QStringLiteral("abc").leftJustified(30));
    EXPECT_EQ(w->mRecSet->Value(2, column(w, "ParamID")).toString(), QStringLiteral("H2      "));
    w->cmdOK->click();
    EXPECT_EQ(gSess.Calibr[1].RefTabFN, QStringLiteral("abc") + QString(27, u' '));
    EXPECT_EQ(gSess.Calibr[3].ParamID, QStringLiteral("H2"));
    // An empty text stays empty, not a field of blanks.
    EXPECT_EQ(gSess.Calibr[3].RefTabFN, QString());
    EXPECT_EQ(ReadBack(file).Calibr[1].RefTabFN.size(), 30);

    // Crew: the ten segment lengths in millimetres, the flexions as entered.
    gSess.Crew[1].Foot = 0.2555f;
    w = open(QStringLiteral("Crew"));
    EXPECT_EQ(cell(w, 0, "Foot (mm)"), QStringLiteral("255.5"));
    EXPECT_EQ(cell(w, 0, "Trunk Flex(mm)"), QStringLiteral("0.5"));
    EXPECT_EQ(cell(w, 1, "Birth Date"), QStringLiteral("17/11/2001"));
    type(w, 1, column(w, "Foot (mm)"), QStringLiteral("250"));
    type(w, 1, column(w, "Trunk Flex(mm)"), QStringLiteral("250"));
    type(w, 1, column(w, "Height (m)"), QStringLiteral("1.9"));
    type(w, 1, column(w, "Birth Date"), QStringLiteral("3/4/02"));
    w->cmdOK->click();
    EXPECT_EQ(gSess.Crew[1].Foot, 0.2555f);
    EXPECT_EQ(gSess.Crew[2].Foot, 0.25f);
    EXPECT_EQ(gSess.Crew[2].TrunkFlex, 250.0f);
    EXPECT_EQ(gSess.Crew[2].Height, 1.9f);
    EXPECT_EQ(gSess.Crew[2].BirthDate, QDate(2002, 4, 3));

    // Displays: X1, X2, Y1, Y2 on the grid, each bound to its own field.
    w = open(QStringLiteral("View1"));
    QStringList box;
    for (int c = 11; c <= 14; ++c)
        box << w->mRecSet->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(box, (QStringList{"X1", "X2", "Y1", "Y2"}));
    EXPECT_EQ(cell(w, 1, "X2"), QStringLiteral("0.9"));
    EXPECT_EQ(cell(w, 1, "Y1"), QStringLiteral("0.2"));
    type(w, 1, column(w, "X2"), QStringLiteral("0.7"));
    type(w, 1, column(w, "Y1"), QStringLiteral("0.3"));
    w->cmdOK->click();
    const ViewRec& v = gSess.View1[1];
    EXPECT_EQ(std::vector<float>({v.X1, v.Y1, v.X2, v.Y2}), std::vector<float>({0.1f, 0.3f, 0.7f, 0.8f}));
    EXPECT_EQ(ReadBack(file).View1[1].X2, 0.7f);

    // A display table of one row is written back as row 0 alone.
    w = open(QStringLiteral("View3"));
    w->cmdOK->click();
    EXPECT_EQ(gSess.View3.size(), 1u);
}

TEST_F(TableEditorTest, DeletingEverySampleKeepsTheSampleCounterAndTheCurves)
{
    const int16_t counter = gSess.Main.SampleCount;
    ASSERT_GT(counter, 0);
    const std::size_t curves = gSess.DataCols.size();
    fDataGrid* w = command(main->mnuViewTyp);
    w->cmdDelete->click();
    w->cmdDelete->click();
    EXPECT_EQ(w->mRecSet->RecordCount(), 0);
    w->cmdOK->click();
    EXPECT_EQ(gSess.Desc.size(), 1u);
    EXPECT_EQ(gSess.Main.SampleCount, counter);
    EXPECT_EQ(gSess.DataCols.size(), curves);
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Main.SampleCount, counter);
    EXPECT_EQ(back.Desc.size(), 1u);
}

TEST_F(TableEditorTest, TablesEmptiedInTheGridAreEmptyAfterOk)
{
    // Tables with rows from 1 keep their unused row 0; the others have no row at all.
    for (const char* kind : {"Calibr", "View4", "Dots"}) {
        fDataGrid* w = open(QString::fromLatin1(kind));
        while (w->mRecSet->RecordCount() > 0)
            w->cmdDelete->click();
        w->cmdOK->click();
    }
    EXPECT_EQ(gSess.Calibr.size(), 1u);
    EXPECT_EQ(gSess.Main.ChanCount, 0);
    EXPECT_TRUE(gSess.View4.empty());
    EXPECT_TRUE(gVidDots.empty());
    const SessionRec back = ReadBack(file);
    EXPECT_TRUE(back.View4.empty());
    EXPECT_TRUE(back.VidDots.empty());
    // View1 and the crew are untouched.
    EXPECT_EQ(back.View1.size(), 3u);
}
