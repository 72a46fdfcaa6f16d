/*
 * Each table kind of the editor is described here as a list of columns. Each column pairs a grid
 * field (caption, type, width, optional range) with a getter and a setter on one record field. The
 * lists are used to fill an editing RecordSet from a session table and to rebuild the table from
 * it. InitFields must run first: appendFields creates the fields in list order and putRow writes
 * cells by the same position, so a kind's Get and Set must use the very list its fields came from.
 * Tables with rows from 1 keep row 0 out of the grid in both directions.
 */
#include "tables/mGridTables.h"

#include "core/mTextIO.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <limits>

namespace mGridTables {

namespace {

using Type = RecordSet::Type;

// One column of a kind: how it is made and how a record's field goes in and comes back.
template <typename Rec>
struct Col {
    // Latin-1 caption; appendFields turns it into the field name.
    const char* Caption;
    Type ColType;
    // Text width passed to AppendField; every non-text column built here leaves it 0.
    int Width = 0;
    double Min = 0, Max = 0; // range of the record field; none when Min == Max
    // Builds the cell value from the record; putRow stores it at the column's position in the
    // list.
    std::function<QVariant(const Rec&)> Get;
    std::function<void(Rec&, const QVariant&)> Back; // never called for an empty cell
};

// Trimmed stores text without surrounding blanks; AsHeld keeps the padding of any cell that has a
// non-blank character.
enum class Back { Trimmed, AsHeld };

// Text column over the QString member f, with `width` as the grid field width. Example: with
// Back::AsHeld, "ab  " is stored with its two blanks and "   " is stored as an empty string; with
// Back::Trimmed both lose their blanks.
template <typename Rec>
Col<Rec> text(const char* caption, int width, QString Rec::*f, Back back)
{
    return {caption, Type::Text, width, 0, 0, [f](const Rec& r) { return QVariant(r.*f); },
            [f, back](Rec& r, const QVariant& v) {
                const QString s = v.toString();
                // A cell of blanks stands for an empty field: it is only its padding.
                if (back == Back::Trimmed || s.trimmed().isEmpty())
                    r.*f = s.trimmed();
                else
                    r.*f = s;
            }};
}

// Whole-number column over an int16_t member, recording the full int16_t range so appendFields
// sets it on the field; callers pass a grid type wider than the field (Int32). Cells go out as
// qlonglong and come back through NumText::ToInt16 after a trip through double.
template <typename Rec>
Col<Rec> int16(const char* caption, Type type, int16_t Rec::*f)
{
    return {caption, type, 0, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(),
            [f](const Rec& r) { return QVariant(qlonglong(r.*f)); },
            [f](Rec& r, const QVariant& v) { r.*f = NumText::ToInt16(double(v.toLongLong())); }};
}

// Same as int16 for an int32_t member, with the int32_t range held as doubles; callers pass Int64
// as the grid type.
template <typename Rec>
Col<Rec> int32(const char* caption, Type type, int32_t Rec::*f)
{
    return {caption, type, 0, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()),
            [f](const Rec& r) { return QVariant(qlonglong(r.*f)); },
            [f](Rec& r, const QVariant& v) { r.*f = NumText::ToInt32(double(v.toLongLong())); }};
}

// Single-precision column with no range; the cell is read back with QVariant::toFloat.
template <typename Rec>
Col<Rec> single(const char* caption, float Rec::*f)
{
    return {caption, Type::Single, 0, 0, 0, [f](const Rec& r) { return QVariant(r.*f); },
            [f](Rec& r, const QVariant& v) { r.*f = v.toFloat(); }};
}

// Double column with no range; the grid type is Double, so the value keeps its precision both
// ways.
template <typename Rec>
Col<Rec> real(const char* caption, double Rec::*f)
{
    return {caption, Type::Double, 0, 0, 0, [f](const Rec& r) { return QVariant(r.*f); },
            [f](Rec& r, const QVariant& v) { r.*f = v.toDouble(); }};
}

// Date column with no range; the cell is read back with QVariant::toDate.
template <typename Rec>
Col<Rec> date(const char* caption, QDate Rec::*f)
{
    return {caption, Type::Date, 0, 0, 0, [f](const Rec& r) { return QVariant(r.*f); },
            [f](Rec& r, const QVariant& v) { r.*f = v.toDate(); }};
}

// A crew segment length: metres in the record, millimetres in the grid.
Col<CrewRec> mm(const char* caption, float CrewRec::*f)
{
    // Both ways in double: a length that was not typed over comes back as it was.
    return {caption, Type::Single, 0, 0, 0, [f](const CrewRec& r) { return QVariant(double(r.*f) * 1000); },
            [f](CrewRec& r, const QVariant& v) { r.*f = float(v.toDouble() / 1000); }};
}

// Calibration columns in grid order, built once on the first call and shared by InitFields,
// GetCalibr and SetCalibr. Chan is an int32 field in an Int64 column, the small codes are int16
// fields in Int32 columns, and only Ref.Tab.FN keeps its padding.
const std::vector<Col<ChannelRec>>& calibrCols()
{
    using R = ChannelRec;
    static const std::vector<Col<R>> cols = {
        int32("Chan", Type::Int64, &R::Chan),
        text("ParamID", 8, &R::ParamID, Back::Trimmed),
        text("Sensor ID", 30, &R::SensorID, Back::Trimmed),
        int16("Seat", Type::Int32, &R::Seat),
        int16("Side", Type::Int32, &R::Side),
        int16("Mode", Type::Int32, &R::Mode),
        real("Lever", &R::Lever),
        real("Q0", &R::Q0),
        real("Q1", &R::Q1),
        real("Q2", &R::Q2),
        real("Min", &R::Min),
        real("Max", &R::Max),
        int16("Visible", Type::Int32, &R::Visible),
        real("Rmain", &R::Rmain),
        real("Log.0", &R::Log0),
        int16("Proc Mode", Type::Int32, &R::ProcMode),
        real("Threshold", &R::Threshold),
        real("Qup0", &R::Qup0),
        real("Qup1", &R::Qup1),
        real("Qup2", &R::Qup2),
        real("Qdn0", &R::Qdn0),
        real("Qdn1", &R::Qdn1),
        real("Qdn2", &R::Qdn2),
        real("Rup", &R::Rup),
        real("Rdn", &R::Rdn),
        text("Ref.Tab.FN", 30, &R::RefTabFN, Back::AsHeld),
    };
    return cols;
}

// Sex and Weight Group are one-character texts kept as held, so a lone blank still becomes empty
// but a letter is stored unchanged. Ten lengths go through mm and show millimetres, while Trunk
// Flex and the two ankle values are plain Single columns shown as stored.
const std::vector<Col<CrewRec>>& crewCols()
{
    using R = CrewRec;
    static const std::vector<Col<R>> cols = {
        int16("Seat", Type::Int32, &R::Seat),
        int16("Side", Type::Int32, &R::Side),
        text("Name", 30, &R::Name, Back::Trimmed),
        text("Rower ID", 8, &R::RowerID, Back::Trimmed),
        single("Height (m)", &R::Height),
        single("Weight (kg)", &R::Weight),
        text("Coach", 30, &R::Coach, Back::Trimmed),
        text("Club", 8, &R::Club, Back::Trimmed),
        text("Sex", 1, &R::Sex, Back::AsHeld),
        text("Weight Group", 1, &R::WeightGroup, Back::AsHeld),
        date("Birth Date", &R::BirthDate),
        date("Rowing Start Date", &R::RowingStartDate),
        mm("Foot (mm)", &R::Foot),
        mm("Shank (mm)", &R::Shank),
        mm("Thigh (mm)", &R::Thigh),
        mm("Trunk (mm)", &R::Trunk),
        single("Trunk Flex(mm)", &R::TrunkFlex),
        mm("Head (mm)", &R::Head),
        mm("Upper Arm (mm)", &R::UpperArm),
        mm("Fore Arm (mm)", &R::ForeArm),
        mm("Wrist (mm)", &R::Wrist),
        mm("Shoulders Width (mm)", &R::ShouldersWidth),
        single("Ankle Flexion (mm)", &R::AnkleFlexion),
        single("Ankle Extension (mm)", &R::AnkleExtension),
        mm("Hips to seat (mm)", &R::HipsToSeat),
    };
    return cols;
}

// Display columns, shared by all four View grids; Seat and Color are int32 fields in Int64
// columns.
const std::vector<Col<ViewRec>>& viewCols()
{
    using R = ViewRec;
    static const std::vector<Col<R>> cols = {
        int32("Seat", Type::Int64, &R::Seat),
        text("ID", 8, &R::ID, Back::Trimmed),
        int16("Mode", Type::Int32, &R::Mode),
        int16("Oper", Type::Int32, &R::Oper),
        int16("Aver Mode", Type::Int32, &R::AverMode),
        int32("Color", Type::Int64, &R::Color),
        // Whole numbers held in a Single.
        {"Options", Type::Int64, 0, double(std::numeric_limits<int32_t>::min()),
         double(std::numeric_limits<int32_t>::max()), [](const R& r) { return QVariant(double(r.Options)); },
         [](R& r, const QVariant& v) { r.Options = float(v.toLongLong()); }},
        single("Min X Par", &R::MinXPar),
        single("Max X Par", &R::MaxXPar),
        single("Min Y Par", &R::MinYPar),
        single("Max Y Par", &R::MaxYPar),
        // The record keeps its box as X1, Y1, X2, Y2; the grid shows the two X first.
        single("X1", &R::X1),
        single("X2", &R::X2),
        single("Y1", &R::Y1),
        single("Y2", &R::Y2),
        int16("Offset", Type::Int32, &R::Offset),
        text("Arguments", 30, &R::Arguments, Back::Trimmed),
        text("Functions", 30, &R::Functions, Back::Trimmed),
        text("Criteria", 30, &R::Criteria, Back::Trimmed),
        text("Crit.STD", 30, &R::CritSTD, Back::AsHeld),
        text("Diam,Font,X,Y", 30, &R::DiamFontXY, Back::AsHeld),
    };
    return cols;
}

// Boat set-up columns: two int16 codes, then Single measures shown exactly as stored with no unit
// conversion, then two trimmed texts.
const std::vector<Col<BoatRec>>& boatCols()
{
    using R = BoatRec;
    static const std::vector<Col<R>> cols = {
        int16("Seat", Type::Int32, &R::Seat),
        int16("Side", Type::Int32, &R::Side),
        single("Oar Inboard (m)", &R::OarInboard),
        single("Oar Length (m)", &R::OarLength),
        single("Blade Length (m)", &R::BladeLength),
        single("Blade Area (cm2)", &R::BladeArea),
        single("Oar Pitch R (deg)", &R::OarPitchR),
        single("Oar Pitch L (deg)", &R::OarPitchL),
        single("Oar CM/top (m)", &R::OarCMTop),
        single("Oar Mass (kg)", &R::OarMass),
        single("X Foot Toes (mm)", &R::XFootToes),
        single("X Seat (mm)", &R::XSeat),
        single("Y Foot Toes (mm)", &R::YFootToes),
        single("Y Seat (mm)", &R::YSeat),
        single("Gate Height R(mm)", &R::GateHeightR),
        single("Gate Height L(mm)", &R::GateHeightL),
        single("Half Span", &R::HalfSpan),
        single("Boat Width (mm)", &R::BoatWidth),
        single("Foot Width (mm)", &R::FootWidth),
        single("Foot Size (mm)", &R::FootSize),
        single("Slides Length (mm)", &R::SlidesLength),
        single("Foot Angle (deg)", &R::FootAngle),
        single("Slides Angle (deg)", &R::SlidesAngle),
        single("Gate Pitch R0 (deg)", &R::GatePitchR0),
        single("Gate Pitch R-90 (deg)", &R::GatePitchR90),
        single("Gate Pitch L0 (deg)", &R::GatePitchL0),
        single("Gate Pitch L-90 (deg)", &R::GatePitchL90),
        single("Reserved", &R::Reserved),
        text("Oar Type", 30, &R::OarType, Back::Trimmed),
        text("Comment", 30, &R::Comment, Back::Trimmed),
    };
    return cols;
}

// Descriptor columns; Test Time is built inline because its field is a double shown in a Single
// column.
const std::vector<Col<SampleRec>>& descCols()
{
    using R = SampleRec;
    static const std::vector<Col<R>> cols = {
        text("Sample ID", 8, &R::SampleID, Back::Trimmed),
        int16("Par Count", Type::Int32, &R::ParCount),
        int16("Data Count", Type::Int32, &R::DataCount),
        // A Double shown at single precision; a time not typed over keeps every digit.
        {"Test Time", Type::Single, 0, 0, 0, [](const R& r) { return QVariant(r.TestTime); },
         [](R& r, const QVariant& v) { r.TestTime = v.toDouble(); }},
        int16("Stroke Count", Type::Int32, &R::StrokeCount),
        int16("Bad Strokes", Type::Int32, &R::BadStrokes),
        real("Rate", &R::Rate),
        real("Rate Dev", &R::RateDev),
        real("Start", &R::Start),
        real("Finish", &R::Finish),
        real("Dist Real", &R::DistReal),
        text("Comment", 30, &R::Comment, Back::Trimmed),
        real("Time Real", &R::TimeReal),
        text("RawFN", 30, &R::RawFN, Back::Trimmed),
        text("PrimFN", 30, &R::PrimFN, Back::Trimmed),
        int16("Video Str N", Type::Int32, &R::VideoStrN),
        text("Video FN", 30, &R::VideoFN, Back::Trimmed),
    };
    return cols;
}

// Video point columns: two trimmed texts and one int16 flag.
const std::vector<Col<VidDotRec>>& dotCols()
{
    using R = VidDotRec;
    static const std::vector<Col<R>> cols = {
        text("Point ID", 8, &R::PointID, Back::Trimmed),
        text("Point Name", 30, &R::PointName, Back::Trimmed),
        int16("IsAngle", Type::Int32, &R::IsAngle),
    };
    return cols;
}

// Segment columns: the IDs of the start and end points are texts, and their numbers are int32
// fields in Int64 columns.
const std::vector<Col<VidSegRec>>& segCols()
{
    using R = VidSegRec;
    static const std::vector<Col<R>> cols = {
        text("Segment ID", 8, &R::SegmentID, Back::Trimmed),
        text("Segment Name", 30, &R::SegmentName, Back::Trimmed),
        text("ID of Start point", 8, &R::StartPointID, Back::Trimmed),
        text("ID of End point", 8, &R::EndPointID, Back::Trimmed),
        int32("Start point Number", Type::Int64, &R::StartPointN),
        int32("End point number", Type::Int64, &R::EndPointN),
        single("X1", &R::X1),
        single("Y1", &R::Y1),
        single("X2", &R::X2),
        single("Y2", &R::Y2),
    };
    return cols;
}

// Adds one field per column in list order. The range goes to the field just appended (index
// FieldCount() - 1), so this depends on AppendField adding at the end. Columns with Min == Max
// (every single, real, date, mm and text column) get no range.
template <typename Rec>
void appendFields(RecordSet& records, const std::vector<Col<Rec>>& cols)
{
    for (const Col<Rec>& c : cols) {
        records.AppendField(QString::fromLatin1(c.Caption), c.ColType, c.Width);
        if (c.Min != c.Max)
            records.SetRange(records.FieldCount() - 1, c.Min, c.Max);
    }
}

// Writes every column's value into row `row`, with column c going to field c; the cells line up
// only when the fields were created from the same list.
template <typename Rec>
void putRow(RecordSet& records, int row, const std::vector<Col<Rec>>& cols, const Rec& rec)
{
    for (std::size_t c = 0; c < cols.size(); ++c)
        records.SetValue(row, int(c), cols[c].Get(rec));
}

// Rows `first` to the last of the table, each appended to the editing copy.
template <typename Rec>
void getTable(RecordSet& records, const std::vector<Col<Rec>>& cols, const std::vector<Rec>& table, int first)
{
    // With first 1, table[0] is never shown: a table of 4 rows gives grid rows for table[1] to
    // table[3]. A table no longer than first adds nothing.
    for (std::size_t i = std::size_t(first); i < table.size(); ++i)
        putRow(records, records.AddNew(), cols, table[i]);
}

// The table rebuilt from the editing copy: with rows from 1 (`first` 1) or 0.
template <typename Rec>
void setTable(const RecordSet& records, const std::vector<Col<Rec>>& cols, std::vector<Rec>& table, int first,
              const std::function<void(Rec&)>& stamp = {})
{
    // The rows are read once, and the new table is built aside; `table` is only replaced at the
    // end, after the new one is complete.
    const std::vector<RecordSet::Row> rows = records.GetRows();
    // Example: first 1 and three grid rows give a table of four, with row 0 default-built and grid
    // row k in out[k + 1]. No grid rows give a table of just `first` default rows.
    std::vector<Rec> out(std::size_t(first) + rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Rec& rec = out[std::size_t(first) + k];
        // The source is stamped before the columns are written back.
        if (stamp)
            stamp(rec);
        // A row with fewer cells than columns leaves the remaining fields at their defaults.
        for (std::size_t c = 0; c < cols.size() && c < rows[k].size(); ++c)
            if (rows[k][c].isValid())
                cols[c].Back(rec, rows[k][c]);
    }
    table = std::move(out);
}

// Builds the stamp that setTable applies to each rebuilt row; the name is captured by value.
template <typename Rec>
std::function<void(Rec&)> sourceStamp(const QString& name)
{
    return [name](Rec& r) { r.Source = name; };
}

// Maps the four display GridIDs to their tables in the session. Any other ID gives nullptr, which
// lets GetGlobals and SetGlobals fall through to the next kinds.
std::vector<ViewRec>* viewTable(const QString& gridID, SessionRec& rec)
{
    if (gridID == u"View1")
        return &rec.View1;
    if (gridID == u"View3")
        return &rec.View3;
    if (gridID == u"View4")
        return &rec.View4;
    if (gridID == u"View5")
        return &rec.View5;
    return nullptr;
}

// Shares the mapping of the mutable overload and hands back a const pointer.
const std::vector<ViewRec>* viewTable(const QString& gridID, const SessionRec& rec)
{
    return viewTable(gridID, const_cast<SessionRec&>(rec));
}

// Same four IDs as viewTable, for use where no session record is at hand.
bool isView(const QString& gridID)
{
    return gridID == u"View1" || gridID == u"View3" || gridID == u"View4" || gridID == u"View5";
}

struct KindInfo {
    const char* GridID;
    const char* Caption;
    int Help; // 0 none, 1 channels, 2 displays
};

// Every kind that IsKnown accepts. A null Caption makes Caption fall back to its default text.
constexpr KindInfo kKinds[] = {
    {"Calibr", "Calibration Data", 1},
    {"Crew", "Crew Data", 0},
    {"View1", "Aquisition Display", 2},
    {"View3", "Report Display", 2},
    {"View4", "Animation Display", 2},
    {"View5", "Immediate feedback Display", 2},
    {"Boat", "Boat Set-up Data", 0},
    {"Desc", "Processed samples descriptors", 0},
    {"Dots", "Points for video digitising", 0},
    {"Segs", "Segments for video digitising", 0},
    {"Antro", nullptr, 0},
    {"Targets", "Target values", 0},
};

// Linear search with exact, case-sensitive comparison; nullptr for an unknown ID.
const KindInfo* kind(const QString& gridID)
{
    for (const KindInfo& k : kKinds)
        if (gridID == QLatin1String(k.GridID))
            return &k;
    return nullptr;
}

} // namespace

