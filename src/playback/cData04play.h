// One panel of the data player, bound to one row of the session's animation
// display table ("View4"). A graph row ("Oper" 0 to 9) shows the row's
// operation on its argument channels over a window of points: 101 samples of
// gData around the play row for primary data (play mode 4), scrolling as the
// row moves, or the played sample's 51-point typical-stroke curves (modes 16
// and 32), scrolled cyclically under a fixed cursor in the middle of the box.
// A label at the box's left gives the value at the cursor. A row with "Oper"
// above 9 shows the rower-and-boat figure instead (cData04play_anim.cpp).
//
// The curve is filled once per scaling (every resize of the player); a move
// only scrolls what is stored and overdraws the old curve and label in the
// background colour before drawing the new ones, without clearing the surface.
//
// A row the panel cannot serve (an operand or curve the row does not have, a
// channel row that is missing) makes the operation throw a std::exception:
// the player then reports a binding failure, or skips the panel at scaling,
// and a panel that was never filled draws nothing. Members are open: the
// player sets Parent and the tests read the rest. User-interface thread only.
#pragma once

#include "core/SessionTypes.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class PictureBox;

class cData04play {
public:
    // Play modes.
    static constexpr int16_t kPrimary = 4;
    static constexpr int16_t kTypical = 16;
    static constexpr int16_t kComplex = 32;
    // Points of the primary-data window either side of the play row.
    static constexpr int kHalfWindow = 50;
    static constexpr double kDegToRad = 0.017453292519943278;

    // ---- public variables ----

    // The drawing surface (the player's picData), in pixels.
    PictureBox* Parent = nullptr;
    // Where the label is written.
    double mTextX = 0, mTextY = 0;
    // Descriptor row of the played sample (modes 16 and 32).
    int32_t cCurTestN = 0;
    int16_t cPlayMode = 0;
    // Seconds per point: for primary data the step of the interval last read,
    // from gData's time row; for typical data one stroke over the points.
    double cDispTime = 0;
    double mCurX = 0;
    // Value at the cursor, written in the label.
    double mCurVal = 0;

    // ---- state ----

    ViewRec cView;      // the bound row; its "Color" replaced by the colour itself
    CrewRec cCrew;      // crew and boat rows of the row's seat (empty when none)
    BoatRec cBoat;
    QStringList cArgs;  // "Arguments": entry 0 for the figure, 1 on the operands
    int16_t cNArgs = -1;
    bool cHasArgs = false;
    std::vector<int16_t> cArgChans; // channel of each argument, -1 when none
    std::vector<int> cArgCols;      // modes 16, 32: "Data" row of its curve, -1 when none
    int32_t cPointN = 0;            // last point: 100 for primary data, the sample's "Data Count"
    std::vector<double> cVals;      // the operation's value at each point
    std::vector<QPoint> cBasePts;   // the curve as filled
    std::vector<QPoint> cPts;       // the curve (or figure) as drawn
    // Each operand's two samples around the current point: primary data the
    // point's sample (A) and the next (B); typical data the previous point (A,
    // the last one for point 0) and the point itself (B).
    std::vector<double> cOpA, cOpB;
    double cLeft = 0, cRight = 0, cTop = 0, cBottom = 0;
    double cCursorX = 0;
    double cXScale = 0, cYScale = 0;
    double cX0 = 0, cY0 = 0;        // pixels of the values 0
    double cMarkR = 0;              // gate marker radius of the figure
    QString cLabel;                 // the label last drawn, for erasing it
    int32_t mLastPlayRow = 0;       // the play row when last redrawn without a move
    // Set once the curve (or the figures) could be filled at the last scaling;
    // until then the panel draws nothing.
    bool mFilled = false;

    // ---- operations ----

    // Binds "View4" row VidN for a play mode; LCurTestID names the played
    // sample (modes 16, 32). Throws when the row's arguments cannot be used.
    void InitViewID(int16_t LPlayMode, int32_t VidN, const QString& LCurTestID, double VidFrames);
    // Box, scales and the curve or figures from Parent's size; then the axis lines.
    void SetScales();
    void FillArr();
    // Grey zero line and cursor line.
    void DrawScales(double unused = 0);
    // Redraw without a move: typical data shows the stroke at Frac, the
    // player's place in it.
    void DrawData(bool IsDraw, double Frac = 0);
    // Per frame: erase, move by Shift (samples for primary data, the cycle
    // fraction for typical data), draw.
    void DrawDataArr(double Shift);
    void CalcPrim(double Shift);
    void CalcNorm(double Frac);

    // The row's operation on the current operand samples.
    double DoOper();
    double DoNothig();
    double Add();
    double Substract();
    double Multiplay();
    double Average();
    double Integral();
    double Different();
    double Dif01();
    double SegSpeed();
    double Power();
    double NormCos();

    // Drift-free cyclic integral of SourceA(0..n) over steps of Dt into
    // IntegrA(0..n): midpoints with the mean taken out, summed, the sum's
    // mean taken out again.
    static void GetIntegral(const std::vector<double>& SourceA, std::vector<double>& IntegrA, double Dt);

    // Colour table entry of a "Color" number: 1 to 8 themselves, 9 on round
    // again, 0 the background.
    static int ColorIndex(int32_t Color);

    // ---- the rower-and-boat animation, rows with "Oper" above 9 and
    // operation 9; bodies in cData04play_anim.cpp ----

    // Figures of every frame from the played sample's curves and the seat's
    // crew and boat rows (modes 16 and 32; nothing in other modes).
    void FillAnimArr();
    // The boat's displacement over the stroke from the curve of argument 0.
    void CreateBoatPosArr();
    // The frame nearest the cycle fraction into cPts 0 to 9.
    void CalcAnim(double Frac);
    // Acceleration of the rower's mass (operation 9).
    double Arower();
    // Draws the figure in cPts in a colour (the background colour erases it).
    void DrawAnim(uint32_t color);
    double cHeadR = 0;
    // Figure points (0 to 20, 0 to 9 used) of frames 0 to cPointN.
    std::vector<std::vector<QPoint>> cFigs;
    std::vector<double> cBoatVel, cBoatPos;

private:
    // Operand j's samples; operands the row does not list throw std::out_of_range.
    double a(int j) const;
    double b(int j) const;
    bool isFigure() const { return cView.Oper > 9; }
    bool isTypical() const { return cPlayMode == kTypical || cPlayMode == kComplex; }
    // Reads operand j of sample s of gData (primary data); false outside the data.
    bool readSample(int j, int s);
    // Reads operand j at typical-stroke point i.
    void readPoint(int j, int i);
    // Angular channels give arc length: lever times the angle in radians.
    void toArc(int j);
    // Pixel y of a value.
    int pixelY(double v) const;
    double curveMean() const;
    // Recomputes the slot k from sample s; false when s lies outside the data.
    bool recompute(int k, int s);
    void drawShape(uint32_t color);
    void eraseLabel();
};
