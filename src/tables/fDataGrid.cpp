#include "tables/fDataGrid.h"

#include "analysis/fData03report.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/FramePlace.h"
#include "platform/RecordSet.h"
#include "tables/mGridMerge.h"
#include "tables/mGridTables.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("DataGrid");

int toPixels(double twips, double dpi) { return int(std::lround(twips * dpi / 1440.0)); }
float toTwips(int pixels, double dpi) { return float(pixels * 1440.0 / dpi); }

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton* navButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A cell that names a row, as the question shows it.
QString shown(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || !v.isValid() ? u'"' + v.toString().trimmed() + u'"' : v.toString();
}

// "1", "1 and 2", "1, 2 and 3"; beyond six names the first five and how many more.
QString listed(const std::vector<QVariant>& names)
{
    QStringList out;
    const std::size_t shownCount = names.size() > 6 ? 5 : names.size();
    for (std::size_t k = 0; k < shownCount; ++k)
        out << shown(names[k]);
    if (shownCount < names.size())
        out << QString::number(names.size() - shownCount) + QStringLiteral(" more");
    const QString tail = out.size() > 1 ? QStringLiteral(" and ") + out.takeLast() : QString();
    return out.join(QStringLiteral(", ")) + tail;
}

// What an answer loses, named by the rows' column: " (the rows with Seat 1 and 2)".
QString rowsNamed(const QString& named, const std::vector<QVariant>& names, int rows)
{
    if (names.empty())
        return QString();
    return (rows > 1 ? QStringLiteral(" (the rows with ") : QStringLiteral(" (the row with ")) + named + u' '
           + listed(names) + u')';
}

// Where OK cannot join the editor's copy with the table as it is now, the user chooses: Yes keeps
// the copy, No the table, Cancel goes back to the editor. The question says why, and which rows
// each answer gives up. `named` is the caption of the column that names a row.
Dialogs::Answer askWhichTable(const QString& table, const QString& named, const RecordSet& columns,
                              const mGridMerge::Result& merge)
{
    using Why = mGridMerge::Result::Why;
    const QString row = QStringLiteral("the row with ") + named + u' ' + shown(merge.Name)
                        + (merge.DeletedHere ? QStringLiteral(", deleted here, ") : QStringLiteral(", changed here, "));
    QString why;
    switch (merge.Reason) {
    case Why::Unnamed: why = QStringLiteral("its rows have nothing that tells them apart"); break;
    case Why::SharedName:
        why = merge.Name.toString().trimmed().isEmpty()
                  ? QStringLiteral("several of its rows have no ") + named
                  : QStringLiteral("several of its rows have ") + named + u' ' + shown(merge.Name);
        break;
    case Why::NamesAnother:
        why = row + QStringLiteral("now has ") + columns.FieldAt(merge.AlsoColumn).Name + u' '
              + shown(merge.AlsoNamedNow) + QStringLiteral(" where it had ") + shown(merge.AlsoNamedWas);
        break;
    case Why::NotUnderItsName:
        why = row + QStringLiteral("is no longer in it and may now be ")
              + (merge.NowNamed.size() > 1 ? QStringLiteral("one of the rows with ") : QStringLiteral("the row with "))
              + named + u' ' + listed(merge.NowNamed);
        break;
    case Why::AddedTwice:
        why = QStringLiteral("a row added here and one added in the other window both have ") + named + u' '
              + shown(merge.Name);
        break;
    }
    return Dialogs::MsgBox(
        QStringLiteral("The table \"") + table
            + QStringLiteral("\" was changed in another window while this editor was open, and ") + why
            + QStringLiteral(", so the changes made here cannot be joined with it.\n\n"
                             "Yes: save the table as this editor holds it; the other window's changes to it are lost")
            + rowsNamed(named, merge.ChangedMeanwhile, merge.RowsChangedMeanwhile)
            + QStringLiteral(".\nNo: keep the table as the other window left it; the changes made here are lost")
            + rowsNamed(named, merge.ChangedHere, merge.RowsChangedHere)
            + QStringLiteral(".\nCancel: go back to the editor."),
        Dialogs::Buttons::YesNoCancel, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
}

// The session data file keeps the curves of described samples only: before descriptors go back
// that leave some without, the user says whether they may go. True to go on.
bool curvesMayGo(const RecordSet& descriptors)
{
    SessionRec described;
    mGridTables::SetGlobals(QStringLiteral("Desc"), descriptors, described, gSessionName);
    const QStringList lost = mGridTables::SamplesLosingCurves(gSess, described);
    if (lost.isEmpty())
        return true;
    const QString samples = lost.size() == 1 ? QStringLiteral("1 processed sample")
                                             : QString::number(lost.size()) + QStringLiteral(" processed samples");
    return Dialogs::MsgBox(QStringLiteral("OK would take the curves of ") + samples + QStringLiteral(" (")
                               + lost.join(QStringLiteral(", "))
                               + QStringLiteral(") out of the session data file: the file keeps the curves of the "
                                                "samples that have a descriptor only.\n\nSave the descriptors "
                                                "anyway? No goes back to the editor."),
                           Dialogs::Buttons::YesNo, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation)
           == Dialogs::Answer::Yes;
}

} // namespace

