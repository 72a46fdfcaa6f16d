// One graph of a live panel, bound to one row of the acquisition display table
// ("View1"). Per sample it reads its argument channels (the current sample, or
// the sample matrix at the play row), converts them to units, combines the
// operands by the row's operation and draws the result as a running curve, a
// dot or a figure inside its box on the panel's surface. Between strokes it
// keeps the extremes the row's per-stroke functions print; a model row ("Mod"
// first among the functions) also scores the shape of each stroke's curve.
//
// The operations, the per-stroke functions and the model's evaluation touch
// only members, so they can be driven and read without a surface. Members are
// open: the owning panel sets Parent and reads the text origin, tests read the
// rest. Everything runs on the user-interface thread.
#pragma once

#include "core/SessionTypes.h"
#include "core/TakenRows.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PictureBox;
struct StrokeTally;

class cData01real {
public:
    // One scored entry of a model row's evaluation, in function order from entry 1.
    struct ModelEntry {
        QString Keyword;
        double Score = -1;   // limited to 1..10; -1 marks a keyword with no score
        QString Text;        // score text shown at (cModelX / 2, cModelY)
        uint32_t Colour = 0; // green, orange or red by the score; the previous entry's for the marker
        QString AsText;      // "F=..., Min=..., Max=..., DA=..." for "As", empty otherwise
    };
    // What one stroke's curve gives the model. Entries stop at the first entry
    // that cannot be scored (missing criterion, zero deviation).
    struct ModelEval {
        bool Evaluated = false; // false: nothing is drawn for this stroke
        bool RiseForm = false;  // "As" second among the functions
        int n = 0, iMin = 0, iStart = 0, iEnd = 0;
        double Ymin = 0, Ymax = 0, L = 0, N = 0, T1 = 0, T2 = 0, T3 = 0, A = 0, Ypeak = 0, DA = 0;
        std::vector<ModelEntry> Entries;
    };

    static constexpr int kRingLast = 255;
    static constexpr int kValsLast = 16;

    // Drawing surface, text origin and where values come from (1, 2 live; 4, 8 the sample matrix, 8 as dots).
    PictureBox* Parent = nullptr;
    // The owning panel's stroke count and rates: a model row's rise window and
    // score take its last rate (none: no rate). Set by the panel with Parent.
    const StrokeTally* Strokes = nullptr;
    double mTextX = 0, mTextY = 0;
    int16_t cPlayMode = 0;

    // The bound row, with its colour number replaced by the colour.
    int16_t cViewN = 0;
    ViewRec cView;
    CrewRec cCrew;
    BoatRec cBoat;
    // What InitViewID bound: the row, its colour, its arguments' channel rows,
    // the crew's and boat's first rows for a figure.
    TakenRows Taken;

    // Arguments: entry 0 the x value, 1 on the operands; their channels (-1 when none).
    QStringList cArgs;
    int16_t cNArgs = 0;
    std::vector<int16_t> cArgChans;
    bool cHasArgs = false;
    // Per-stroke functions and their values at the last stroke.
    QStringList cFuncs;
    int16_t cNFuncs = 0;
    bool cHasFuncs = false;
    std::vector<double> cFuncVals;
    // Model: criteria, their deviations and the display (dot radius, font size, x, y).
    std::vector<double> cCriteria, cCritSTD;
    bool cIsModel = false;
    int16_t cDotR = 0, cFontSize = 0, cModelX = 0, cModelY = 0;

    // Values of the current sample: entry 0 the result, 1 on the operands.
    std::array<double, kValsLast + 1> cVals{};
    double cXVal = 0;
    double cX = 0;
    double cTime = 0;
    double cSampleN = 0;

    // Box and scales on the surface.
    double cLeft = 0, cRight = 0, cWidth = 0, cTop = 0, cBottom = 0;
    double cXScale = 0, cYScale = 0;
    double cX0 = 0, cY0 = 0;
    double cMarkR = 0, cHeadR = 0;