bool IsKnown(const QString& gridID) { return kind(gridID) != nullptr; }

QString Caption(const QString& gridID)
{
    const KindInfo* k = kind(gridID);
    // Unknown kinds and Antro both give "Data Grid".
    return k && k->Caption ? QString::fromLatin1(k->Caption) : QStringLiteral("Data Grid");
}

// Only the calibration kind and the four display kinds have help; the Help code picks one of two
// fixed texts.
QString HelpText(const QString& gridID)
{
    const KindInfo* k = kind(gridID);
    if (!k)
        return QString();
    switch (k->Help) {
    case 1:
        return QStringLiteral("Side: 1-Port Sweep, 2-Star Sweep, 3-Port Scull, 4-Star Scull\n"
                              "Mode: 0-Normal, 1-Angular=*2Pi*Lever. Visible: 0/1 - Hide/Show in Data View\n"
                              "Proc.Mode: 0-Linear, 1-Square one line, 2-Square two lines, 3-Absolute, 4-Ref.Table");
    case 2:
        return QStringLiteral("Mode: 0-X time, 1-X the first parameter. \n"
                              "Operation: 0-None, 1-Add, 2-Substract, 3-Multy, 4-Average, 5-Integral, "
                              "6-Differential, 7-Segm.Speed, 8-Power, 11-XY Anim., 12-XZ Anim., 13-YZ Anim.\n"
                              "Functions: Mod., MinX., MaxX., MinY., MaxY.  Aver.Mode=1 for Vertical Angle");
    default: return QString();
    }
}

