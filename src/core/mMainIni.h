// The settings file "Quorvel.ini" in the program folder: current session file,
// base folder, serial port, the main window's place and size, the
// auto-calibration reference and the calibration sensors, and the display
// switches of the live graphs. Read once at start-up, rewritten whole by every
// save.
#pragma once

#include "core/TextLines.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace mMain {

// The main window's left, top, width and height in twips. On reading, set[i]
// tells whether the file held that value (Left, Top, Width, Height in this
// order); a value the file lacks leaves the window at its designed place.
struct WindowTwips {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool set[4] = {false, false, false, false};
};

// Reads the settings file into the settings-file globals; returns the window
// geometry it held. A missing file changes nothing; lines without "=" are skipped.
WindowTwips ReadIniFile();

// Rewrites the whole settings file from the globals and the given window
// geometry. A failed write shows a message naming the path, leaves the old file
// in place and returns false.
bool WriteIniFile(const WindowTwips& window);
// The same with the main window's current geometry, for callers that do not
// hold the window: taken from the source set below, or, while none is set, the
// geometry last read from or written to the file.
bool WriteIniFile();
// The main window registers here how to get its geometry (an empty function clears it).
void SetWindowTwipsSource(std::function<WindowTwips()> source);

// The sensor block after "CalibrSens=": up to five sensor lines, ended by "End".
void ReadCalibrSens(TextLines::Reader& file);
void WriteCalibrSens(QStringList& file);

// Makes the calibration sensor that calibrates this channel the auto-calibration
// reference; with several, the last one wins; with none, nothing changes.
void SelectAutoCalSensor(int16_t channel);

// Forgets the geometry source and the remembered geometry (tests).
void ResetIniFileState();

} // namespace mMain