    // History of the difference operations.
    double cPrevTime = 0, cPrev1 = 0, cPrev2 = 0;
    // The time from the sample before to this one (s), by the samples' own
    // time stamps: the step of the differences and of a model row's rise
    // window. The session's sample period until there are two samples.
    double cStep = 0;

    // Point ring (and an animation's figure in points 0 to 15), the figure last drawn.
    std::array<QPoint, kRingLast + 1> cPts{};
    std::array<QPoint, kRingLast + 1> cOldPts{};
    // x value and result of every sample since the last stroke (model rows).
    std::array<double, kRingLast + 1> cModelXBuf{};
    std::array<double, kRingLast + 1> cModelYBuf{};
    int16_t cModelN = 0;

    // Per-stroke extremes, times of the two minima, the last per-stroke text.
    double cMinX = 0, cMaxX = 0, cMinY = 0, cMaxY = 0, cMinA = 0, cMaxA = 0, cTMinX = 0, cTMinA = 0;
    QString cText;

    // Binds "View1" row VidN of gSess. Set Parent first.
    void InitViewID(int16_t VidN, int16_t LPlayMode);
    // Two panels' graphs, place by place, were bound to the same (their records), and are as many.
    static bool SameRows(const std::vector<std::unique_ptr<cData01real>>& a,
                         const std::vector<std::unique_ptr<cData01real>>& b);
    // Box, scales and text origin from the surface's size; then DrawScales.
    void SetScales();
    // Grid, axes and title (only while curves are switched on).
    void DrawScales();
    // Overdraws ring segments LastStrLen - 1 .. PrevStrLen in the background colour.
    void EraseTail(int16_t LastStrLen, int16_t PrevStrLen);
    // One sample: ring indexes of the previous, current and next point, and whether a stroke was just detected.
    // A stroke across a gap in the samples' time longer than a stroke (IsClockGap) is not whole, as a first one.
    void DrawData(int32_t lPrevP, int32_t lCurP, int32_t lNextP, bool IsStroke);
    QVariant GetStrokeStats();
    // The next DrawData restarts a time-based x axis as a stroke does, without
    // the per-stroke values: for a panel whose strokes are not the graphs' own.
    void RestartXAxis() { mRestartX = true; }
    // Evaluates and shows the model for the stroke just ended; result is always 0.
    void CheckModel(int16_t& result);
    void DrawLine(int32_t lPrevP, int32_t lCurP, int32_t lNextP, bool IsDraw);
    void DrawDots();
    void DrawAnimXY();

    // Operations: the result into cVals(0).
    void DoOper();
    void Add();
    void Substract();
    void Multiplay();
    void Average();
    void Integral();
    void Different();
    void SegSpeed();
    void Power();

    // Per-stroke extremes: every sample, at the stroke, and after it.
    void CheckFunc();
    void SetFuncs();
    void ResetFuncs();

    // The model's computation for the samples in the buffers, without drawing.
    ModelEval EvaluateModel() const;

private:
    bool mRestartX = false;
    // cSampleN counts from a stroke (or a restart of the x axis), not from the
    // graph's start: the next stroke is then a whole one to scale the axis by.
    bool mFromStroke = false;
    // The time stamp of the sample drawn last (the unit's, or the sample
    // matrix's time row), once there is one: the per-stroke functions time
    // their minima by it.
    bool mHasSampleT = false;
    double mSampleT = 0;

    // The owning panel's last rate, 0 without a panel or before its first counted stroke.
    double panelRate() const;
    // The eight figure points handed to the polyline call, kept so no sample allocates.
    std::vector<QPoint> mPolyPts = std::vector<QPoint>(8);

    bool ReadChannel(int16_t channel, double& value) const;
    bool IsAngular(int16_t channel) const;
    double Lever(int16_t channel) const;
    void SetFore(int64_t colour);
};