// Antro and Targets are known kinds with no session table behind them, and an unknown ID never has
// one.
bool HasTable(const QString& gridID) { return IsKnown(gridID) && gridID != u"Antro" && gridID != u"Targets"; }

// Empty for Antro, Targets and unknown IDs; the four displays share "ID".
QString IdentityCaption(const QString& gridID)
{
    if (gridID == u"Calibr")
        return QStringLiteral("Chan");
    if (gridID == u"Crew" || gridID == u"Boat")
        return QStringLiteral("Seat");
    if (isView(gridID))
        return QStringLiteral("ID");
    if (gridID == u"Desc")
        return QStringLiteral("Sample ID");
    if (gridID == u"Dots")
        return QStringLiteral("Point ID");
    if (gridID == u"Segs")
        return QStringLiteral("Segment ID");
    return QString();
}

// Only Calibr and Crew name more columns, and their captions match those in calibrCols and
// crewCols.
QStringList AlsoNamesCaptions(const QString& gridID)
{
    if (gridID == u"Calibr")
        return {QStringLiteral("ParamID")};
    if (gridID == u"Crew")
        return {QStringLiteral("Rower ID"), QStringLiteral("Name")};
    return {};
}

// Scans rows from 1 of the data, standard and model column tables of `session`. It keeps each
// sample ID whose point count from FindDescPoints is positive in `session` but zero or less in
// `described`.
QStringList SamplesLosingCurves(const SessionRec& session, const SessionRec& described)
{
    QStringList out;
    for (const auto* table : {&session.DataCols, &session.StdCols, &session.ModelCols})
        for (std::size_t r = 1; r < table->size(); ++r) {
            const QString& id = (*table)[r].SampleID;
            // contains is checked first, so an ID already listed costs no further lookups.
            if (!out.contains(id) && mTextIO::FindDescPoints(session, id) > 0
                && mTextIO::FindDescPoints(described, id) <= 0)
                out << id;
        }
    return out;
}