fDataGrid::fDataGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fDataGrid"));
    mGridID = gGridID;
    setWindowTitle(mGridTables::Caption(mGridID));

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    cmdOK = button(picButtons, "cmdOK", "O&K");
    cmdCancel = button(picButtons, "cmdCancel", "&Cancel");
    cmdAdd = button(picButtons, "cmdAdd", "&Add Row");
    cmdDelete = button(picButtons, "cmdDelete", "&Delete Row");
    cmdRead = button(picButtons, "cmdRead", "Read...");
    cmdAppend = button(picButtons, "cmdAppend", "Read &IDs");
    cmdCopyPrev = button(picButtons, "cmdCopyPrev", "Copy &Prev. Ctrl.F2");
    cmdDataBase = button(picButtons, "cmdDataBase", "&DataBase");
    const QPushButton* order[2][4] = {{cmdOK, cmdCancel, cmdAdd, cmdDelete},
                                      {cmdRead, cmdAppend, cmdCopyPrev, cmdDataBase}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            buttons->addWidget(const_cast<QPushButton*>(order[r][c]), r, c);
    lbTips1 = new QLabel(mGridTables::HelpText(mGridID), picButtons);
    lbTips1->setObjectName(QStringLiteral("lbTips1"));
    lbTips1->setWordWrap(true);
    lbTips1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* top = new QHBoxLayout(picButtons);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(buttons);
    // A help line taller than the two rows of buttons leaves them together at the top.
    top->setAlignment(buttons, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(lbTips1, 1);

    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));

    picStatBox = new QWidget(this);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    cmdFirst = navButton(picStatBox, "cmdFirst", "|<");
    cmdPrevious = navButton(picStatBox, "cmdPrevious", "<");
    cmdNext = navButton(picStatBox, "cmdNext", ">");
    cmdLast = navButton(picStatBox, "cmdLast", ">|");
    lblStatus = new QLabel(picStatBox);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* status = new QHBoxLayout(picStatBox);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    status->addWidget(cmdFirst);
    status->addWidget(cmdPrevious);
    status->addWidget(lblStatus, 1);
    status->addWidget(cmdNext);
    status->addWidget(cmdLast);

    // The rowers' database list and its two buttons stand at the grid's upper
    // left, hidden until the database is asked for. The grid gives way to them
    // rather than lying under them: nothing hides them again, and the cells
    // they covered (the first rows' seat, side and name) would be out of reach.
    DBList = new QListWidget(this);
    DBList->setObjectName(QStringLiteral("DBList"));
    DBList->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("M")) * 16);
    cmdFromDB = navButton(this, "cmdFromDB", "<<");
    cmdToDB = navButton(this, "cmdToDB", ">>");
    for (QWidget* w : {static_cast<QWidget*>(DBList), static_cast<QWidget*>(cmdFromDB),
                       static_cast<QWidget*>(cmdToDB)})
        w->hide();
    auto* database = new QVBoxLayout;
    database->setSpacing(0);
    database->addWidget(cmdFromDB);
    database->addWidget(cmdToDB);
    database->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(DBList);
    middle->addLayout(database);
    middle->addWidget(grdDataGrid, 1);
    connectDatabase();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);
    page->addWidget(picButtons);
    page->addLayout(middle, 1);
    page->addWidget(picStatBox);

    connect(cmdOK, &QPushButton::clicked, this, &fDataGrid::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fDataGrid::cmdCancel_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &fDataGrid::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &fDataGrid::cmdDelete_Click);
    connect(cmdCopyPrev, &QPushButton::clicked, this, &fDataGrid::cmdCopyPrev_Click);
    connect(cmdFirst, &QToolButton::clicked, this, &fDataGrid::cmdFirst_Click);
    connect(cmdPrevious, &QToolButton::clicked, this, &fDataGrid::cmdPrevious_Click);
    connect(cmdNext, &QToolButton::clicked, this, &fDataGrid::cmdNext_Click);
    connect(cmdLast, &QToolButton::clicked, this, &fDataGrid::cmdLast_Click);
    connect(grdDataGrid, &DataGrid::RowColChange, this, [this](int row) {
        if (row >= 0)
            lblStatus->setText(QStringLiteral("   #") + QString::number(row));
    });
    connect(grdDataGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (mGridID == u"Desc" && index.isValid())
            DescDblClick(index.row());
    });
    grdDataGrid->KeyPreview = [this](QKeyEvent* e, bool act) { return previewKey(e, act); };
    // The window's keys work from its buttons too (a button would move the focus on Up and Down).
    for (QPushButton* b : {cmdOK, cmdCancel, cmdAdd, cmdDelete, cmdRead, cmdAppend, cmdCopyPrev, cmdDataBase})
        b->installEventFilter(this);
    // A double-click on a sample opens its report, so there it does not start typing.
    if (mGridID == u"Desc")
        grdDataGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                     | QAbstractItemView::SelectedClicked);

    mRecSet = new RecordSet(this);
    InitFields();
    GetGlobals();
    grdDataGrid->SetRecordSet(mRecSet);
    mColCount = int16_t(grdDataGrid->ColCount());
    LoadGridLayout();
    mDBChanged = false;
    // The editor opens ready for the grid's keys.
    grdDataGrid->setFocus();
}

