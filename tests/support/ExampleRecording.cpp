#include "support/ExampleRecording.h"

#include "core/mGlobData.h"
#include "core/TextLines.h"
#include "core/mTextIO.h"
#include "platform/NumText.h"
#include "support/UnitSimulator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace ExampleRecording {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDT = 0.04;            // 25 samples a second: the crew's rhythm is counted in these
constexpr int64_t kStartMs = 600000;    // the unit's clock when the recording began

// Raw units of the channels, as the channel table converts them back.
constexpr double kAngleZero = -90; // degrees
constexpr double kForceGain = 0.1;                    // newtons
constexpr double kAccGain = 0.001;                    // m/s2, offset-coded
constexpr double kMetreGain = 0.0001;                 // seat and trunk, m, offset-coded tenths of a millimetre
constexpr double kSpeedGain = 0.001;                  // m/s
constexpr double kLever = 0.88;                       // inboard of the angle channels, m
// The live graphs draw an oar angle as the handle's arc on its lever (metres):
// their ranges of angle are those arcs, about -72 to +46 degrees. The report
// keeps the angle itself on its x axis, in degrees.
constexpr double kArcMin = -1.1, kArcMax = 0.7;
// The seat turns at the catch a little before the handle.
constexpr double kSeatLead = 0.02;

// One stroke of the crew's rhythm: its length in samples (a whole number, so
// every catch falls on a sample) and its drive time.
struct Stroke {
    int Samples = 75;
    double Drive = 1.0;
    double PeakForce = 520;
    double Speed = 3.6; // mean boat speed
    double TrunkTurn = 0.96; // the trunk stops opening a little before the handle's finish
};

Stroke strokeOf(int k)
{
    // Ten strokes at about 20 a minute, sixteen at 26, fourteen at 32, with
    // the small stroke-to-stroke differences of a real crew.
    static const int wobble[7] = {0, 1, -1, 0, 2, -1, 1};
    const int piece = k % kStrokes;
    Stroke s;
    double rate;
    if (piece < 10) {
        s.Samples = 75;
        rate = 20;
    } else if (piece < 26) {
        s.Samples = 58;
        rate = 26;
    } else {
        s.Samples = 47;
        rate = 32;
    }
    s.Samples += wobble[k % 7];
    s.Drive = 1.05 - 0.012 * (rate - 20);
    s.PeakForce = 480 + 9 * (rate - 20) + 6 * wobble[(k + 3) % 7];
    s.Speed = 3.5 + 0.06 * (rate - 20);
    s.TrunkTurn = s.Drive - 0.04 + 0.01 * wobble[(k + 5) % 7];
    return s;
}

// Boat acceleration over the cycle, phase 0 to 1 from the catch, before its mean is taken off.
double rawAcceleration(double t, const Stroke& s)
{
    const double period = s.Samples * kDT;
    if (t < s.Drive) {
        const double u = t / s.Drive;
        return 3.2 * std::sin(kPi * u) - 4.5 * std::exp(-std::pow(u / 0.07, 2));
    }
    const double v = (t - s.Drive) / (period - s.Drive);
    return -1.2 * std::sin(kPi * v) + 0.6 * std::sin(2 * kPi * v);
}

struct Sample {
    double AngleP = 0, AngleS = 0, ForceP = 0, ForceS = 0, Acc = 0, Seat = 0, Trunk = 0;
    double Speed = 0;
};

// Seat position (m) at time t of the stroke: forward at the catch, the legs
// done at about 60 % of the drive, back forward over the recovery.
double seatAt(double t, const Stroke& s)
{
    const double period = s.Samples * kDT;
    if (t >= period)
        t -= period;
    if (t < s.Drive)
        return 0.6 * (1 - std::cos(kPi * std::min(1.0, t / s.Drive * 1.5))) / 2;
    const double v = (t - s.Drive) / (period - s.Drive);
    return 0.6 - 0.6 * (1 - std::cos(kPi * v)) / 2;
}

// Trunk position (m): leant forward at the catch, open at its turn near the finish.
double trunkAt(double t, const Stroke& s)
{
    const double period = s.Samples * kDT;
    if (t < s.TrunkTurn)
        return -0.25 + 0.5 * (1 - std::cos(kPi * t / s.TrunkTurn)) / 2;
    const double v = (t - s.TrunkTurn) / (period - s.TrunkTurn);
    return 0.25 - 0.5 * (1 - std::cos(kPi * v)) / 2;
}