// Reset clears the copy first, so a second call for another kind keeps none of the old fields;
// Targets and unknown IDs end with no fields at all.
void InitFields(const QString& gridID, RecordSet& records)
{
    records.Reset();
    if (gridID == u"Calibr")
        appendFields(records, calibrCols());
    else if (gridID == u"Crew")
        appendFields(records, crewCols());
    else if (isView(gridID))
        appendFields(records, viewCols());
    else if (gridID == u"Boat")
        appendFields(records, boatCols());
    else if (gridID == u"Desc")
        appendFields(records, descCols());
    else if (gridID == u"Dots")
        appendFields(records, dotCols());
    else if (gridID == u"Segs")
        appendFields(records, segCols());
    else if (gridID == u"Antro") {
        // Antro builds its fields here with no record type behind them: a text ID, a date and
        // fifteen Single measures, none with a range.
        records.AppendField(QStringLiteral("RowerID"), Type::Text, 8);
        records.AppendField(QStringLiteral("Date"), Type::Date);
        for (const char* name : {"Height", "Weight", "Foot", "Shank", "Thigh", "Trunk", "TrunkBend", "Head", "UpArm",
                                 "ForeArm", "Wrist", "ShouldW", "AnkleFlex", "AnkleExt", "Hip_Seat"})
            records.AppendField(QString::fromLatin1(name), Type::Single);
    }
}

