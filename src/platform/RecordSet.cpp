/*
 * Implements a Qt table model whose columns carry a type, a text width and a numeric range, and
 * whose rows are vectors of QVariant alongside a matching vector of per-row keys. Cells are filled
 * by two paths: SetValue converts a program value through held() with no checks, while SetTyped
 * parses and validates user text, recording any refusal in mRefusal, before also going through
 * held(). The view reads cells through data(), which shows EditText, and writes through setData(),
 * which calls SetTyped. Each row or column change is wrapped in the matching begin/end
 * notification so attached views stay in step, and mKeys grows and shrinks with mRows.
 */
#include "platform/RecordSet.h"

#include "platform/NumText.h"

#include <QDate>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Numeric column types; data() right-aligns their cells.
bool isNumber(RecordSet::Type t)
{
    return t == RecordSet::Type::Int32 || t == RecordSet::Type::Int64 || t == RecordSet::Type::Single
           || t == RecordSet::Type::Double;
}

// Int32 and Int64 only: these get whole-number parsing, rounding and wording.
bool isWhole(RecordSet::Type t) { return t == RecordSet::Type::Int32 || t == RecordSet::Type::Int64; }

// Text and Date get 0..0, which is never consulted for them, since only number columns reach the
// range check in SetTyped.
void typeRange(RecordSet::Type t, double& min, double& max)
{
    switch (t) {
    case RecordSet::Type::Int32:
        min = std::numeric_limits<int32_t>::min(), max = std::numeric_limits<int32_t>::max();
        break;
    case RecordSet::Type::Int64:
        min = double(std::numeric_limits<int64_t>::min()), max = double(std::numeric_limits<int64_t>::max());
        break;
    case RecordSet::Type::Single:
        min = -double(FLT_MAX), max = double(FLT_MAX);
        break;
    case RecordSet::Type::Double:
        min = -DBL_MAX, max = DBL_MAX;
        break;
    default:
        min = max = 0;
    }
}

QString quoted(const QString& s) { return u'"' + s + u'"'; }

// Whole columns print integer bounds, e.g. Int32 gives "-2147483648 to 2147483647"; Single bounds
// pass through float so they read at single precision.
QString rangeText(const RecordSet::Field& f)
{
    if (isWhole(f.FieldType))
        return QString::number(qlonglong(f.Min)) + QStringLiteral(" to ") + QString::number(qlonglong(f.Max));
    if (f.FieldType == RecordSet::Type::Single)
        return NumText::ShortText(float(f.Min)) + QStringLiteral(" to ") + NumText::ShortText(float(f.Max));
    return NumText::ShortText(f.Min) + QStringLiteral(" to ") + NumText::ShortText(f.Max);
}

// E.g. typed " 300 " for Int32 column "Age" narrowed to 0..150 gives: 300 is out of range. The
// column "Age" takes whole numbers from 0 to 150.
QString outOfRangeText(const QString& typed, const RecordSet::Field& f)
{
    return typed.trimmed() + QStringLiteral(" is out of range. The column ") + quoted(f.Name)
           + (isWhole(f.FieldType) ? QStringLiteral(" takes whole numbers from ") : QStringLiteral(" takes numbers from "))
           + rangeText(f) + u'.';
}

// A number as typed: blanks around it, a sign, digits with at most one point, an exponent; nothing else.
bool parseNumber(const QString& text, double& v)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    v = t.toDouble(&ok);
    return ok || std::isinf(v); // an exponent too large still reads, as out of range
}

} // namespace

RecordSet::RecordSet(QObject* parent) : QAbstractTableModel(parent) {}

// Builds a throwaway Field with the type's full range, so the message quotes the type limits
// rather than a range narrowed by SetRange.
QString RecordSet::OutOfRangeText(const QString& typed, const QString& column, Type type)
{
    Field f;
    f.Name = column;
    f.FieldType = type;
    typeRange(type, f.Min, f.Max);
    return outOfRangeText(typed, f);
}

// Width is kept only for Text columns. Each existing row gets an empty cell for the new column, so
// every row keeps FieldCount cells.
void RecordSet::AppendField(const QString& name, Type type, int width)
{
    Field f;
    f.Name = name;
    f.FieldType = type;
    f.Width = type == Type::Text ? width : 0;
    typeRange(type, f.Min, f.Max);
    beginInsertColumns(QModelIndex(), FieldCount(), FieldCount());
    mFields.push_back(f);
    for (Row& r : mRows)
        r.emplace_back();
    endInsertColumns();
}

// col must be a valid column index. The new range applies only to later SetTyped calls; cells
// already held are not rechecked.
void RecordSet::SetRange(int col, double min, double max)
{
    Field& f = mFields[std::size_t(col)];
    f.Min = min;
    f.Max = max;
}

// Case-sensitive linear search; with duplicate names the first match wins.
int RecordSet::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (mFields[std::size_t(i)].Name == name)
            return i;
    return -1;
}

