#include "platform/DataGrid.h"

#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

// The cell editor: a text box offered the cell's text; what it holds on
// leaving goes through the record set, whose refusal is shown.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), mGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new NumBox(parent);
        e->setFrame(false);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* e = qobject_cast<QLineEdit*>(editor);
        auto* records = qobject_cast<RecordSet*>(model);
        // The message box below takes the focus from the editor, which would hand its text in again.
        if (!e || !records || mTelling)
            return;
        QString why;
        if (records->SetTyped(index.row(), index.column(), e->text(), &why))
            return;
        mRefused = true;
        mRefocus = true;
        mTelling = true;
        Dialogs::MsgBox(why);
        mTelling = false;
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && mGrid->KeyPreview) {
            const bool press = event->type() == QEvent::KeyPress;
            if (mGrid->KeyPreview(static_cast<QKeyEvent*>(event), press)) {
                event->accept();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    mutable bool mRefused = false;
    // The message took the keyboard from the cell (or the user had left it for
    // another control): the grid takes it back once the editor is closed.
    mutable bool mRefocus = false;

private:
    DataGrid* mGrid;
    mutable bool mTelling = false;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    mDelegate = new CellDelegate(this);
    setItemDelegate(mDelegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 8);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row headers only mark the current row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Captions wrap onto a second and third line rather than being cut.
    QHeaderView* h = horizontalHeader();
    h->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    h->setTextElideMode(Qt::ElideNone);
    h->setMinimumSectionSize(4);
    h->setFixedHeight(fontMetrics().lineSpacing() * 3 + 8);
    h->setHighlightSections(false);
    connect(h, &QHeaderView::sectionResized, this, [this] {
        if (!mApplyingWidths)
            userResizedColumn();
    });
}

int DataGrid::ColCount() const { return mRecords ? mRecords->FieldCount() : 0; }

void DataGrid::SetRecordSet(RecordSet* records)
{
    for (const QMetaObject::Connection& c : mFollow)
        disconnect(c);
    mFollow.clear();
    mApplyingWidths = true;
    mRecords = records;
    setModel(records);
    mApplyingWidths = false;
    mNeeds.clear();
    if (records) {
        // Widths that follow the columns' needs follow new or longer values too.
        mFollow.push_back(connect(records, &QAbstractItemModel::dataChanged, this, [this] { cellsChanged(); }));
        mFollow.push_back(connect(records, &QAbstractItemModel::rowsInserted, this, [this] { cellsChanged(); }));
        mFollow.push_back(connect(records, &QAbstractItemModel::rowsRemoved, this, [this] { mNeeds.clear(); }));
        // A record set refilled whole is measured once, after it was filled, and keeps its fractions.
        mFollow.push_back(connect(records, &QAbstractItemModel::modelAboutToBeReset, this,
                                  [this] { mApplyingWidths = true; }));
        mFollow.push_back(connect(records, &QAbstractItemModel::modelReset, this, [this] {
            mApplyingWidths = false;
            const int n = ColCount();
            if (ColW.size() != std::size_t(n)) {
                ColW.assign(std::size_t(n), n > 0 ? 1.0 / n : 0.0);
                AutoWidths = true;
            }
            mNeeds.clear();
            ApplyColumnWidths();
            SetPosition(mRecords->RecordCount() > 0 ? 0 : -1);
        }));
    }
    const int n = ColCount();
    ColW.assign(std::size_t(n), n > 0 ? 1.0 / n : 0.0);
    AutoWidths = true;
    ApplyColumnWidths();
    SetPosition(records && records->RecordCount() > 0 ? 0 : -1);
}

void DataGrid::cellsChanged()
{
    mNeeds.clear();
    if (AutoWidths)
        ApplyColumnWidths();
}

// ---------------------------------------------------------------------------
// Position

int DataGrid::CurrentRow() const
{
    return mRecords && mPos >= 0 && mPos < mRecords->RecordCount() ? mPos : -1;
}

int DataGrid::CurrentCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : std::max(0, mCol);
}

void DataGrid::SetCurrentCell(int row, int col)
{
    mCol = col;
    SetPosition(row);
}