// Appends rows without clearing, so the copy should come straight from InitFields for the same
// kind. Antro, Targets and unknown IDs add nothing.
void GetGlobals(const QString& gridID, const SessionRec& from, RecordSet& records)
{
    if (gridID == u"Calibr")
        GetCalibr(records, from.Calibr);
    else if (gridID == u"Crew")
        GetCrew(records, from.Crew);
    else if (const std::vector<ViewRec>* views = viewTable(gridID, from))
        GetViews(records, *views);
    else if (gridID == u"Boat")
        GetBoat(records, from.Boat);
    else if (gridID == u"Desc")
        GetDesc(records, from.Desc);
    else if (gridID == u"Dots")
        GetDots(records, from.VidDots);
    else if (gridID == u"Segs")
        GetSegs(records, from.VidSegs);
}

// After each rebuild, the header count is taken from UBound of the new table and narrowed to
// int16_t. The boat, descriptor, point and segment tables update no header field, and View1 is the
// only display with a count.
void SetGlobals(const QString& gridID, const RecordSet& records, SessionRec& to, const QString& sessionName)
{
    if (gridID == u"Calibr") {
        SetCalibr(records, to.Calibr, sessionName);
        to.Main.ChanCount = int16_t(UBound(to.Calibr));
    } else if (gridID == u"Crew") {
        SetCrew(records, to.Crew, sessionName);
        to.Main.CrewCount = int16_t(UBound(to.Crew));
    } else if (std::vector<ViewRec>* views = viewTable(gridID, to)) {
        SetViews(records, *views);
        if (gridID == u"View1")
            to.Main.View1Count = int16_t(UBound(to.View1));
    } else if (gridID == u"Boat") {
        SetBoat(records, to.Boat, sessionName);
    } else if (gridID == u"Desc") {
        // The sample counter stays even when every descriptor is gone.
        SetDesc(records, to.Desc, sessionName);
    } else if (gridID == u"Dots") {
        SetDots(records, to.VidDots);
    } else if (gridID == u"Segs") {
        SetSegs(records, to.VidSegs);
    }
}

