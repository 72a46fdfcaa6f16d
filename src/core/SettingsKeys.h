// Every key of the per-user settings store in one table: section, key, form,
// default and the global it feeds, with the loads the start-up makes and the
// saves the shut-down makes. Dialogs and windows load and save their keys
// through the same table, so a default is written down once.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace SettingsKeys {

// W whole number, L 32-bit whole number, F floating point, S single precision, B Boolean, T text.
enum class Form { W, L, F, S, B, T };

using Global = std::variant<std::monostate, int16_t*, int32_t*, double*, float*, bool*, QString*>;

struct Key {
    QString Section;
    QString Name;
    Form form = Form::W;
    double Default = 0;  // numbers and Booleans (non-zero True)
    QString TextDefault; // form T
    Global Target;       // monostate: the key belongs to a window's own state
    // A stored value that converts but is not acceptable takes the default.
    bool (*Accept)(double) = nullptr;
    const char* ReadBy = "";
    const char* WrittenBy = "";
};

const std::vector<Key>& Table();
// The table's row for this key; nullptr when the store has no such key.
const Key* Find(const QString& section, const QString& key);

// Copies the stored value (or the default) into the key's global; false when
// the key is unknown or has no global.
bool Load(const QString& section, const QString& key);
// Stores the key's global; false when the key is unknown or has no global.
bool Save(const QString& section, const QString& key);

// Typed reads with the table's default, for keys that feed no global (window state); an unknown key reads 0 or empty.
int16_t ReadInt(const QString& section, const QString& key);
int32_t ReadLong(const QString& section, const QString& key);
double ReadDouble(const QString& section, const QString& key);
float ReadSingle(const QString& section, const QString& key);
bool ReadBool(const QString& section, const QString& key);
QString ReadText(const QString& section, const QString& key);

// The SD filter factor ("Options"/"StdFilter") is a positive number: with 0
// only stroke periods equal to the mean are kept, so processing finds no
// cycle. A box's text gives one only when the whole text is such a number
// (a point as decimal separator); nullopt otherwise.
bool UsableStdFilter(double v);
std::optional<double> StdFilterFromText(const QString& text);
// The factor as its boxes show it: "0.0", or its shortest text where that
// would show no positive number (a factor below 0.05).
QString StdFilterText(double v);

// Default colours of gRGBArr(0 to 8), blue * 65536 + green * 256 + red.
int32_t DefaultColor(int i);
// The key of colour i: "RGBArr" and i as two digits.
QString ColorKey(int i);

// The split pieces "AutoSplit"/"gSplitsArr01" to gSplitsCnt into gSplitsArr(1 to gSplitsCnt).
void LoadSplits();
void SaveSplits();

// Start-up, in the order the main window's load runs:
//  1. LoadLanguageAndSwitches()   gLanguage, "Settings"/"ToolBar" and "StatusBar"
//  2. (settings file, current file)
//  3. LoadProgramSettings()       gErgoMode, gInBoatMode, gKeyMode, gDataFreq with gDT and gDTcur,
//                                 gStdFilter, gUseNonLinear, gExpSTD, gRGBArr, gDrawWidth, gConnection
struct WindowSwitches {
    bool ToolBar = true;
    bool StatusBar = true;
};
WindowSwitches LoadLanguageAndSwitches();
void LoadProgramSettings();
//  4. LoadLiveSettings()          every "Models" key with a global, so the live panels read what the user set
void LoadLiveSettings();
// gKeyMode: the session header's key mode when it is 0 to 3, otherwise "General"/"gKeyMode".
int16_t ResolveKeyMode(int16_t headerKeyMode);

// Shut-down:
//  1. SaveWindowSwitches()        "Settings"/"ToolBar" and "StatusBar"
//  2. (settings file)
//  3. SaveProgramSettings()       "StdFilter", "gUseNonLinear", RGBArr00 to RGBArr08, "gDrawWidth"
void SaveWindowSwitches(const WindowSwitches& switches);
void SaveProgramSettings();

// A window's place and size in twips under its own section; keys are the
// prefix followed by "Left", "Top", "Width", "Height" (windows: no prefix;
// the grid editors: the table kind and "_", or "_" alone).
struct WindowPlace {
    float Left = 0, Top = 0, Width = 0, Height = 0;
};
WindowPlace ReadWindowPlace(const QString& section, const QString& prefix, const WindowPlace& defaults);
void SaveWindowPlace(const QString& section, const QString& prefix, const WindowPlace& place);

} // namespace SettingsKeys
