// "Video Digitising Data": the readout beside a video window that digitises.
// It shows the frame number, the point last placed with its X, Y and angle,
// and (for body points) one row per point of gVidDots with the point's name,
// X, Y and angle on the frame shown. "&Save Data" marks the video's row in
// the session's video table saved and rewrites the session file, the body
// points digitised so far with it. Closing it ends digitising on its video
// window, whose picture then shows the film without marks. It first opens
// beside the film; its place is kept under the settings section "VidDigit"
// and taken again unless it would cover the film; its size follows the mode:
// small for the angle mode, with the points' rows for body points.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QGridLayout;
class f1Video;

class fVidDigit : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kSection = "VidDigit";

    explicit fVidDigit(QWidget* parent = nullptr);

    // Public variables: the video window, its video's short file name,
    // duration (s) and frame count, and the sample ID it is digitised under.
    QPointer<f1Video> mVideo;
    QString mVidFN;
    double mDuration = 0;
    int32_t mFrameN = 0;
    QString mSampleID;

    // 1 the angle mode (no point rows), 2 body points (a row per point).
    void InitControls(int16_t Mode);
    int16_t Mode() const { return mMode; }
    // A new frame is shown: its number; the current point and boxes emptied,
    // and in body mode the X and Y of every point (the angles stay).
    void SetNewFrame(int32_t FrameN);
    // Point CurPt was placed at (X, Y): its row, the current point's name and
    // boxes. An angle point also shows its angle in its A and the angle box,
    // both empty for none (a segment missing or of no length); a point that
    // measures no angle leaves them as they are.
    void AddData(int32_t CurPt, float X, float Y, std::optional<double> angle);
    // The angle (none: empty) of an angle point that was not placed but
    // changed with a neighbour; the angle box follows when it shows that point's angle.
    void ShowPointAngle(int32_t Pt, std::optional<double> angle);
    // Stores the video's row as saved; false when the user kept the row stored before.
    bool SaveVidID();
    // Where the window stands over its video's film it moves beside it (the
    // film narrowed where the client area has no room beside it); elsewhere
    // it stays. With `beside` it goes beside the film wherever it stood.
    void GiveWayToVideo(bool beside = false);

    // Controls.
    QLabel* Label2 = nullptr;
    QLineEdit* txtFrameN = nullptr;
    QGroupBox* frAngle = nullptr;
    QLabel* lbCurPt = nullptr;
    std::array<QLabel*, 3> Label1{};
    std::array<QLineEdit*, 3> txtCoords{};
    QGroupBox* frBody = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    std::vector<QLabel*> lDotName, lbX, lbY, lbA;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelFrame = nullptr;
    QPushButton* cmdExport = nullptr;

public slots:
    void cmdSave_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void addRow(int i, const QString& name);
    void fitToMode();

    int16_t mMode = 0;
    bool mPlaced = false;
    // The point whose angle the angle box shows, -1 for none.
    int32_t mAnglePt = -1;
    QScrollArea* mRows = nullptr;
    QGridLayout* mRowGrid = nullptr;
};