Sample sampleAt(double t, const Stroke& s, double accMean)
{
    const double period = s.Samples * kDT;
    Sample o;
    auto angle = [&](double tt) {
        if (tt < s.Drive)
            return -60 + 95 * (1 - std::cos(kPi * tt / s.Drive)) / 2;
        const double v = (tt - s.Drive) / (period - s.Drive);
        return 35 - 95 * (1 - std::cos(kPi * v)) / 2;
    };
    o.AngleP = angle(t);
    // Starboard follows a little behind and a little shorter at the finish.
    o.AngleS = angle(std::max(t - 0.02, 0.0)) * 0.98;
    if (t < s.Drive) {
        const double u = t / s.Drive;
        o.ForceP = s.PeakForce * std::pow(std::sin(kPi * u), 1.5);
        o.ForceS = 0.96 * o.ForceP;
    }
    o.Seat = seatAt(t + kSeatLead, s);
    o.Trunk = trunkAt(t, s);
    o.Acc = rawAcceleration(t, s) - accMean;
    return o;
}

int32_t toRaw(double v) { return int32_t(std::lround(v)); }

} // namespace

QString SessionName(const Unit& unit)
{
    const QString name = QString::fromLatin1(kSessionName);
    return unit.Hz == 25 ? name : name + QStringLiteral("_%1Hz").arg(unit.Hz);
}