fDataGrid::~fDataGrid() = default;

// ---------------------------------------------------------------------------
// The editing copy

void fDataGrid::InitFields() { mGridTables::InitFields(mGridID, *mRecSet); }

void fDataGrid::GetGlobals()
{
    mGridTables::GetGlobals(mGridID, gSess, *mRecSet);
    // The base OK compares the copy with; each row keyed by its place in it.
    mBase = mRecSet->GetRows();
    for (int r = 0; r < mRecSet->RecordCount(); ++r)
        mRecSet->SetKey(r, r);
}

bool fDataGrid::SetGlobals()
{
    grdDataGrid->MoveFirst();
    // Other windows may have changed the table since it was copied (a sample processed, a
    // channel calibrated): only what was changed here goes back, over the table as it is now.
    RecordSet now, merged;
    mGridTables::InitFields(mGridID, now);
    mGridTables::GetGlobals(mGridID, gSess, now);
    const QString named = mGridTables::IdentityCaption(mGridID);
    std::vector<int> alsoNames;
    for (const QString& caption : mGridTables::AlsoNamesCaptions(mGridID))
        alsoNames.push_back(now.FieldIndex(caption));
    mGridMerge::Result merge = mGridMerge::Merge(mBase, mRecSet->GetRows(), mRecSet->Keys(), now.GetRows(),
                                                 named.isEmpty() ? -1 : now.FieldIndex(named), alsoNames);
    if (merge.Ambiguous) {
        switch (askWhichTable(windowTitle(), named, now, merge)) {
        case Dialogs::Answer::Yes: merge.Merged = mRecSet->GetRows(); break;
        case Dialogs::Answer::No: merge.Merged = now.GetRows(); break;
        default: return false;
        }
    }
    mGridTables::InitFields(mGridID, merged);
    for (const RecordSet::Row& row : merge.Merged) {
        const int r = merged.AddNew();
        for (int c = 0; c < merged.FieldCount() && std::size_t(c) < row.size(); ++c)
            merged.SetValue(r, c, row[std::size_t(c)]);
    }
    if (mGridID == u"Desc" && !curvesMayGo(merged))
        return false;
    mGridTables::SetGlobals(mGridID, merged, gSess, gSessionName);
    // The open panels compare what they took with the tables as they are now
    // (channels, display rows, crew, boat), the key channel and "H1" found
    // again in the channels.
    mGlobData::TablesChanged();
    return true;
}

void fDataGrid::LoadCopy(const SessionRec& from)
{
    grdDataGrid->DropEdit();
    // Filled aside and taken whole: the grid measures its columns once, not for every cell.
    RecordSet copy;
    mGridTables::InitFields(mGridID, copy);
    mGridTables::GetGlobals(mGridID, from, copy);
    mRecSet->Assign(copy);
}

bool fDataGrid::SaveTables()
{
    if (!SetGlobals())
        return false;
    // Without its backup (BackupFile says why) the file is left as it was.
    if (mGlobFunc::BackupFile(gCurrentFile))
        mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
    // The rowers' database is a file of its own: its merges are kept whatever became of the session's.
    if (mGridID == u"Crew")
        WriteCrewDB();
    return true;
}

// ---------------------------------------------------------------------------
// Layout

void fDataGrid::LoadGridLayout()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub) {
        const double dx = logicalDpiX(), dy = logicalDpiY();
        SettingsKeys::WindowPlace defaults;
        defaults.Width = toTwips(sub->width(), dx);
        defaults.Height = toTwips(sub->height(), dy);
        const auto p = SettingsKeys::ReadWindowPlace(kSection, mGridID + u'_', defaults);
        const int w = toPixels(p.Width, dx), h = toPixels(p.Height, dy);
        // A stored size of nothing would leave no window to find: it keeps the frame's size.
        FramePlace::Track(sub);
        FramePlace::Place(sub, QRect(QPoint(toPixels(p.Left, dx), toPixels(p.Top, dy)),
                                     w > 0 && h > 0 ? QSize(w, h) : sub->size()));
    }
    grdDataGrid->LoadColumnLayout(kSection, mGridID);
}