// The new row has one empty cell per field and key -1; its index equals the old RecordCount.
int RecordSet::AddNew()
{
    const int r = RecordCount();
    beginInsertRows(QModelIndex(), r, r);
    mRows.emplace_back(mFields.size());
    mKeys.push_back(-1);
    endInsertRows();
    return r;
}

void RecordSet::InsertCopy(int r)
{
    if (r < 0 || r >= RecordCount())
        return;
    beginInsertRows(QModelIndex(), r + 1, r + 1);
    // Copied to a local first because inserting into mRows may reallocate and invalidate a
    // reference into it.
    const Row copy = mRows[std::size_t(r)];
    mRows.insert(mRows.begin() + r + 1, copy);
    // The copy gets key -1, like any added row, rather than its source's key.
    mKeys.insert(mKeys.begin() + r + 1, -1);
    endInsertRows();
}

void RecordSet::Delete(int row)
{
    if (row < 0 || row >= RecordCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    mRows.erase(mRows.begin() + row);
    mKeys.erase(mKeys.begin() + row);
    // The mark is dropped only when it now lies past the last row.
    if (mMarked >= RecordCount())
        mMarked = -1;
    endRemoveRows();
}

void RecordSet::ClearRows()
{
    // A model reset rather than row removals, since every row goes at once.
    beginResetModel();
    mRows.clear();
    mKeys.clear();
    mMarked = -1;
    endResetModel();
}

void RecordSet::Reset()
{
    beginResetModel();
    mRows.clear();
    mKeys.clear();
    mFields.clear();
    mMarked = -1;
    endResetModel();
}

void RecordSet::Assign(const RecordSet& from)
{
    // Copies fields, rows and keys wholesale inside one reset; the mark is cleared because the
    // rows it pointed to are replaced.
    if (&from == this)
        return;
    beginResetModel();
    mFields = from.mFields;
    mRows = from.mRows;
    mKeys = from.mKeys;
    mMarked = -1;
    endResetModel();
}

int RecordSet::Key(int row) const
{
    // An out-of-range row reads as -1, the same as an unkeyed row.
    return row >= 0 && row < RecordCount() ? mKeys[std::size_t(row)] : -1;
}

void RecordSet::SetKey(int row, int key)
{
    if (row >= 0 && row < RecordCount())
        mKeys[std::size_t(row)] = key;
}

QVariant RecordSet::Value(int row, int col) const
{
    // An out-of-range cell reads as an invalid QVariant, indistinguishable from an empty one.
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return QVariant();
    return mRows[std::size_t(row)][std::size_t(col)];
}

QVariant RecordSet::held(const Field& f, const QVariant& v) const
{
    // An invalid input stays invalid, which is how a cell is emptied.
    if (!v.isValid())
        return QVariant();
    switch (f.FieldType) {
    case Type::Text: {
        const QString s = v.toString();
        // Shorter text is padded, e.g. "ab" in a 5-wide column becomes "ab   "; longer text is
        // kept whole.
        return s.size() < f.Width ? s.leftJustified(f.Width, u' ') : s;
    }
    case Type::Int32:
    case Type::Int64:
        // Floating inputs go through NumText::RoundHalfEven before becoming integers; other kinds
        // convert with toLongLong.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(qlonglong(NumText::RoundHalfEven(v.toDouble())));
        return QVariant(v.toLongLong());
    // A Single keeps the value it was given: it is only shown at single precision.
    case Type::Single:
    case Type::Double: return QVariant(v.toDouble());
    case Type::Date: return QVariant(v.toDate());
    }
    return QVariant();
}

void RecordSet::SetValue(int row, int col, const QVariant& v)
{
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return;
    // Unlike SetTyped, no width or range check is made here.
    mRows[std::size_t(row)][std::size_t(col)] = held(mFields[std::size_t(col)], v);
    emit dataChanged(index(row, col), index(row, col));
}

bool RecordSet::SetTyped(int row, int col, const QString& typed, QString* refusal)
{
    // Each refusal sets both mRefusal and *refusal when given, and leaves the cell untouched.
    auto refuse = [&](const QString& why) {
        mRefusal = why;
        if (refusal)
            *refusal = why;
        return false;
    };
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return refuse(QStringLiteral("There is no such cell."));
    mRefusal.clear();
    // Taking what the cell already shows changes nothing, whatever its width.
    if (typed == EditText(row, col))
        return true;
    const Field& f = mFields[std::size_t(col)];
    const QString column = QStringLiteral("The column ") + quoted(f.Name);
    QVariant v;
    if (f.FieldType == Type::Text) {
        // Length counts QString UTF-16 units against Width; held() pads the stored text.
        if (typed.size() > f.Width)
            return refuse(quoted(typed) + QStringLiteral(" is too long. ") + column + QStringLiteral(" takes at most ")
                          + QString::number(f.Width) + (f.Width == 1 ? QStringLiteral(" character.")
                                                                     : QStringLiteral(" characters.")));
        v = typed;
    } else if (typed.trimmed().isEmpty()) {
        // An empty number or date cell stands for a cleared field.
    } else if (f.FieldType == Type::Date) {
        const auto d = NumText::ParseDate(typed);
        if (!d)
            return refuse(quoted(typed) + QStringLiteral(" is not a date. ") + column
                          + QStringLiteral(" takes dates as day/month/year."));
        v = *d;
    } else {
        double x = 0;
        // An exponent overflowing to infinity passes parseNumber, so it is reported as out of
        // range rather than as not a number.
        if (!parseNumber(typed, x))
            return refuse(quoted(typed) + QStringLiteral(" is not a number. ") + column
                          + (isWhole(f.FieldType) ? QStringLiteral(" takes whole numbers.")
                                                  : QStringLiteral(" takes numbers.")));
        // Infinities skip this check and reach the range refusal; "2.0" and "2e3" pass as whole.
        if (isWhole(f.FieldType) && std::isfinite(x) && x != std::floor(x))
            return refuse(quoted(typed) + QStringLiteral(" is not a whole number. ") + column
                          + QStringLiteral(" takes whole numbers."));
        // A non-finite value is always out of range.
        bool inRange = std::isfinite(x) && x >= f.Min && x <= f.Max;
        qlonglong whole = 0;
        if (isWhole(f.FieldType) && inRange) {
            // Whole numbers beyond 2^53 are taken from their digits, not from the double.
            bool ok = false;
            // Reading the digits keeps precision a double loses: 9007199254740993 as a double
            // becomes 9007199254740992. Forms toLongLong cannot read, such as "2.0" or "2e3", fall
            // back to the double's value.
            whole = typed.trimmed().toLongLong(&ok);
            if (!ok)
                whole = qlonglong(x);
            // qlonglong(f.Max) is evaluated only when Max is below 9.2e18, since the Int64 maximum
            // held as a double is 2^63, which a qlonglong cannot hold.
            inRange = whole >= qlonglong(f.Min) && (f.Max >= 9.2e18 || whole <= qlonglong(f.Max));
        }
        if (!inRange)
            return refuse(outOfRangeText(typed, f));
        if (isWhole(f.FieldType))
            v = whole;
        else
            v = x;
    }
    // For a blank number or date cell v is still invalid here, so the cell is emptied; a blank
    // text cell stores the blanks padded to width.
    mRows[std::size_t(row)][std::size_t(col)] = held(f, v);
    // Emitted only on an actual store; an unchanged text returns earlier without it.
    emit dataChanged(index(row, col), index(row, col));
    return true;
}

QString RecordSet::DisplayText(int row, int col) const
{
    const QVariant v = Value(row, col);
    if (!v.isValid())
        return QString();
    // col is valid here, since Value returned invalid for any out-of-range index.
    switch (mFields[std::size_t(col)].FieldType) {
    case Type::Text: return v.toString();
    case Type::Int32:
    case Type::Int64: return QString::number(v.toLongLong());
    // Narrowed to float only for display; the stored double keeps its full value.
    case Type::Single: return NumText::ShortText(float(v.toDouble()));
    case Type::Double: return NumText::ShortText(v.toDouble());
    case Type::Date: {
        const QDate d = v.toDate();
        // A date never set shows as none.
        if (!d.isValid() || d == NumText::ZeroDate())
            return QString();
        return NumText::FormatDate(d, QStringLiteral("dd/mm/yyyy"));
    }
    }
    return QString();
}

QString RecordSet::EditText(int row, int col) const
{
    QString s = DisplayText(row, col);
    // Only trailing blanks of text columns are stripped, e.g. "ab   " edits as "ab"; leading
    // blanks stay.
    if (col >= 0 && col < FieldCount() && mFields[std::size_t(col)].FieldType == Type::Text) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == u' ')
            --n;
        s.truncate(n);
    }
    return s;
}

