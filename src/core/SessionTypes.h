// The session record: the in-memory form of one session data file.
// Tables Crew, Calibr, Boat, Desc, DataCols, StdCols and ModelCols are 1-based
// (element 0 unused, a table of n rows has n + 1 elements); the display tables
// and the video tables are 0-based. An empty vector is a table never created.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/NumText.h"

// The session-wide settings of one data file; every number starts at 0, every flag false and every
// text empty, so a record never read holds no channels, crew or samples.
struct MainRec {
    int16_t SysMode = 0;
    int16_t Slaves = 0;
    int16_t SlaveChans = 0;
    int16_t KeyMode = 0;
    QString KeyChanID;
    float Threshold = 0;
    int16_t ChanCount = 0;
    int16_t View1Count = 0;
    int16_t CrewCount = 0;
    int16_t SampleCount = 0;
    double SamplePeriod = 0;
    bool Wireless = false;
};

struct SessInfoRec {
    QString SessName;
    // Starts at NumText::ZeroDate() rather than a null QDate, so a session never given a date
    // holds that date, as the crew dates below do.
    QDate SessDate = NumText::ZeroDate();
    QString Place;
    QString Coach;
    QString Gender;
    QString Category;
    QString BoatType;
    QString AgeGroup;
    QString SessNum;
    float AirTemp = 0;
    float WaterTemp = 0;
    float TestDistance = 0;
    QString Comment;
    QString BoatMake;
    float BoatMass = 0;
    float BoatHeight = 0;
    float BoatLength = 0;
    float Spare1 = 0;
    float Spare2 = 0;
};

// One row of the Crew table, which is 1-based: crew row i is Crew[i], and Crew[0] is never a
// rower.
struct CrewRec {
    QString Source;
    int16_t Seat = 0;
    int16_t Side = 0;
    QString Name;
    QString RowerID;
    float Height = 0;
    float Weight = 0;
    QString Coach;
    QString Club;
    QString Sex;
    QString WeightGroup;
    QDate BirthDate = NumText::ZeroDate();
    QDate RowingStartDate = NumText::ZeroDate();
    float Foot = 0;
    float Shank = 0;
    float Thigh = 0;
    float Trunk = 0;
    float TrunkFlex = 0;
    float Head = 0;
    float UpperArm = 0;
    float ForeArm = 0;
    float Wrist = 0;
    float ShouldersWidth = 0;
    float AnkleFlexion = 0;
    float AnkleExtension = 0;
    float HipsToSeat = 0;

    // The defaulted equality compares every member in declaration order, texts, dates and
    // measurements alike, so two rows are equal only when all of them match; floats compare
    // exactly, so a field holding NaN makes a row unequal even to itself.
    bool operator==(const CrewRec&) const = default;
};

// One row of the 1-based Calibr table; its doubles keep full precision where the crew and boat
// rows hold floats.
struct ChannelRec {
    int32_t Chan = 0;
    QString Source;
    QString ParamID;
    int16_t Seat = 0;
    int16_t Side = 0;
    int16_t Mode = 0;
    double Lever = 0;
    double Q0 = 0;
    double Q1 = 0;
    double Q2 = 0;
    double Min = 0;
    double Max = 0;
    int16_t Visible = 0;
    double Rmain = 0;
    double Log0 = 0;
    int16_t ProcMode = 0;
    double Threshold = 0;
    double Qup0 = 0;
    double Qup1 = 0;
    double Qup2 = 0;
    double Qdn0 = 0;
    double Qdn1 = 0;
    double Qdn2 = 0;
    double Rup = 0;
    double Rdn = 0;
    QString SensorID;
    QString RefTabFN;

    // Equality as CrewRec's: all members, doubles compared exactly.
    bool operator==(const ChannelRec&) const = default;
};

struct BoatRec {
    QString Source;
    int16_t Seat = 0;
    int16_t Side = 0;
    float OarInboard = 0;
    float OarLength = 0;
    float BladeLength = 0;
    float BladeArea = 0;
    float OarPitchR = 0;
    float OarPitchL = 0;
    float OarCMTop = 0;
    float OarMass = 0;
    float XFootToes = 0;
    float XSeat = 0;
    float YFootToes = 0;
    float YSeat = 0;
    float GateHeightR = 0;
    float GateHeightL = 0;
    float HalfSpan = 0;
    float BoatWidth = 0;
    float FootWidth = 0;
    float FootSize = 0;
    float SlidesLength = 0;
    float FootAngle = 0;
    float SlidesAngle = 0;
    float GatePitchR0 = 0;
    float GatePitchR90 = 0;
    float GatePitchL0 = 0;
    float GatePitchL90 = 0;
    float Reserved = 0;
    QString OarType;
    QString Comment;

    // Equality as CrewRec's: every float and both texts must match.
    bool operator==(const BoatRec&) const = default;
};