void DataGrid::SetPosition(int pos)
{
    if (!mRecords)
        return;
    const int n = mRecords->RecordCount();
    mPos = std::clamp(pos, -1, n);
    mSettingPos = true;
    if (mPos >= 0 && mPos < n) {
        const int col = std::clamp(mCol, 0, std::max(0, ColCount() - 1));
        setCurrentIndex(model()->index(mPos, col));
        scrollTo(currentIndex());
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    mSettingPos = false;
    mRecords->SetMarkedRow(CurrentRow());
    emit RowColChange(CurrentRow());
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (mSettingPos || !mRecords)
        return;
    if (current.isValid()) {
        mPos = current.row();
        mCol = current.column();
    } else {
        mPos = -1;
    }
    mRecords->SetMarkedRow(CurrentRow());
    emit RowColChange(CurrentRow());
}

// ---------------------------------------------------------------------------
// Row commands

namespace {

bool fail(QString* failure, const QString& why)
{
    if (failure)
        *failure = why;
    return false;
}

} // namespace

bool DataGrid::AddRow(QString* failure)
{
    if (!mRecords)
        return fail(failure, QStringLiteral("The grid holds no table."));
    if (mRecords->RecordCount() == 0) {
        SetPosition(mRecords->AddNew());
    } else {
        const int r = CurrentRow();
        if (r < 0)
            return fail(failure, QStringLiteral("No row is current: choose the row to copy first."));
        mRecords->InsertCopy(r);
        SetPosition(r + 1);
    }
    setFocus();
    return true;
}

bool DataGrid::DeleteRow(QString* failure)
{
    const int r = CurrentRow();
    if (r < 0)
        return fail(failure, QStringLiteral("No row is current: choose the row to delete first."));
    mRecords->Delete(r);
    SetPosition(r);
    return true;
}

void DataGrid::MoveFirst() { SetPosition(mRecords && mRecords->RecordCount() > 0 ? 0 : -1); }

void DataGrid::MoveLast()
{
    if (mRecords)
        SetPosition(mRecords->RecordCount() > 0 ? mRecords->RecordCount() - 1 : -1);
}

void DataGrid::MoveNext()
{
    if (!mRecords)
        return;
    const int n = mRecords->RecordCount();
    if (mPos >= n)
        return;
    if (mPos + 1 >= n && n > 0) {
        beep();
        SetPosition(n - 1);
        return;
    }
    SetPosition(mPos + 1);
}

void DataGrid::MovePrevious()
{
    if (!mRecords || mPos < 0)
        return;
    const int n = mRecords->RecordCount();
    if (mPos - 1 < 0 && n > 0) {
        beep();
        SetPosition(0);
        return;
    }
    SetPosition(mPos - 1);
}

void DataGrid::CopyPrev()
{
    const int r = CurrentRow();
    if (r < 1)
        return;
    const int c = CurrentCol();
    mRecords->SetValue(r, c, mRecords->Value(r - 1, c));
}

void DataGrid::beep()
{
    ++mBeeps;
    QApplication::beep();
}

// ---------------------------------------------------------------------------
// The cell being typed

bool DataGrid::IsEditing() const { return state() == QAbstractItemView::EditingState; }

bool DataGrid::CommitEdit()
{
    if (!IsEditing())
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    mDelegate->mRefused = false;
    commitData(editor);
    const bool taken = !mDelegate->mRefused;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return taken;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (mDelegate->mRefocus) {
        mDelegate->mRefocus = false;
        // Once the event under way is done: a click that left the cell for a
        // button reaches the button after the message, and the button, losing
        // the focus, lets go of a press whose release went to the message.
        QMetaObject::invokeMethod(this, [this] { setFocus(); }, Qt::QueuedConnection);
    }
}

void DataGrid::DropEdit()
{
    if (!IsEditing())
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DataGrid::event(QEvent* e)
{
    // Keys the window or the grid itself uses (F2 starts typing) come here
    // rather than to a menu shortcut of the same key.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((KeyPreview && KeyPreview(k, false)) || (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier)) {
            e->accept();
            return true;
        }
    }
    return QTableView::event(e);
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    if (KeyPreview && KeyPreview(e, true))
        return;
    QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Columns

int DataGrid::InnerWidth() const { return viewport()->width(); }

namespace {

// Lines a caption takes when wrapped at word boundaries within the width.
int wrappedLines(const QStringList& words, int width, const QFontMetrics& fm)
{
    int lines = 0;
    QString line;
    for (const QString& w : words) {
        const QString longer = line.isEmpty() ? w : line + u' ' + w;
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
            ++lines;
            line = w;
        } else {
            line = longer;
        }
    }
    return lines + (line.isEmpty() ? 0 : 1);
}

} // namespace

