// One graph of the report window, made from one row of the session's report
// display table ("View3"). It computes a curve from the channels the row names,
// over a range of the sample matrix gData (primary data, cMode 8) or over the
// 51 points of the typical-stroke matrix mProcess::gCycSum2 (cMode 16),
// combining the operands by the row's operation; maps it into the row's
// rectangle on the report's surface; draws axis lines and the curve (primary
// data as dots, a typical stroke as a closed loop); and computes the
// statistics the row lists ("MinX", "MaxY" ...).
//
// The curve is computed once, by InitViewID, and kept: redrawing and
// rescaling read only the graph's own points, so the matrices may change
// afterwards. Members are open, as the owning window and the tests read them.
// User-interface thread only.
#pragma once

#include "core/SessionTypes.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class PictureBox;

class cData03report {
public:
    static constexpr int16_t kPrimary = 8;
    static constexpr int16_t kTypical = 16;
    static constexpr int kLastPoint = 50; // of a typical stroke
    // Degrees to radians, as angular channels are turned into handle travel.
    static constexpr double kDegToRad = 0.017453292519943278;

    // ---- public variables ----

    int16_t cMode = 0;
    PictureBox* Parent = nullptr;
    // Centre of the graph's rectangle.
    float TextX = 0, TextY = 0;
    // Time between two points, seconds: in primary data the current
    // interval's, from gData's time row; in a typical stroke a fiftieth of its
    // period, from its rate.
    double cDispTime = 0;
    // The rectangle in pixels.
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

    // ---- state ----

    ViewRec mView;      // copy of the bound "View3" row
    uint32_t mColour = 0;
    QStringList mIDs;   // entry 0 the x channel, 1 on the operands
    std::vector<int16_t> mChans; // their channel numbers, -1 when the channel table lacks one
    int mCount = 0;     // last operand
    // Each operand's value at the start (A) and end (B) of the current
    // interval. Operands an operation reads but the row does not name read 0.
    std::vector<double> A, B;
    int32_t n = 0;      // intervals: 50 for a typical stroke, last - first for primary data
    int32_t first = 0, last = 0;
    // The curve and its pixels: points 0 to 50 of a typical stroke, 0 to
    // n - 1 of primary data (one per interval).
    std::vector<double> xs, ys;
    std::vector<QPoint> Points;
    float xScale = 0, yScale = 0, xOff = 0, yOff = 0;
    bool Initialised = false;

    // ---- operations ----

    // Binds "View3" row LVidN, resolves its channels and computes the curve:
    // LMode 8 over samples first..last of gData, 16 over the typical stroke,
    // whose rate (strokes a minute) is LRate.
    void InitViewID(int16_t LVidN, int16_t LMode, int32_t LFirst, int32_t LLast, double LRate);
    // Rectangle, scales and pixel points from Parent's size; then DrawScales.
    void SetScales();
    void FillPrimArr();
    void FillNormArr();
    // Grey lines where y = 0 and x = 0 lie.
    void DrawScales();
    // The primary curve as dots, the typical curve as a closed line.
    void DrawDot();
    void DrawNorm();

    // The row's operation for the current interval (A, B).
    double DoOper() const;
    double DoNothig() const;
    double Add() const;
    double Substract() const;
    double Multiplay() const;
    double Average() const;
    double Integral() const;
    double Different() const;
    double SegSpeed() const;
    double Power() const;

    // The row's statistics: names ("<ID> <name> ") and values; false, with the
    // lists left alone, when the row asks for none.
    bool GetFuncs(QStringList& LIDs, std::vector<double>& LVals) const;
    // Extremes of a list; 0 for an empty one.
    static double fMin(const std::vector<double>& LArr);
    static double fMax(const std::vector<double>& LArr);

    // Entry of the colour table for a "Color" number: 1 to 8 themselves, 0
    // the background, every other number wrapped round into 1 to 8.
    static int ColorIndex(int32_t Color);

private:
    // Operand k's value at the interval's ends, or 0 beyond the named ones.
    double a(int k) const { return k < int(A.size()) ? A[std::size_t(k)] : 0.0; }
    double b(int k) const { return k < int(B.size()) ? B[std::size_t(k)] : 0.0; }
    double mid(int k) const { return (a(k) + b(k)) / 2; }
    // Angular channels become handle travel: lever times the angle in radians.
    double angularFactor(int chan) const;
};
