// Rows of the crew, channel, boat, display, descriptor and curve sections.
#include "core/mTextIO.h"
#include "core/mTextIO_fields.h"

#include "core/mGlobFunc.h"
#include "platform/NumText.h"

#include <vector>

namespace mTextIO {

using namespace fields;

namespace {

const std::vector<Col<CrewRec>>& crewCols()
{
    static const std::vector<Col<CrewRec>> c = {
        Num(&CrewRec::Seat, u"0"),         Num(&CrewRec::Side, u"0"),
        Txt(&CrewRec::Name),               Txt(&CrewRec::RowerID),
        Num(&CrewRec::Height, u"0.00"),    Num(&CrewRec::Weight, u"0.00"),
        Txt(&CrewRec::Coach),              Txt(&CrewRec::Club),
        Txt(&CrewRec::Sex),                Txt(&CrewRec::WeightGroup),
        Date(&CrewRec::BirthDate),         Date(&CrewRec::RowingStartDate),
        Auto(&CrewRec::Foot),              Auto(&CrewRec::Shank),
        Auto(&CrewRec::Thigh),             Auto(&CrewRec::Trunk),
        Auto(&CrewRec::TrunkFlex),         Auto(&CrewRec::Head),
        Auto(&CrewRec::UpperArm),          Auto(&CrewRec::ForeArm),
        Auto(&CrewRec::Wrist),             Auto(&CrewRec::ShouldersWidth),
        Num(&CrewRec::AnkleFlexion, u"0"), Num(&CrewRec::AnkleExtension, u"0"),
        Auto(&CrewRec::HipsToSeat),
    };
    return c;
}

const std::vector<Col<ChannelRec>>& channelCols()
{
    static const std::vector<Col<ChannelRec>> c = {
        Txt(&ChannelRec::ParamID),
        Num(&ChannelRec::Seat, u"0"),
        Num(&ChannelRec::Side, u"0"),
        Num(&ChannelRec::Mode, u"0"),
        Num(&ChannelRec::Lever, u"0.00"),
        Digits(&ChannelRec::Q0, 6),
        Digits(&ChannelRec::Q1, 9),
        Digits(&ChannelRec::Q2, 6),
        Num(&ChannelRec::Min, u"0.00"),
        Num(&ChannelRec::Max, u"0.00"),
        Num(&ChannelRec::Visible, u"0"),
        Num(&ChannelRec::Rmain, u"0.000000"),
        Num(&ChannelRec::Log0, u"0.000"),
        Num(&ChannelRec::ProcMode, u"0"),
        Num(&ChannelRec::Threshold, u"0.0000"),
        Digits(&ChannelRec::Qup0, 8),
        Digits(&ChannelRec::Qup1, 8),
        Digits(&ChannelRec::Qup2, 8),
        Digits(&ChannelRec::Qdn0, 6),
        Digits(&ChannelRec::Qdn1, 8),
        Digits(&ChannelRec::Qdn2, 8),
        Num(&ChannelRec::Rup, u"0.000000"),
        Num(&ChannelRec::Rdn, u"0.000000"),
        Txt(&ChannelRec::SensorID),
        Txt(&ChannelRec::RefTabFN),
    };
    return c;
}

const std::vector<Col<BoatRec>>& boatCols()
{
    static const std::vector<Col<BoatRec>> c = [] {
        std::vector<Col<BoatRec>> v = {
            Num(&BoatRec::Seat, u"0"),
            Num(&BoatRec::Side, u"0"),
            Num(&BoatRec::OarInboard, u"0.000"),
            Num(&BoatRec::OarLength, u"0.000"),
            Num(&BoatRec::BladeLength, u"0.000"),
            Num(&BoatRec::BladeArea, u"0.0"),
            Num(&BoatRec::OarPitchR, u"0.0"),
            Digits(&BoatRec::OarPitchL, 8),
        };
        for (float BoatRec::*m :
             {&BoatRec::OarCMTop, &BoatRec::OarMass, &BoatRec::XFootToes, &BoatRec::XSeat, &BoatRec::YFootToes,
              &BoatRec::YSeat, &BoatRec::GateHeightR, &BoatRec::GateHeightL, &BoatRec::HalfSpan, &BoatRec::BoatWidth,
              &BoatRec::FootWidth, &BoatRec::FootSize, &BoatRec::SlidesLength, &BoatRec::FootAngle,
              &BoatRec::SlidesAngle, &BoatRec::GatePitchR0, &BoatRec::GatePitchR90, &BoatRec::GatePitchL0,
              &BoatRec::GatePitchL90, &BoatRec::Reserved})
            v.push_back(Digits(m, 4));
        v.push_back(Txt(&BoatRec::OarType));
        v.push_back(Txt(&BoatRec::Comment));
        return v;
    }();
    return c;
}

const std::vector<Col<ViewRec>>& viewCols()
{
    static const std::vector<Col<ViewRec>> c = {
        Num(&ViewRec::Seat, u"0"),         Txt(&ViewRec::ID),
        Num(&ViewRec::Mode, u"0"),         Num(&ViewRec::Oper, u"0"),
        Num(&ViewRec::AverMode, u"0"),     Num(&ViewRec::Color, u"0"),
        Num(&ViewRec::Options, u"0"),      Num(&ViewRec::MinXPar, u"0.000"),
        Num(&ViewRec::MaxXPar, u"0.000"),  Num(&ViewRec::MinYPar, u"0.000"),
        Num(&ViewRec::MaxYPar, u"0.000"),  Num(&ViewRec::X1, u"0.000"),
        Num(&ViewRec::Y1, u"0.000"),       Num(&ViewRec::X2, u"0.000"),
        Num(&ViewRec::Y2, u"0.000"),       Num(&ViewRec::Offset, u"0"),
        TxtNoQuotes(&ViewRec::Arguments),  TxtNoQuotes(&ViewRec::Functions),
        TxtNoQuotes(&ViewRec::Criteria),   TxtNoQuotes(&ViewRec::CritSTD),
        TxtNoQuotes(&ViewRec::DiamFontXY),
    };
    return c;
}

const std::vector<Col<SampleRec>>& descCols()
{
    static const std::vector<Col<SampleRec>> c = {
        Txt(&SampleRec::SampleID),          Num(&SampleRec::ParCount, u"0"),
        Num(&SampleRec::DataCount, u"0"),   Num(&SampleRec::TestTime, u"0.00"),
        Num(&SampleRec::StrokeCount, u"0"), Num(&SampleRec::BadStrokes, u"0"),
        Num(&SampleRec::Rate, u"0.0000"),   Num(&SampleRec::RateDev, u"0.0000"),
        Num(&SampleRec::Start, u"0.00"),    Num(&SampleRec::Finish, u"0.00"),
        Num(&SampleRec::DistReal, u"0.00"), Txt(&SampleRec::Comment),
        Num(&SampleRec::TimeReal, u"0.00"), Txt(&SampleRec::RawFN),
        Txt(&SampleRec::PrimFN),            Num(&SampleRec::VideoStrN, u"0"),
        Txt(&SampleRec::VideoFN),
    };
    return c;
}

template <class R>
void writeRow(LineWriter& out, const std::vector<Col<R>>& cols, const R& row)
{
    for (const Col<R>& c : cols)
        WriteCol(c, row, out);
    out.EndLine();
}

// Reads the TAB-ended fields of a crew, channel or boat row: field numbers start at
// `first` (0 when an old-layout name leads the row), field 0 and fields past the
// table are not stored. Returns false at a number out of its field's range when
// `stopOnRange` is set (the row is left part-read).
template <class R>
bool readScannedRow(const std::vector<QStringView>& f, const std::vector<Col<R>>& cols, R& row, int first,
                    bool stopOnRange)
{
    const int ended = int(f.size()) - 1; // fields a TAB ends
    for (int j = 0; j < ended; ++j) {
        const int n = j + first;
        if (n < 1 || n > int(cols.size()))
            continue;
        if (!ReadCol(cols[size_t(n - 1)], row, f[size_t(j)]) && stopOnRange)
            return false;
    }
    return true;
}

// True when the line closes a crew, channel or boat section. Old-layout rows lead
// with the session's name, which may itself be "End": such a row has fields
// after its first, the closing line none.
bool closesRows(QStringView line, bool nameLeads)
{
    if (!IsEndLine(line))
        return false;
    if (!nameLeads)
        return true;
    for (QChar c : line.mid(FirstField(line).size()))
        if (c != u'\t' && !c.isSpace())
            return false;
    return true;
}

// Shared frame of the crew, channel and boat readers: rows from 1 until the
// closing line (closesRows), or until the end of the file has been reached
// after reading a line (that last line is not stored). The table is re-sized
// to each row as it comes, keeping what earlier rows held. `row` stores one
// line and returns false to end the section.
template <class R, class F>
bool readRows(LineReader& in, std::vector<R>& table, bool nameLeads, F row)
{
    if (in.AtEnd())
        return true;
    QStringView line = in.Next();
    int r = 1;
    while (!closesRows(line, nameLeads) && !in.AtEnd()) {
        table.resize(size_t(r) + 1);
        if (!row(table[size_t(r)], r, line))
            return false;
        line = in.Next();
        ++r;
    }
    return true;
}

} // namespace

// ---- "Crew" ----

void ReadCrewSection(LineReader& in, std::vector<CrewRec>& crew)
{
    readRows(in, crew, false, [](CrewRec& row, int r, QStringView line) {
        gCrewN = int16_t(r);
        row.Source = gFileTitle;
        const std::vector<QStringView> f = SplitFields(line);
        readScannedRow(f, crewCols(), row, 1, false);
        // A row that stops after the weight without its TAB still carries the weight.
        if (f.size() == 6)
            TakeSingle(f[5], row.Weight);
        return true;
    });
}

void WriteCrewSection(LineWriter& out, const std::vector<CrewRec>& crew)
{
    out.Line(QStringLiteral("Crew"));
    for (size_t r = 1; r < crew.size(); ++r)
        writeRow(out, crewCols(), crew[r]);
    out.Line(QStringLiteral("End"));
}

// ---- "Calibr" ----

void ReadCalibrSection(LineReader& in, SessionRec& rec)
{
    const int first = rec.Main.SysMode == 0 ? 0 : 1;
    const bool whole = readRows(in, rec.Calibr, first == 0, [&](ChannelRec& row, int r, QStringView line) {
        row.Chan = r;
        row.Source = gFileTitle;
        return readScannedRow(SplitFields(line), channelCols(), row, first, true);
    });
    // A section cut short by a bad number leaves the count as it was, as does one
    // without rows read into a table never created.
    if (whole && !rec.Calibr.empty())
        rec.Main.ChanCount = int16_t(UBound(rec.Calibr));
}

void WriteCalibrSection(LineWriter& out, const SessionRec& rec)
{
    out.Line(QStringLiteral("Calibr"));
    for (size_t r = 1; r < rec.Calibr.size(); ++r) {
        if (rec.Main.SysMode == 0)
            out.Text(rec.Sess.SessName);
        writeRow(out, channelCols(), rec.Calibr[r]);
    }
    out.Line(QStringLiteral("End"));
}

// ---- "Boat" ----

void ReadBoatSection(LineReader& in, SessionRec& rec)
{
    const int first = rec.Main.SysMode == 0 ? 0 : 1;
    readRows(in, rec.Boat, first == 0, [&](BoatRec& row, int, QStringView line) {
        row.Source = gFileTitle;
        return readScannedRow(SplitFields(line), boatCols(), row, first, true);
    });
}

void WriteBoatSection(LineWriter& out, const SessionRec& rec)
{
    out.Line(QStringLiteral("Boat"));
    for (size_t r = 1; r < rec.Boat.size(); ++r) {
        if (rec.Main.SysMode == 0)
            out.Text(rec.Sess.SessName);
        writeRow(out, boatCols(), rec.Boat[r]);
    }
    out.Line(QStringLiteral("End"));
}

// ---- "View1", "View3", "View4" ----

namespace {

std::vector<ViewRec>* viewTable(SessionRec& rec, int16_t view)
{
    switch (view) {
    case 1: return &rec.View1;
    case 3: return &rec.View3;
    case 4: return &rec.View4;
    default: return nullptr;
    }
}

} // namespace

void ReadViewSection(LineReader& in, SessionRec& rec, int16_t view)
{
    std::vector<ViewRec> rows;
    if (!in.AtEnd()) {
        QStringView line = in.Next();
        while (!IsEndLine(line) && !in.AtEnd()) {
            ViewRec& row = rows.emplace_back();
            const std::vector<QStringView> f = SplitFields(line);
            for (size_t k = 0; k < f.size() && k < viewCols().size(); ++k)
                ReadCol(viewCols()[k], row, f[k]);
            line = in.Next();
        }
    }
    std::vector<ViewRec>* table = viewTable(rec, view);
    if (!table)
        return;
    *table = std::move(rows);
    // A section without rows leaves no table, and the count as it was.
    if (view == 1 && !rec.View1.empty())
        rec.Main.View1Count = int16_t(UBound(rec.View1));
}

void WriteViewSection(LineWriter& out, const SessionRec& rec, int16_t view)
{
    const std::vector<ViewRec>* table = viewTable(const_cast<SessionRec&>(rec), view);
    if (!table)
        return;
    // A table never created gives only the closing line, which the reader passes over.
    if (!table->empty())
        out.Line(QStringLiteral("View") + QString::number(view));
    for (const ViewRec& row : *table)
        writeRow(out, viewCols(), row);
    out.Line(QStringLiteral("End"));
}

// ---- "Desc" ----

void ReadDescSection(LineReader& in, SessionRec& rec, const QString& mode)
{
    if (mode == u"Non" || in.AtEnd())
        return;
    QStringView line = in.Next();
    int i = 0;
    while (!IsEndLine(line) && !in.AtEnd()) {
        ++i;
        rec.Desc.resize(size_t(i) + 1);
        SampleRec& row = rec.Desc[size_t(i)];
        row.Source = gFileTitle;
        const std::vector<QStringView> f = SplitFields(line);
        for (size_t k = 0; k < f.size() && k < descCols().size(); ++k)
            ReadCol(descCols()[k], row, f[k]);
        line = in.Next();
    }
}

void WriteDescSection(LineWriter& out, const SessionRec& rec)
{
    out.Line(QStringLiteral("Desc"));
    for (size_t r = 1; r < rec.Desc.size(); ++r)
        writeRow(out, descCols(), rec.Desc[r]);
    out.Line(QStringLiteral("End"));
}

// ---- curves: "Data", "Calc", "STD", "Models" ----

void ReadDataSection(LineReader& in, std::vector<ColumnRec>& cols, const QString& mode, const SessionRec& owner)
{
    if (mode == u"Non" || in.AtEnd())
        return;
    QStringView line = in.Next();
    size_t r = 1;
    bool any = false;
    // Rows come grouped by sample: remember the last look-up.
    QString lastID;
    int16_t lastN = -1;
    bool looked = false;
    while (!IsEndLine(line) && !in.AtEnd()) {
        any = true;
        const std::vector<QStringView> f = SplitFields(line);
        const QStringView id = f[0];
        if (!looked || id != lastID) {
            lastID = id.toString();
            lastN = FindDescPoints(owner, lastID);
            looked = true;
        }
        const int n = lastN;
        if (n > 0 && f.size() >= size_t(n) + 5) {
            if (cols.size() != r + 1)
                cols.resize(r + 1);
            ColumnRec& row = cols[r];
            row.Source = gFileTitle;
            row.SampleID = lastID;
            row.ParamID = f[1].toString();
            TakeInt16(f[2], row.Seat);
            TakeInt16(f[3], row.Side);
            row.Values.assign(size_t(n) + 1, 0.0);
            for (int k = 0; k <= n; ++k)
                row.Values[size_t(k)] = FieldVal(f[size_t(4 + k)]);
            ++r;
        }
        line = in.Next();
    }
    // A section with rows leaves exactly the rows kept; an empty one leaves the table alone.
    if (any)
        cols.resize(r);
}

void WriteDataSection(LineWriter& out, const std::vector<ColumnRec>& cols, const QString& name,
                      const SessionRec& owner)
{
    if (cols.empty())
        return;
    out.Line(name);
    const QString seatPattern = QStringLiteral("0");
    const QString* lastID = nullptr;
    int m = -1;
    for (size_t r = 1; r < cols.size(); ++r) {
        const ColumnRec& c = cols[r];
        if (!lastID || c.SampleID != *lastID) {
            m = FindDescPoints(owner, c.SampleID);
            lastID = &c.SampleID;
        }
        if (m <= 0)
            continue;
        out.Text(c.SampleID);
        out.Text(c.ParamID);
        out.Field(NumText::Format(c.Seat, seatPattern));
        out.Field(NumText::Format(c.Side, seatPattern));
        // Always the descriptor's count of values: a shorter row could not be read
        // back. Values the curve lacks are written as 0, what a missing field reads as.
        for (size_t k = 0; k <= size_t(m); ++k)
            out.Auto(k < c.Values.size() ? c.Values[k] : 0.0);
        out.EndLine();
    }
    out.Line(QStringLiteral("End"));
}

} // namespace mTextIO