int DataGrid::ColumnNeed(int col) const
{
    ++mMeasures;
    const QFontMetrics fm = horizontalHeader()->fontMetrics();
    const QStringList words = model()->headerData(col, Qt::Horizontal).toString().split(u' ', Qt::SkipEmptyParts);
    int caption = 0;
    for (const QString& w : words)
        caption = std::max(caption, fm.horizontalAdvance(w));
    while (wrappedLines(words, caption, fm) > 3)
        caption += 2;
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 6;
    return std::max({caption + margin, sizeHintForColumn(col) + 4, fm.horizontalAdvance(QStringLiteral("0000"))});
}

void DataGrid::ApplyColumnWidths()
{
    mApplyingWidths = true;
    const int inner = InnerWidth();
    if (AutoWidths && ColCount() > 0) {
        // Measuring reads every cell: a new size of the grid only shares out the same needs anew.
        if (mNeeds.size() != std::size_t(ColCount())) {
            mNeeds.resize(std::size_t(ColCount()));
            for (int i = 0; i < ColCount(); ++i)
                mNeeds[std::size_t(i)] = ColumnNeed(i);
        }
        double total = 0;
        for (int need : mNeeds)
            total += need;
        // Fractions of the whole need fill the grid; fractions of the grid's width scroll.
        const double room = std::min(total, double(std::max(inner, 1)));
        ColW.resize(mNeeds.size());
        for (std::size_t i = 0; i < mNeeds.size(); ++i)
            ColW[i] = mNeeds[i] / room;
    }
    for (int i = 0; i < ColCount() && std::size_t(i) < ColW.size(); ++i)
        setColumnWidth(i, int(std::floor(inner * ColW[std::size_t(i)] + 1e-6)));
    mApplyingWidths = false;
}

void DataGrid::userResizedColumn()
{
    const double inner = InnerWidth();
    if (inner <= 0)
        return;
    AutoWidths = false;
    ColW.resize(std::size_t(ColCount()));
    for (int i = 0; i < ColCount(); ++i)
        ColW[std::size_t(i)] = columnWidth(i) / inner;
}

void DataGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    // What a column needs is known for sure once the grid is shown in its own style and font.
    cellsChanged();
}

void DataGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        mNeeds.clear();
}

bool DataGrid::viewportEvent(QEvent* e)
{
    const bool done = QTableView::viewportEvent(e);
    // The room the columns share changes with the window and with the scroll bars.
    if (e->type() == QEvent::Resize)
        ApplyColumnWidths();
    return done;
}

namespace {

QString colKey(const QString& prefix, int i) { return prefix + QStringLiteral("_ColW_") + NumText::Format(i, "00"); }

} // namespace

void DataGrid::LoadColumnLayout(const QString& section, const QString& prefix)
{
    const int n = ColCount();
    AutoWidths = true;
    for (int i = 0; i < n; ++i)
        if (Settings::HasSetting(section, colKey(prefix, i)))
            AutoWidths = false;
    if (AutoWidths) {
        ApplyColumnWidths();
        return;
    }
    ColW.assign(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double w = Settings::GetDouble(section, colKey(prefix, i), 1.0 / n);
        // A width of nothing (or no number) would hide the column for good.
        ColW[std::size_t(i)] = std::isfinite(w) && w > 0 ? w : 1.0 / n;
    }
    ApplyColumnWidths();
}

void DataGrid::SaveColumnLayout(const QString& section, const QString& prefix) const
{
    for (int i = 0; i < ColCount() && std::size_t(i) < ColW.size(); ++i)
        Settings::SaveDouble(section, colKey(prefix, i), ColW[std::size_t(i)]);
}