// Channels are held from row 1.
void GetCalibr(RecordSet& records, const std::vector<ChannelRec>& table) { getTable(records, calibrCols(), table, 1); }

void SetCalibr(const RecordSet& records, std::vector<ChannelRec>& table, const QString& sessionName)
{
    setTable(records, calibrCols(), table, 1, sourceStamp<ChannelRec>(sessionName));
}

// Same walk as getTable with first 1, but through PutCrewRow, which can also write a single row
// elsewhere.
void GetCrew(RecordSet& records, const std::vector<CrewRec>& table)
{
    for (std::size_t i = 1; i < table.size(); ++i)
        PutCrewRow(records, records.AddNew(), table[i]);
}

void PutCrewRow(RecordSet& records, int row, const CrewRec& crew) { putRow(records, row, crewCols(), crew); }

void SetCrew(const RecordSet& records, std::vector<CrewRec>& table, const QString& sessionName)
{
    setTable(records, crewCols(), table, 1, sourceStamp<CrewRec>(sessionName));
}

// Display, point and segment tables are shown and rebuilt from row 0, with no source stamp.
void GetViews(RecordSet& records, const std::vector<ViewRec>& table) { getTable(records, viewCols(), table, 0); }

void SetViews(const RecordSet& records, std::vector<ViewRec>& table) { setTable(records, viewCols(), table, 0); }

void GetBoat(RecordSet& records, const std::vector<BoatRec>& table) { getTable(records, boatCols(), table, 1); }

void SetBoat(const RecordSet& records, std::vector<BoatRec>& table, const QString& sessionName)
{
    setTable(records, boatCols(), table, 1, sourceStamp<BoatRec>(sessionName));
}

void GetDesc(RecordSet& records, const std::vector<SampleRec>& table) { getTable(records, descCols(), table, 1); }

void SetDesc(const RecordSet& records, std::vector<SampleRec>& table, const QString& sessionName)
{
    setTable(records, descCols(), table, 1, sourceStamp<SampleRec>(sessionName));
}

void GetDots(RecordSet& records, const std::vector<VidDotRec>& table) { getTable(records, dotCols(), table, 0); }

void SetDots(const RecordSet& records, std::vector<VidDotRec>& table) { setTable(records, dotCols(), table, 0); }

void GetSegs(RecordSet& records, const std::vector<VidSegRec>& table) { getTable(records, segCols(), table, 0); }

void SetSegs(const RecordSet& records, std::vector<VidSegRec>& table) { setTable(records, segCols(), table, 0); }

} // namespace mGridTables