SessionRec Session(const Unit& unit)
{
    SessionRec r;
    const QString name = SessionName(unit);
    r.Main.SysMode = 61;
    r.Main.ChanCount = 16;
    r.Main.SampleCount = 1;
    r.Main.SamplePeriod = 1.0 / unit.Hz;
    r.Main.KeyMode = 2; // the stroke starts at the catch, the lowest oar angle
    r.Main.KeyChanID = QStringLiteral("A1");
    r.Main.Threshold = -40;

    r.Sess.SessName = name;
    r.Sess.SessDate = QDate(2024, 5, 18);
    r.Sess.Place = QStringLiteral("Lake course");
    r.Sess.Coach = QStringLiteral("Coach");
    r.Sess.Gender = QStringLiteral("M");
    r.Sess.Category = QStringLiteral("H");
    r.Sess.BoatType = QStringLiteral("1x");
    r.Sess.AgeGroup = QStringLiteral("A");
    r.Sess.SessNum = QStringLiteral("1");
    r.Sess.AirTemp = 18;
    r.Sess.WaterTemp = 16;
    r.Sess.TestDistance = 500;
    r.Sess.Comment = QStringLiteral("Example: step test at 20, 26 and 32 strokes a minute");
    if (unit.Hz != 25)
        r.Sess.Comment += QStringLiteral(", %1 samples a second").arg(unit.Hz);
    r.Sess.BoatMake = QStringLiteral("Example boat");
    r.Sess.BoatMass = 14;
    r.Sess.BoatHeight = 300;
    r.Sess.BoatLength = 8.2f;

    CrewRec c;
    c.Seat = 1;
    c.Side = 0;
    c.Name = QStringLiteral("Example Rower");
    c.RowerID = QStringLiteral("R001");
    c.Height = 1.90f;
    c.Weight = 88;
    c.Coach = QStringLiteral("Coach");
    c.Club = QStringLiteral("Example Club");
    c.Sex = QStringLiteral("M");
    c.WeightGroup = QStringLiteral("H");
    c.BirthDate = QDate(1998, 3, 12);
    c.RowingStartDate = QDate(2011, 9, 1);
    c.Foot = 0.27f;
    c.Shank = 0.46f;
    c.Thigh = 0.48f;
    c.Trunk = 0.62f;
    c.Head = 0.24f;
    c.UpperArm = 0.33f;
    c.ForeArm = 0.29f;
    c.Wrist = 0.08f;
    c.ShouldersWidth = 0.42f;
    c.HipsToSeat = 0.1f;
    r.Crew = {CrewRec{}, c};

    struct Chan {
        const char* id;
        int seat, side, mode;
        double q0, q1, min, max;
        int visible;
    };
    // Elements 1 to 16 of a master packet: oar angles and handle forces of
    // both oars, boat acceleration, seat and trunk positions, vertical
    // acceleration and rotation, then the GPS block (heading, satellites, position, speed,
    // distance). Elements 5 to 10 arrive offset-coded: their zero is 8192.
    // Seat and trunk are channels 6 and 7, where the catch-training panel
    // looks for them by default.
    const double z = -8192;
    const Chan chans[16] = {
        {"A1", 1, 3, 1, kAngleZero, unit.AngleStep, -70, 50, 1},
        {"A2", 1, 4, 1, kAngleZero, unit.AngleStep, -70, 50, 1},
        {"H1", 1, 3, 0, 0, kForceGain, 0, 800, 1},
        {"H2", 1, 4, 0, 0, kForceGain, 0, 800, 1},
        {"Ab", 0, 0, 0, z * kAccGain, kAccGain, -6, 6, 1},
        {"S1", 1, 0, 0, z * kMetreGain, kMetreGain, -0.05, 0.7, 1},
        {"T1", 1, 0, 0, z * kMetreGain, kMetreGain, -0.4, 0.4, 1},
        {"Az", 0, 0, 0, z * kAccGain, kAccGain, -3, 3, 0},
        {"Rr", 0, 0, 0, z * 0.1, 0.1, -50, 50, 0},
        {"Ry", 0, 0, 0, z * 0.1, 0.1, -50, 50, 0},
        {"Hd", 0, 0, 0, 0, 0.1, 0, 360, 0},
        {"Sat", 0, 0, 0, 0, 1, 0, 20, 0},
        {"Lat", 0, 0, 0, 0, 1e-6, 0, 90, 0},
        {"Lon", 0, 0, 0, 0, 1e-6, 0, 180, 0},
        {"Vs", 0, 0, 0, 0, kSpeedGain, 0, 7, 1},
        {"Ds", 0, 0, 0, 0, 1, 0, 1000, 0},
    };
    r.Calibr.assign(1, ChannelRec{});
    for (int i = 0; i < 16; ++i) {
        ChannelRec ch;
        ch.Chan = i + 1;
        ch.ParamID = QString::fromLatin1(chans[i].id);
        ch.Seat = int16_t(chans[i].seat);
        ch.Side = int16_t(chans[i].side);
        ch.Mode = int16_t(chans[i].mode);
        ch.Lever = chans[i].mode == 1 ? kLever : 0;
        ch.Q0 = chans[i].q0;
        ch.Q1 = chans[i].q1;
        ch.Min = chans[i].min;
        ch.Max = chans[i].max;
        ch.Visible = int16_t(chans[i].visible);
        ch.SensorID = QStringLiteral("EX%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        r.Calibr.push_back(ch);
    }

    BoatRec b;
    b.Seat = 1;
    b.OarInboard = float(kLever);
    b.OarLength = 2.89f;
    b.BladeLength = 0.47f;
    b.BladeArea = 800;
    b.OarPitchR = 4;
    b.OarPitchL = 4;
    b.XFootToes = -250;
    b.XSeat = 1200;
    b.GateHeightR = 150;
    b.GateHeightL = 150;
    b.HalfSpan = 0.8f;
    b.SlidesLength = 750;
    b.FootAngle = 42;
    b.OarType = QStringLiteral("Smoothie");
    r.Boat = {BoatRec{}, b};

    // Display tables: four graphs of the live panels, two of the report, three of the player.
    auto view = [](int seat, const char* id, int mode, double minX, double maxX, double minY, double maxY, double x1,
                   double y1, double x2, double y2, const char* args, int color) {
        ViewRec v;
        v.Seat = seat;
        v.ID = QString::fromLatin1(id);
        v.Mode = int16_t(mode);
        v.Color = color;
        v.MinXPar = float(minX);
        v.MaxXPar = float(maxX);
        v.MinYPar = float(minY);
        v.MaxYPar = float(maxY);
        v.X1 = float(x1);
        v.Y1 = float(y1);
        v.X2 = float(x2);
        v.Y2 = float(y2);
        v.Arguments = QString::fromLatin1(args);
        return v;
    };
    r.View1 = {
        view(1, "Force", 1, kArcMin, kArcMax, 0, 800, 0, 0, 50, 50, "A1,H1", 1),
        view(1, "Angle", 0, 0, 80, kArcMin, kArcMax, 50, 0, 100, 50, "A1,A1", 2),
        view(0, "Speed", 0, 0, 80, 0, 7, 0, 50, 50, 100, "A1,Vs", 3),
        view(0, "Accel", 0, 0, 80, -6, 6, 50, 50, 100, 100, "A1,Ab", 4),
    };
    r.View3 = {
        view(1, "Force", 1, -70, 50, 0, 800, 0, 5, 50, 95, "A1,H1", 1),
        view(0, "Speed", 0, 0, 50, 0, 7, 50, 5, 100, 95, "A1,Vs", 3),
    };
    // The report's statistics: peak force, catch and finish angles; speed range.
    r.View3[0].Functions = QStringLiteral("MaxY,MinX,MaxX");
    r.View3[1].Functions = QStringLiteral("MinY,MaxY,DelY");
    // The player: handle force, handle travel (the oar angle as arc length) and
    // the boat speed's swing about its mean, one above the other, under the
    // rower in the boat. The figure's box holds 4.8 m by 1.4 m, metres to
    // scale; with no sensor of the shoulders' travel they follow the seat, and
    // the vertical acceleration, near 0, stands in for the vertical oar angle.
    r.View4 = {
        view(1, "Force", 0, 0, 50, 0, 800, 0, 58, 100, 72, "A1,H1", 1),
        view(1, "Handle", 0, 0, 50, -1.2, 1, 0, 72, 100, 86, "A1,A1", 2),
        view(0, "Speed", 0, 0, 50, -1, 1, 0, 86, 100, 100, "A1,Vs", 3),
        view(1, "Rower", 0, -2.4, 2.4, -0.4, 1, 0, 0, 100, 58, "Ab,S1,S1,A1,Az", 8),
    };
    r.View4[2].AverMode = 1;
    r.View4[3].Oper = 11;
    mGlobData::RenameSession(name + QStringLiteral(".txt"), r);
    return r;
}

namespace {

// Writes the packets of the strokes pick(0), pick(1) ... until `enough` says
// stop. A unit sampling more often than 25 times a second takes every stroke
// at hz / 25 samples for each of the rhythm's, so every catch still falls on a sample.
template <typename Pick, typename Enough>
QByteArray row(const Unit& unit, Pick pick, Enough enough)
{
    QByteArray log;
    UnitSimulator::MasterSample m;
    m.FormatCode = unit.Format;
    const int perRhythm = unit.Hz / 25;
    const double dt = kDT / perRhythm;
    const int64_t stepMs = 1000 / unit.Hz;
    int64_t n = 0;
    // The distance rowed, and the unit's count of it from when it was switched on.
    double distance = 0, counted = 0;
    for (int k = 0;; ++k) {
        const Stroke s = strokeOf(pick(k));
        const int count = s.Samples * perRhythm;
        double accMean = 0;
        for (int i = 0; i < count; ++i)
            accMean += rawAcceleration(i * dt, s);
        accMean /= count;
        // The speed over the stroke: its mean, plus the integral of the acceleration less that integral's mean.
        std::vector<Sample> samples;
        std::vector<double> swing(std::size_t(count), 0.0);
        double w = 0, prevAcc = 0, wMean = 0;
        for (int i = 0; i < count; ++i) {
            samples.push_back(sampleAt(i * dt, s, accMean));
            if (i > 0)
                w += (prevAcc + samples.back().Acc) / 2 * dt;
            prevAcc = samples.back().Acc;
            swing[std::size_t(i)] = w;
            wMean += w / count;
        }
        for (int i = 0; i < count; ++i) {
            if (enough(k, n))
                return log;
            const Sample& o = samples[std::size_t(i)];
            const double speed = s.Speed + swing[std::size_t(i)] - wMean;
            if (n == unit.RestartAt)
                counted = 0;
            distance += speed * dt;
            counted += speed * dt;
            m.TimeMs = unit.RestartAt >= 0 && n >= unit.RestartAt ? unit.RestartMs + (n - unit.RestartAt) * stepMs
                                                                  : kStartMs + n * stepMs;
            m.Chans[1] = toRaw((o.AngleP - kAngleZero) / unit.AngleStep);
            m.Chans[2] = toRaw((o.AngleS - kAngleZero) / unit.AngleStep);
            m.Chans[3] = toRaw(o.ForceP / kForceGain);
            m.Chans[4] = toRaw(o.ForceS / kForceGain);
            m.Chans[5] = UnitSimulator::OffsetCoded(toRaw(o.Acc / kAccGain));
            m.Chans[6] = UnitSimulator::OffsetCoded(toRaw(o.Seat / kMetreGain));
            m.Chans[7] = UnitSimulator::OffsetCoded(toRaw(o.Trunk / kMetreGain));
            m.Chans[8] = UnitSimulator::OffsetCoded(toRaw(-400 * std::sin(4 * kPi * i / count)));
            m.Chans[9] = UnitSimulator::OffsetCoded(toRaw(40 * std::sin(2 * kPi * i / count + 1)));
            m.Chans[10] = UnitSimulator::OffsetCoded(toRaw(25 * std::cos(2 * kPi * i / count)));
            m.Chans[11] = 1850;
            m.Chans[12] = 9;
            m.Chans[13] = toRaw(46362000 + distance * 9);
            m.Chans[14] = toRaw(14081000 + distance * 0.5);
            m.Chans[15] = toRaw(speed / kSpeedGain);
            m.Chans[16] = toRaw(counted);
            if (!(unit.LostFrom >= 0 && n >= unit.LostFrom && n < unit.LostFrom + unit.Lost))
                log += UnitSimulator::MasterPacket(m);
            ++n;
        }
    }
}

} // namespace

QByteArray RawLog(int strokes, const Unit& unit)
{
    return row(unit, [](int k) { return k; }, [strokes](int k, int64_t) { return k >= strokes; });
}

QByteArray RawLogOfStrokes(const std::vector<int>& strokes, const Unit& unit)
{
    return row(unit, [&strokes](int k) { return k < int(strokes.size()) ? strokes[std::size_t(k)] : 0; },
               [&strokes](int k, int64_t) { return k >= int(strokes.size()); });
}

QByteArray RawLogOfPackets(int packets, const Unit& unit)
{
    return row(unit, [](int k) { return k; }, [packets](int, int64_t n) { return n >= packets; });
}

std::vector<int> HundredHzStrokes()
{
    // The first five strokes of each rate.
    return {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 26, 27, 28, 29, 30};
}

QStringList Targets()
{
    // Oar values in the coach's panel's column order: catch, finish and total
    // angle (degrees), average and maximum force (N), work (J) and power (W),
    // both sculls of the seat added up.
    const double values[] = {-60, 35, 95, 560, 950, 1100, 330};
    QString header = QStringLiteral("Col0\tGroup\tGender\tCategory\tBoats\tAge\t");
    header += QStringLiteral("Catch\tFinish\tTotal\tAvForce\tMaxForce\tWork\tPower");
    QString row = QStringLiteral("1\tMen heavyweight scullers\tM\tH\t1x2x4x\tA\t");
    for (std::size_t i = 0; i < std::size(values); ++i)
        row += (i > 0 ? QStringLiteral("\t") : QString()) + NumText::Format(values[i], QStringLiteral("0.00"));
    return {QStringLiteral("Targets"), header, row, QStringLiteral("End")};
}

namespace {

bool writeSession(const QString& folder, const Unit& unit, const QByteArray& log)
{
    QDir().mkpath(folder);
    const QString base = folder + u'/' + SessionName(unit);
    if (!mTextIO::WriteSessionFile(base + QStringLiteral(".txt"), Session(unit), QStringLiteral("Any")))
        return false;
    QSaveFile file(base + QStringLiteral("_000.zqr"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(log);
    return file.commit() && TextLines::WriteAtomic(folder + QStringLiteral("/Targets.ini"), Targets());
}

} // namespace

bool Write(const QString& folder)
{
    return writeSession(folder, Unit{}, RawLog(kStrokes));
}

bool WriteHundredHz(const QString& folder)
{
    const Unit unit{100};
    return writeSession(folder, unit, RawLogOfStrokes(HundredHzStrokes(), unit));
}

} // namespace ExampleRecording
