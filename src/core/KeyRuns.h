// The one rule by which every stroke detector reads the key channel: the
// rower's, coach's and ergometer panels, the stroke scan of a raw log and the
// processing of a sample all take their key values through KeyRuns, so that
// on the same data they find the same turns and crossings in every key mode.
//
// A run of equal key values is one value. A unit sampling fast (100 Hz, or an
// oar angle counted in coarse steps) holds the key channel still for two
// samples or more at a turn, and may hold it on the threshold; the turn is
// still one stroke and the threshold is still crossed once. Each value keeps
// the time of the first and of the last sample of its run: a turn is taken
// where the key value leaves it, a threshold where the key value reaches it.
//
// A test that asks for a number of samples on either side of the threshold
// (processing's two) counts samples, equal or not: there only a key held on
// the threshold is one value (TakeSample), reached at its first sample.
//
// A detector compares only values it has read: the history starts empty, so a
// panel just opened (or a scan just started) finds no stroke against values
// it never saw.
#pragma once

#include <array>
#include <cstdint>

class KeyRuns {
public:
    // Values kept: enough for the longest test (processing's five).
    static constexpr int kDepth = 5;

    struct Value {
        double Key = 0;
        double FirstT = 0;   // time of the first sample of its run
        double LastT = 0;    // and of the last so far
        int32_t LastPos = 0; // where that last sample stands, for a caller that numbers them
        int32_t FirstPos = 0; // and where the first stands
    };

    // Takes one sample's key value, time and (when the caller numbers its
    // samples) position. True when the sample begins a new value (none is held
    // yet, or it differs from the newest); false when it only lengthens the
    // newest value's run.
    bool Take(double key, double t, int32_t pos = 0)
    {
        if (mCount > 0 && key == mValues[0].Key) {
            mValues[0].LastT = t;
            mValues[0].LastPos = pos;
            return false;
        }
        push({key, t, t, pos, pos});
        return true;
    }

    // The same for a test that counts samples about the threshold th: every
    // sample is a value of its own, but one that lies on the threshold, as
    // the newest value does, lengthens that value's run.
    bool TakeSample(double key, double t, double th, int32_t pos = 0)
    {
        if (mCount > 0 && key == th && mValues[0].Key == th)
            return Take(key, t, pos);
        push({key, t, t, pos, pos});
        return true;
    }

    // How many values are held, at most kDepth.
    int Count() const { return mCount; }
    // The value `back` places before the newest (0 the newest); back below Count().
    const Value& Back(int back) const { return mValues[std::size_t(back)]; }
    double Key(int back) const { return mValues[std::size_t(back)].Key; }

    void Clear() { *this = KeyRuns{}; }

private:
    void push(const Value& v)
    {
        for (int i = kDepth - 1; i > 0; --i)
            mValues[std::size_t(i)] = mValues[std::size_t(i - 1)];
        mValues[0] = v;
        if (mCount < kDepth)
            ++mCount;
    }

    std::array<Value, kDepth> mValues{};
    int mCount = 0;
};