void RecordSet::SetMarkedRow(int row)
{
    const int old = mMarked;
    // An out-of-range row clears the mark. Both old and new header sections are reported so the
    // marker moves; nothing is emitted when the mark stays put.
    mMarked = row >= 0 && row < RecordCount() ? row : -1;
    if (old == mMarked)
        return;
    if (old >= 0 && old < RecordCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (mMarked >= 0)
        emit headerDataChanged(Qt::Vertical, mMarked, mMarked);
}

// A flat table: a valid parent has no children.
int RecordSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RecordCount(); }

int RecordSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FieldCount(); }

QVariant RecordSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    // A text's padding is not worth showing.
    case Qt::DisplayRole:
    // Both roles show EditText, so text padding never reaches the view or its editor.
    case Qt::EditRole: return EditText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // A valid model index is assumed to lie within columnCount; the column is not rechecked
        // here.
        if (isNumber(mFields[std::size_t(index.column())].FieldType))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

bool RecordSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Any value is turned into a string and meets the same checks as typed input, leaving its
    // reason in LastRefusal.
    return SetTyped(index.row(), index.column(), value.toString());
}

QVariant RecordSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FieldCount() ? mFields[std::size_t(section)].Name : QString();
    // Row headers stay blank except the marked row, which shows a marker glyph.
    return section == mMarked ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags RecordSet::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is editable; bad input is refused in setData, not through flags.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
