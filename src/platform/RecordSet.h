// The in-memory record set a table editor works on: typed columns (fixed-width
// text, whole numbers, reals, dates) and rows of cells, each of which may be
// empty (null), built in code and shown by a DataGrid (platform/DataGrid.h).
//
// Text cells are held padded with blanks to their column's width, as the
// editors' callers expect them back. What the program puts in (SetValue) is
// held whole, converted to the column's type, so a stored text wider than its
// column is never cut. What the user types (SetTyped) must fit the column: a
// number column takes a number in its range, a whole-number column a whole
// number, a text column at most its width, a date column a day/month/year
// date; anything else is refused with a message naming the column, and the
// cell keeps what it held.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <vector>

class RecordSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Type { Text, Int32, Int64, Single, Double, Date };
    struct Field {
        QString Name;
        Type FieldType = Type::Text;
        int Width = 0;  // characters of a text column
        double Min = 0; // range of a number column
        double Max = 0;
    };
    using Row = std::vector<QVariant>;

    explicit RecordSet(QObject* parent = nullptr);

    // The refusal of a typed number beyond what a field of the type holds, worded as
    // a cell's: the boxes of other windows that store into such fields say the same.
    static QString OutOfRangeText(const QString& typed, const QString& column, Type type);

    // Columns, appended in order before any row is added. A number column
    // takes its type's whole range until SetRange narrows it to the record
    // field it stands for.
    void AppendField(const QString& name, Type type, int width = 0);
    void SetRange(int col, double min, double max);
    int FieldCount() const { return int(mFields.size()); }
    const Field& FieldAt(int col) const { return mFields[std::size_t(col)]; }
    // Index of the column of that name, -1 when none has it.
    int FieldIndex(const QString& name) const;

    int RecordCount() const { return int(mRows.size()); }
    // Appends a row of empty cells; its index.
    int AddNew();
    // Inserts a copy of row r below it.
    void InsertCopy(int r);
    void Delete(int row);
    // Drops every row (the columns stay).
    void ClearRows();
    // Drops every row and every column.
    void Reset();
    // Takes the columns and rows of another record set in one change, so that a
    // grid shows and measures the new rows once rather than cell by cell: fill
    // a record set nobody shows, then assign it.
    void Assign(const RecordSet& from);

    // The held value: an invalid QVariant for an empty cell; texts as QString
    // (padded), whole numbers as qlonglong, Single and Double as double (a
    // Single is shown at single precision but keeps the value it was given),
    // dates as QDate.
    QVariant Value(int row, int col) const;
    // Puts a value in as the program has it; an invalid QVariant empties the cell.
    void SetValue(int row, int col, const QVariant& v);
    // All rows as cells, from the first: [row][column].
    std::vector<Row> GetRows() const { return mRows; }

    // A number the program may give a row to know it again (the table editor:
    // the table row it was copied from). A row added or copied gets -1.
    int Key(int row) const;
    void SetKey(int row, int key);
    std::vector<int> Keys() const { return mKeys; }

    // Takes what the user typed into a cell. False, the cell unchanged and
    // *refusal saying why (naming the column), when it does not fit. An empty
    // text empties a number or date cell and blanks a text cell; a text equal
    // to what the cell shows is taken unchanged even when wider than the column.
    bool SetTyped(int row, int col, const QString& typed, QString* refusal = nullptr);
    // The cell as shown, and as offered for editing (a text without its padding).
    QString DisplayText(int row, int col) const;
    QString EditText(int row, int col) const;

    // The row the grid marks as current in its row headers; -1 for none.
    void SetMarkedRow(int row);
    int MarkedRow() const { return mMarked; }

    // The model the grid shows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edit role: SetTyped; false when refused (LastRefusal says why).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const QString& LastRefusal() const { return mRefusal; }

private:
    QVariant held(const Field& f, const QVariant& v) const;

    std::vector<Field> mFields;
    std::vector<Row> mRows;
    std::vector<int> mKeys; // one a row
    int mMarked = -1;
    QString mRefusal;
};
