/*
 * Turns each sample's raw row into stroke decisions, and turns the target globals into panel
 * colours and pixel curves. KeyStroke::TakeChannel must run before CheckCycle: it caches the key
 * channel, its linear calibration and the threshold, and drops stored key values when its source
 * rows change. CheckCycle calibrates the key entry, forgets key history across a clock gap, and
 * applies the gKeyMode rule only when KeyRuns takes a new value. RowerStroke and CoachStroke wrap
 * it, adding publication or elapsed time. KeyChannelNote, CoachTargets and TargetCurve only read
 * the session and target globals.
 */
#include "live/mLiveStroke.h"

#include "acquisition/mComFast.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"

#include <cmath>

namespace mLiveStroke {

namespace {

double rawEntry(int16_t i)
{
    return i >= 0 && i <= mComFast::kRawRowLast ? mComFast::gRawRow[std::size_t(i)] : 0.0;
}

// Rounds to a whole 32-bit number, halves to even; false when it does not fit.
bool roundTo32(double v, int& out)
{
    const double r = NumText::RoundHalfEven(v);
    // The range is checked after rounding, so 2147483647.4 still fits; NaN or infinity, as from a
    // zero span, fail isfinite.
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        return false;
    out = int(r);
    return true;
}

} // namespace

void AdvanceRing(int32_t& prev, int32_t& cur, int32_t& next)
{
    prev = cur;
    cur = next;
    // Wraps modulo kRingSlots: with next at 254, cur becomes 254 and next becomes 255 % 255 = 0.
    next = (next + 1) % kRingSlots;
}

void RestartRing(int32_t& cur, int32_t& next)
{
    // prev is left as it was; the next AdvanceRing overwrites it.
    cur = 0;
    next = 1;
}

// ---------------------------------------------------------------- key strokes

void KeyStroke::TakeChannel()
{
    TakenRows rows;
    const ChannelRec* key = rows.Channel(gKeyChan);
    const double channels = rows.Value(gSess.Main.ChanCount);
    mLevel = rows.Value(gSess.Main.Threshold);
    mKeyChan = gKeyChan;
    // A bad key zeroes the calibration, and CheckCycle then returns false until a later
    // TakeChannel finds a valid key.
    mKeyBad = !key || gKeyChan > channels;
    mKeyQ1 = mKeyBad ? 0 : key->Q1;
    mKeyQ0 = mKeyBad ? 0 : key->Q0;
    // The comparison must come before the move below, after which mRows would always equal rows.
    if (rows != mRows)
        mKeys.Clear();
    mRows = std::move(rows);
}

bool KeyStroke::CheckCycle()
{
    if (mKeyBad)
        return false;
    // Linear calibration: raw 100 with Q1 0.5 and Q0 -2 gives y = 48.
    const double y = rawEntry(mKeyChan) * mKeyQ1 + mKeyQ0;
    const double now = rawEntry(0);
    // Across a gap in the unit's clock longer than a stroke no key value is
    // compared, and the cycle running then is no stroke.
    if (mKeys.Count() > 0 && IsClockGap(mKeys.Back(0).LastT, now)) {
        mKeys.Clear();
        mTally.Break();
    }
    // A stroke starts only at a new key value, against the values before it.
    bool stroke = false;
    // Key(1) and Key(2) are read only when Count shows they exist; the 0 put in their place
    // otherwise is kept from deciding by the n checks in each case.
    if (mKeys.Take(y, now)) {
        const int n = mKeys.Count();
        // With L = 10 in mode 0, p1 12 then y 9 is a stroke, but p1 10 then y 8 is not, since p1
        // must lie strictly above.
        const double p1 = n > 1 ? mKeys.Key(1) : 0, p2 = n > 2 ? mKeys.Key(2) : 0, L = mLevel;
        switch (gKeyMode) {
        // Reaching the threshold from the near side is the crossing, in either direction, as the
        // scan and the catch-training panel take it.
        case 0: stroke = n > 1 && p1 > L && y <= L; break;
        case 1: stroke = n > 1 && p1 < L && y >= L; break;
        // Modes 2 and 3 take a turn at p1: p2 5, p1 3, y 4 is a stroke in mode 2, found one value
        // after the minimum.
        case 2: stroke = n > 2 && p2 > p1 && p1 < y; break;
        case 3: stroke = n > 2 && p2 < p1 && p1 > y; break;
        // Any other mode finds no stroke.
        default: break;
        }
    }
    if (stroke)
        mTally.Stroke(now);
    return stroke;
}

bool RowerStroke::CheckCycle()
{
    const bool stroke = KeyStroke::CheckCycle();
    if (stroke)
        mTally.Publish();
    return stroke;
}

// ---------------------------------------------------------------- coach's panel

bool CoachStroke::CheckCycle()
{
    // Without a key channel nothing runs, not even the time.
    if (mKey.mKeyBad)
        return false;
    // mStartT of 0 means no start yet; samples with a time of 0 or below leave the elapsed time as
    // it was. First positive t 5, then t 7.5, gives elapsed 0, then 2.5.
    const double t = rawEntry(0);
    if (t > 0) {
        if (mStartT == 0)
            mStartT = t;
        mElapsed = t - mStartT;
    }
    // Time is updated before detection, so elapsed time runs on between strokes.
    return mKey.CheckCycle();
}

QString KeyChannelNote()
{
    const int ch = gKeyChan;
    // Channel 0 never passes, since the lower bound is 1.
    if (ch >= 1 && ch <= gSess.Main.ChanCount && ch < int(gSess.Calibr.size()) && ch <= mComFast::kRawRowLast)
        return {};
    const QString id = gSess.Main.KeyChanID;
    QString why;
    // The reasons are tried in order: no name, then a number below 1, then any other failing
    // check.
    if (id.isEmpty())
        why = QStringLiteral("the session names no key channel (SetUp > Settings, \"Channal ID\")");
    else if (ch < 1)
        why = QStringLiteral("the key channel \"") + id + QStringLiteral("\" is not in the channel table (SetUp > Calibration)");
    else
        why = QStringLiteral("the key channel \"") + id + QStringLiteral("\" is channel ") + QString::number(ch) +
              QStringLiteral(", beyond the session's ") + QString::number(gSess.Main.ChanCount) +
              QStringLiteral(" channels");
    return QStringLiteral("No strokes are counted: ") + why + u'.';
}

uint32_t TargetColour(double v, double q)
{
    constexpr uint32_t green = RGB(0, 255, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    // a is 0.97·q. For q = 100: green from 100 up, blue from 97 to under 100, red under 97. For q
    // = -100: green at -100 or below, blue up to -97, red above that. For q = 0, a is 0, so blue
    // never occurs.
    const double a = q - 0.03 * q;
    if (q > 0) {
        if (v >= q)
            return green;
        return v >= a ? blue : red;
    }
    if (v <= q)
        return green;
    return v <= a ? blue : red;
}

std::vector<double> CoachTargets(bool perScull)
{
    std::vector<double> t;
    for (std::size_t i = 0; i < mTargets::gCurTarget.Values.size(); ++i)
        t.push_back(mTargets::gCurTarget.Value(i));
    if (perScull)
        for (std::size_t i = 3; i <= 6 && i < t.size(); ++i)
            t[i] /= 2;
    return t;
}

std::vector<QPoint> TargetCurve(double width, double height)
{
    // Bitwise: switches of 1 and 2 give 0 and an empty curve, even though both are non-zero.
    if ((gIsTargVals & gIsTargCurves) == 0)
        return {};
    const auto& curves = mTargets::gTargCurves;
    const auto& target = mTargets::gCurTarget;
    if (gSess.View1.empty() || curves.empty() || target.Values.size() < 5)
        return {};
    // The first curve's Last sets the point count for all: shorter curves give an empty result,
    // and longer ones are cut.
    const int32_t last = curves[0].Last;
    if (last < 0)
        return {};

    const ViewRec& v = gSess.View1[0];
    const double minX = v.MinXPar, minY = v.MinYPar;
    // A zero span divides by zero; the infinite or NaN pixel then fails roundTo32, and the result
    // is empty.
    const double kx = width / (double(v.MaxXPar) - minX);
    const double ky = height / (double(v.MaxYPar) - minY);
    const double a0 = target.Value(0), a2 = target.Value(2), f4 = target.Value(4);

    std::vector<QPoint> pts(std::size_t(last) + 1);
    bool hasA = false, hasF = false;
    for (const TargetCurveRec& c : curves) {
        const bool isA = c.Kind == u"A", isF = c.Kind == u"F";
        if (!isA && !isF)
            continue;
        if (int64_t(c.Points.size()) < int64_t(last) + 1)
            return {};
        for (int32_t j = 0; j <= last; ++j) {
            const double p = c.Points[std::size_t(j)];
            int r = 0;
            // y is taken from height because surface y grows downward. Example x: width 200 over a
            // range of 0..100 gives kx 2; a0 10, a2 50 and p 0.5 give (25 + 10)·2 = 70.
            if (!roundTo32(isA ? (a2 * p + a0 - minX) * kx : height - (f4 * p - minY) * ky, r))
                return {};
            // Each point gets x from an A curve and y from an F curve; with several curves of one
            // kind, the last one read wins.
            if (isA)
                pts[std::size_t(j)].setX(r);
            else
                pts[std::size_t(j)].setY(r);
        }
        hasA = hasA || isA;
        hasF = hasF || isF;
    }
    if (!hasA || !hasF)
        return {};
    return pts;
}

} // namespace mLiveStroke