// One row of the 0-based display tables View1, View3, View4 and View5, unlike the 1-based crew,
// channel and boat tables.
struct ViewRec {
    int32_t Seat = 0;
    QString ID;
    int16_t Mode = 0;
    int16_t Oper = 0;
    int16_t AverMode = 0;
    int32_t Color = 0;
    float Options = 0;
    float MinXPar = 0;
    float MaxXPar = 0;
    float MinYPar = 0;
    float MaxYPar = 0;
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    int16_t Offset = 0;
    QString Arguments;
    QString Functions;
    QString Criteria;
    QString CritSTD;
    QString DiamFontXY;

    bool operator==(const ViewRec&) const = default;
};

// One row of the 1-based Desc table; unlike the crew, channel, boat and view rows it has no
// defaulted equality, so it cannot be compared with ==.
struct SampleRec {
    QString Source;
    QString SampleID;
    int16_t ParCount = 0;
    int16_t DataCount = 0;
    double TestTime = 0;
    int16_t StrokeCount = 0;
    int16_t BadStrokes = 0;
    double Rate = 0;
    double RateDev = 0;
    double Start = 0;
    double Finish = 0;
    double DistReal = 0;
    QString Comment;
    double TimeReal = 0;
    QString RawFN;
    QString PrimFN;
    int16_t VideoStrN = 0;
    QString VideoFN;
};

// One column of the 1-based DataCols, StdCols or ModelCols tables.
struct ColumnRec {
    QString Source;
    QString SampleID;
    QString ParamID;
    int16_t Seat = 0;
    int16_t Side = 0;
    // Holds DataCount + 1 values: a sample with DataCount 50 has Values[0] to Values[50], 51 in
    // all.
    std::vector<double> Values; // 0-based: 0 to the sample's DataCount
};

// Video digitising tables kept with the session they were read from.
struct VideoIDRec {
    QString SampleID;
    QString VideoFN;
    int16_t Reserved1 = 0;
    int32_t Saved = 0;
    int32_t FrameCount = 0;
    float Duration = 0;
    int32_t PointsUBound = 0;
    float Reserved2 = 0;
    float Reserved3 = 0;
};

struct VidPoint {
    float X = 0;
    float Y = 0;
};

// One track of the 0-based VidCoords or VidAngles tables.
struct VidTrackRec {
    QString SampleID;
    QString PointID;
    int32_t FrameCount = 0;
    int32_t LastFrame = 0;
    // Holds FrameCount + 1 points: FrameCount 250 gives Points[0] to Points[250].
    std::vector<VidPoint> Points; // 0 to FrameCount
};

struct VidDigitRec {
    std::vector<VideoIDRec> VideoID;
    std::vector<VidTrackRec> VidCoords;
    std::vector<VidTrackRec> VidAngles;
};

struct VidDotRec {
    QString PointID;
    QString PointName;
    int16_t IsAngle = 0;
    int16_t StartCount = 0;
    int16_t EndCount = 0;
    std::vector<int16_t> StartSegs;
    std::vector<int16_t> EndSegs;
    float X = 0;
    float Y = 0;
    float Angle = 0;
};

struct VidSegRec {
    QString SegmentID;
    QString SegmentName;
    QString StartPointID;
    QString EndPointID;
    int32_t StartPointN = 0;
    int32_t EndPointN = 0;
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
};

// A table left as an empty vector was never created; a 1-based table of n rows holds n + 1
// elements, with element 0 unused.
struct SessionRec {
    MainRec Main;
    SessInfoRec Sess;
    std::vector<CrewRec> Crew;        // 1-based
    std::vector<ChannelRec> Calibr;   // 1-based
    std::vector<BoatRec> Boat;        // 1-based
    std::vector<ViewRec> View1;       // 0-based
    std::vector<ViewRec> View3;       // 0-based
    std::vector<ViewRec> View4;       // 0-based
    std::vector<ViewRec> View5;       // 0-based; no file section holds it
    std::vector<SampleRec> Desc;      // 1-based
    std::vector<ColumnRec> DataCols;  // 1-based
    std::vector<ColumnRec> StdCols;   // 1-based
    std::vector<ColumnRec> ModelCols; // 1-based
    // Video digitising tables of this session's file.
    VidDigitRec VidDigit;
    std::vector<VidDotRec> VidDots;   // 0-based
    std::vector<VidSegRec> VidSegs;   // 0-based
};

// Upper bound of a 1-based table (element 0 unused); -1 for a table never created.
template <typename T>
inline int UBound(const std::vector<T>& v)
{
    // Size less one, as an int. For a 1-based table this is its row count and its last row: a
    // table of 3 rows has 4 elements, giving 3. A table holding only element 0 gives 0, created
    // but with no rows, and an empty one gives -1. For a 0-based table the same value is its last
    // index.
    return int(v.size()) - 1;
}
