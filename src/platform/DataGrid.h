// The data grid the table editors bind to their record set (platform/RecordSet.h):
// a table view whose cell editor hands what is typed to the record set and
// shows its refusal, the row commands both editors share (a copy of the current
// row inserted below it, delete, first, previous, next, last, copy from the row
// above), a current position that may also lie before the first or past the
// last row, and column widths kept as fractions of the width the grid gives
// its columns, saved in the settings store.
#pragma once

#include <QTableView>

#include <functional>
#include <vector>

class RecordSet;
class QKeyEvent;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Binds the grid to the record set (not owned), its first row current;
    // the column fractions start equal. A record set refilled whole while bound
    // (RecordSet::Assign) keeps the fractions and has its first row made current.
    void SetRecordSet(RecordSet* records);
    RecordSet* Records() const { return mRecords; }
    int ColCount() const;

    // ---- position ----
    // The current row; -1 before the first row, RecordCount() past the last.
    int Position() const { return mPos; }
    // The current row, or -1 when none is (before the first, past the last).
    int CurrentRow() const;
    // The grid's current column (0 when it has none).
    int CurrentCol() const;
    void SetPosition(int pos);
    void SetCurrentCell(int row, int col);

    // ---- row commands ----
    // Inserts a copy of the current row below it and makes the copy current;
    // in an empty grid, adds an empty first row. False, with why, when there
    // are rows but none is current.
    bool AddRow(QString* failure = nullptr);
    // Deletes the current row; the next one becomes current (none after the
    // last). False, with why, when no row is current.
    bool DeleteRow(QString* failure = nullptr);
    void MoveFirst();
    void MoveLast();
    // One row on; past the last row (with rows left) it beeps and stays on the last.
    void MoveNext();
    // One row back; before the first row (with rows left) it beeps and stays on the first.
    void MovePrevious();
    // The current column's cell of the row above, copied into the current row;
    // nothing on the first row or without a current row.
    void CopyPrev();
    // Beeps given so far (tests count them).
    int Beeps() const { return mBeeps; }

    // ---- the cell being typed ----
    bool IsEditing() const;
    // Hands the open cell editor's text to the record set and closes the
    // editor. False when the text was refused (the user was told why and the
    // cell keeps its value); true when taken or when no cell was being typed.
    bool CommitEdit();
    // Closes the open cell editor without taking its text.
    void DropEdit();
    // Keys the window sees before the grid and its cell editor; returning true
    // takes the key. With act false it only answers whether it would, so that
    // the key reaches the grid rather than a shortcut of another window.
    std::function<bool(QKeyEvent*, bool act)> KeyPreview;

    // ---- columns ----
    // Each column's width as a fraction of InnerWidth.
    std::vector<double> ColW;
    // While no width was stored or set by the user, the fractions follow what
    // the columns need: each column as wide as its caption (on up to three
    // lines) and its widest cell, all widened alike to fill the grid, or
    // scrolled when they need more than it has.
    bool AutoWidths = true;
    // The width the columns share: the grid's viewport.
    int InnerWidth() const;
    // The width column col needs to show its caption and cells whole. It reads
    // the column's cells (up to a thousand): Measures() counts the calls.
    int ColumnNeed(int col) const;
    int Measures() const { return mMeasures; }
    // Sets every column's width from its fraction; following the columns'
    // needs, it measures them only when the cells, the font or the style have
    // changed since the last measure, not for a new size of the grid.
    void ApplyColumnWidths();
    // Fractions from section, keys prefix & "_ColW_" & the column as "00"
    // (default 1 / the column count; widths that follow the columns' needs
    // when none is stored), then applied.
    void LoadColumnLayout(const QString& section, const QString& prefix);
    void SaveColumnLayout(const QString& section, const QString& prefix) const;

signals:
    // The current cell moved; the row is -1 when none is current.
    void RowColChange(int row);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void beep();
    void userResizedColumn();
    // The cells changed: the columns' needs are measured again, and widths that follow them applied.
    void cellsChanged();

    RecordSet* mRecords = nullptr;
    class CellDelegate* mDelegate = nullptr;
    int mPos = -1;
    int mCol = 0;
    int mBeeps = 0;
    mutable int mMeasures = 0;
    // What each column needed when last measured; empty when the cells changed since.
    std::vector<int> mNeeds;
    std::vector<QMetaObject::Connection> mFollow;
    bool mApplyingWidths = false;
    bool mSettingPos = false;
};