void fDataGrid::SaveGridLayout()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const QRect g = FramePlace::Normal(sub);
        const double dx = logicalDpiX(), dy = logicalDpiY();
        if (!g.isEmpty())
            SettingsKeys::SaveWindowPlace(kSection, mGridID + u'_',
                                          {toTwips(g.left(), dx), toTwips(g.top(), dy), toTwips(g.width(), dx),
                                           toTwips(g.height(), dy)});
    }
    grdDataGrid->SaveColumnLayout(kSection, mGridID);
}

bool fDataGrid::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
        && qobject_cast<QPushButton*>(watched)) {
        const bool press = e->type() == QEvent::KeyPress;
        if (previewKey(static_cast<QKeyEvent*>(e), press)) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// OK and Cancel

void fDataGrid::cmdOK_Click()
{
    // A cell whose text does not fit its column stops OK: the user was told why.
    if (!grdDataGrid->CommitEdit())
        return;
    if (!mGlobData::RequireSession())
        return;
    // The user may have chosen to go back to the editor.
    if (!SaveTables())
        return;
    SaveGridLayout();
    close();
}

void fDataGrid::cmdCancel_Click() { close(); }

void fDataGrid::closeEvent(QCloseEvent* e)
{
    // Whatever was being typed goes with the window.
    grdDataGrid->DropEdit();
    e->accept();
}

// ---------------------------------------------------------------------------
// Rows

void fDataGrid::tell(const QString& failure) { Dialogs::MsgBox(failure); }

void fDataGrid::cmdAdd_Click()
{
    if (!grdDataGrid->CommitEdit())
        return;
    QString failure;
    if (!grdDataGrid->AddRow(&failure))
        tell(failure);
}

void fDataGrid::cmdDelete_Click()
{
    grdDataGrid->DropEdit();
    QString failure;
    if (!grdDataGrid->DeleteRow(&failure))
        tell(failure);
}

void fDataGrid::cmdFirst_Click()
{
    if (grdDataGrid->CommitEdit())
        grdDataGrid->MoveFirst();
}

void fDataGrid::cmdPrevious_Click()
{
    if (grdDataGrid->CommitEdit())
        grdDataGrid->MovePrevious();
}

void fDataGrid::cmdNext_Click()
{
    if (grdDataGrid->CommitEdit())
        grdDataGrid->MoveNext();
}

void fDataGrid::cmdLast_Click()
{
    if (grdDataGrid->CommitEdit())
        grdDataGrid->MoveLast();
}

void fDataGrid::cmdCopyPrev_Click()
{
    // The copied cell replaces whatever was being typed into it.
    grdDataGrid->DropEdit();
    grdDataGrid->CopyPrev();
}

bool fDataGrid::previewKey(QKeyEvent* e, bool act)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    // Home and End move within a cell being typed, as in any text box.
    const bool typing = grdDataGrid->IsEditing();
    switch (e->key()) {
    case Qt::Key_Escape:
        // A cell being typed takes the first Esc, as in any grid: it drops what was typed and
        // leaves the cell. Only with no cell open is Esc the window's Cancel.
        if (typing)
            return false;
        if (act)
            cmdCancel_Click();
        return true;
    case Qt::Key_F2:
        if (!(mods & Qt::ControlModifier))
            return false;
        if (act)
            cmdCopyPrev_Click();
        return true;
    case Qt::Key_Home:
        if (typing)
            return false;
        if (act)
            cmdFirst_Click();
        return true;
    case Qt::Key_End:
        if (typing)
            return false;
        if (act)
            cmdLast_Click();
        return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (act && ctrlAlone)
            cmdFirst_Click();
        else if (act)
            cmdPrevious_Click();
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (act && ctrlAlone)
            cmdLast_Click();
        else if (act)
            cmdNext_Click();
        return true;
    default: return false;
    }
}

void fDataGrid::keyPressEvent(QKeyEvent* e)
{
    // Keys that reach the window from its buttons work as they do in the grid.
    if (previewKey(e, true))
        return;
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Samples

void fDataGrid::DescDblClick(int row)
{
    const QString id = mRecSet->Value(row, 0).toString().trimmed();
    if (fData03report::OpenSampleID(id))
        return;
    Dialogs::MsgBox(QStringLiteral("No processed sample of the session has the Sample ID \"") + id
                    + QStringLiteral("\"."));
}
