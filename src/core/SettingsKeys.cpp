/*
 * Describes every stored setting as a row of one table that is built once, and sends all typed
 * loads and saves through it. buildTable fills each row with its section, key name, storage form,
 * default, optional acceptance test and the global it feeds, and Table builds the rows on first
 * use. Load and Save find a row with Find, then pick the matching Settings getter or setter by the
 * pointer type held in Target. The Read functions give the same converted value for rows that feed
 * no global. The start-up and shut-down helpers call Load and Save in fixed orders, and
 * LoadProgramSettings derives the sample period from the frequency it has just loaded.
 */
#include "core/SettingsKeys.h"

#include "core/mGlobData.h"
#include "platform/NumText.h"
#include "platform/Settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace SettingsKeys {

namespace {

// Colours of curves 1 to 8 on a white background.
constexpr int32_t kColors[9] = {0xFFFFFF, 0x0000FF, 0xFF8000, 0x00FF00, 0x8F8F8F,
                                0xFF00FF, 0xFFFF00, 0x408000, 0x000000};

// A sampling frequency must give a usable sample period.
bool positiveFrequency(double v) { return std::isfinite(v) && v > 0; }
// Only the two connection codes 0 and 1 pass, so any other stored number reads as the default 0.
bool connectionCode(double v) { return v == 0 || v == 1; }
// Samples per plotted point, as the data view's zoom commands set them.
bool zoomScale(double v) { return v >= 1 && v <= 64; }

// Section names the helpers below pass to Load, Save and the Read functions. They must equal the
// section strings in buildTable exactly, because Find compares whole strings.
const QString kGeneral = QStringLiteral("General");
const QString kOptions = QStringLiteral("Options");
const QString kSettings = QStringLiteral("Settings");
const QString kRGBArr = QStringLiteral("RGBArr");

// Rows are appended in call order. Find returns the first match, so a repeated section and name
// pair would hide the later row. ReadBy and WrittenBy only describe callers and take no part in
// loading or saving.
std::vector<Key> buildTable()
{
    using F = Form;
    const char* opt = "options";
    const char* calib = "calibration";
    const char* setup = "unit set-up";
    std::vector<Key> t;
    // Appends one numeric or Boolean row. A null accept lets readNumber keep any value that
    // converts.
    auto add = [&](const char* section, const char* key, Form form, double def, Global target, const char* readBy,
                   const char* writtenBy, bool (*accept)(double) = nullptr) {
        Key k;
        k.Section = QLatin1String(section);
        k.Name = QLatin1String(key);
        k.form = form;
        k.Default = def;
        k.Target = target;
        k.Accept = accept;
        k.ReadBy = readBy;
        k.WrittenBy = writtenBy;
        t.push_back(k);
    };
    // Text rows reuse add with form T and a zero number, then set the text default on the row just
    // pushed. readNumber ignores form T, so only ReadText and Load's QString branch use that
    // default.
    auto addText = [&](const char* section, const char* key, const char* def, QString* target, const char* readBy,
                       const char* writtenBy) {
        add(section, key, F::T, 0, target, readBy, writtenBy);
        t.back().TextDefault = QLatin1String(def);
    };

    add("General", "gLanguage", F::W, 0, &gLanguage, "start-up", opt);
    add("General", "gErgoMode", F::W, 0, &gErgoMode, "start-up", opt);
    add("General", "gInBoatMode", F::W, 0, &gInBoatMode, "start-up", opt);
    add("General", "gKeyMode", F::W, 0, &gKeyMode, "start-up, session reader, options", opt);
    add("General", "gExpSTD", F::W, 0, &gExpSTD, "start-up, options", opt);
    add("General", "gConnection", F::W, 0, &gConnection, "start-up, options, link opening",
        "options, connection buttons", connectionCode);
    // The unit's own access point.
    addText("General", "gTCPaddress", "192.168.4.1", &gTCPaddress, opt, opt);
    // Every TCP port, 1 to 65535: wider than the whole numbers of the other keys.
    add("General", "gTCPport", F::L, 6000, &gTCPport, "options, link opening", opt);
    addText("General", "gRowersDBFN", "", &gRowersDBFN, "options, rowers' database", opt);
    add("General", "gProcRuns", F::W, 1, &gProcRuns, "options, data view", opt);

    add("Options", "gDataFreq", F::F, 25, &gDataFreq,
        "start-up, link opening, unit set-up, stroke scan", setup, positiveFrequency);
    add("Options", "StdFilter", F::F, 1, &gStdFilter, "start-up, data view", "shut-down, data view", UsableStdFilter);
    add("Options", "gUseNonLinear", F::W, 0, &gUseNonLinear, "start-up", "shut-down");
    add("Options", "gZQRbauds", F::L, 57600, &gZQRbauds, "link opening, unit set-up", setup);
    add("Options", "gZQR_RTS", F::W, 0, &gZQR_RTS, setup, "none");
    add("Options", "gZQR_GPS", F::W, 1, &gZQR_GPS, setup, setup);
    add("Options", "gZQR_BT", F::W, 0, &gZQR_BT, setup, setup);
    add("Options", "gZQR_BLE", F::W, 0, &gZQR_BLE, setup, setup);

    // These rows have no global (monostate), so Load and Save return false for them. They are read
    // with ReadBool and written by SaveWindowSwitches.
    add("Settings", "ToolBar", F::B, 1, {}, "start-up", "shut-down");
    add("Settings", "StatusBar", F::B, 1, {}, "start-up", "shut-down");

    // Nine colour rows, indices 0 to 8, take their defaults from kColors. The empty name passed to
    // add is replaced at once by ColorKey, giving RGBArr00 to RGBArr08.
    for (int i = 0; i <= 8; ++i) {
        add("RGBArr", "", F::L, kColors[i], &gRGBArr[std::size_t(i)], "start-up", "shut-down");
        t.back().Name = ColorKey(i);
    }
    add("RGBArr", "gDrawWidth", F::W, 3, &gDrawWidth, "start-up", "shut-down");

    add("AutoSplit", "gSplitPar", F::W, 0, &gSplitPar, "options, data view", opt);
    add("AutoSplit", "gVChan", F::W, 15, &gVChan, "options, data view, stroke scan", opt);
    add("AutoSplit", "VQ0", F::F, 0, &gVQ0, "options, data view", opt);
    add("AutoSplit", "VQ1", F::F, 1, &gVQ1, "options, data view", opt);
    add("AutoSplit", "gSplitsCnt", F::W, 0, &gSplitsCnt, "options, data view", opt);
    // "gSplitsArr01" ... are keyed by piece: LoadSplits / SaveSplits.

    add("Calibration", "gAutoCalibr", F::B, 0, &gAutoCalibr, "options, calibration",
        "options, calibration");
    add("Calibration", "gAutoSwitchCal", F::B, 0, &gAutoSwitchCal, "options, calibration", opt);
    // Rows without a global, like these, are reached only through the typed Read functions.
    add("Calibration", "fTorque", F::B, 0, {}, calib, calib);
    add("Calibration", "fXisLog", F::B, 1, {}, calib, calib);
    add("Calibration", "fAutoAxes", F::B, 1, {}, calib, calib);
    add("Calibration", "fApproxMode", F::W, 1, {}, calib, calib);
    add("Calibration", "fCutOff", F::F, 0, {}, calib, calib);

    add("Models", "gIsTargVals", F::W, 0, &gIsTargVals, "options, target choice", "options, target choice");
    add("Models", "gIsTargCurves", F::W, 0, &gIsTargCurves, "options, target choice",
        "options, target choice");
    add("Models", "gDoReZero", F::W, 0, &gDoReZero, opt, opt);
    add("Models", "gSeatChan", F::W, 6, &gSeatChan, "options, catch-training panel", opt);
    add("Models", "gTrunkChan", F::W, 7, &gTrunkChan, "options, catch-training panel", opt);
    add("Models", "gRSFmode", F::W, 0, &gRSFmode, "options, live panels", opt);
    add("Models", "gRSFval0", F::F, 0.2, &gRSFval0, "options, live panels", opt);
    add("Models", "gRSFval1", F::F, 0.3, &gRSFval1, "options, live panels", opt);
    add("Models", "gCFLow", F::F, -40, &gCFLow, "options, live panels (the rower's panel passes -35)", opt);
    add("Models", "gCFHigh", F::F, 0, &gCFHigh, "options, live panels (the rower's panel passes -15)", opt);
    add("Models", "gCFmarg", F::F, 2, &gCFmarg, "options, catch-training panel", opt);
    add("Models", "gCFslope", F::F, 0.6, &gCFslope, "options, catch-training panel", opt);
    add("Models", "gRSFLow", F::F, 80, &gRSFLow, "options, live panels (the rower's panel passes 85)", opt);
    add("Models", "gRSFHigh", F::F, 100, &gRSFHigh, "options, live panels", opt);
    add("Models", "gRSFmarg", F::F, 2, &gRSFmarg, "options, catch-training panel", opt);
    add("Models", "gFFLow", F::F, -80, &gFFLow, "options, catch-training panel", opt);
    add("Models", "gFFHigh", F::F, 0, &gFFHigh, "options, catch-training panel", opt);
    add("Models", "gFFmarg", F::F, 2, &gFFmarg, "options, catch-training panel", opt);
    add("Models", "gFFslope", F::F, -0.6, &gFFslope, "options, catch-training panel", opt);

    add("FileNames", "gSessCnt", F::L, 0, &gSessCnt, "athlete dialog", "athlete dialog");
    // zoomScale keeps gXScale within 1 to 64; a stored 0 or 100 reads as the default 1.
    add("fData02view", "gXScale", F::W, 1, &gXScale, "data view", "data view", zoomScale);
    add("fData01Coach", "mDisplayMode", F::W, 0, {}, "coach's panel", "coach's panel");
    add("fData01Coach", "mScullMode", F::W, 0, {}, "coach's panel", "coach's panel");
    return t;
}

// The stored number, or the default when it is missing, does not convert or is not acceptable.
double readNumber(const Key& k)
{
    // Starting from the default means form T, which has no number, returns it unchanged.
    double v = k.Default;
    switch (k.form) {
    case Form::W:
        // The 16-bit read's fallback is the default narrowed through NumText::ToInt16.
        v = Settings::GetInt(k.Section, k.Name, NumText::ToInt16(k.Default));
        break;
    case Form::L:
        v = Settings::GetLong(k.Section, k.Name, NumText::ToInt32(k.Default));
        break;
    case Form::F:
        v = Settings::GetDouble(k.Section, k.Name, k.Default);
        break;
    case Form::S:
        v = Settings::GetSingle(k.Section, k.Name, float(k.Default));
        break;
    case Form::B:
        // Booleans come back as 1 or 0, so the acceptance test and every caller see one numeric
        // shape.
        v = Settings::GetBool(k.Section, k.Name, k.Default != 0) ? 1 : 0;
        break;
    case Form::T:
        break;
    }
    // The test runs on the converted value. For example, a stored gDataFreq of 0 fails
    // positiveFrequency and reads as 25.
    if (k.Accept && !k.Accept(v))
        v = k.Default;
    return v;
}

} // namespace

const std::vector<Key>& Table()
{
    // Built on the first call through a function-local static. The rows, and the pointers Find
    // returns into them, then stay in place for the rest of the run.
    static const std::vector<Key> table = buildTable();
    return table;
}

// Linear search with exact, case-sensitive comparison of both section and name.
const Key* Find(const QString& section, const QString& key)
{
    for (const Key& k : Table())
        if (k.Section == section && k.Name == key)
            return &k;
    return nullptr;
}

bool Load(const QString& section, const QString& key)
{
    const Key* k = Find(section, key);
    if (!k)
        return false;
    const Global& g = k->Target;
    // The branch is chosen by the pointer type in Target, not by the row's form. A monostate
    // target falls through to return false.
    if (auto p = std::get_if<int16_t*>(&g))
        **p = NumText::ToInt16(readNumber(*k));
    else if (auto p = std::get_if<int32_t*>(&g))
        **p = NumText::ToInt32(readNumber(*k));
    else if (auto p = std::get_if<double*>(&g))
        **p = readNumber(*k);
    else if (auto p = std::get_if<float*>(&g))
        **p = float(readNumber(*k));
    else if (auto p = std::get_if<bool*>(&g))
        **p = readNumber(*k) != 0;
    else if (auto p = std::get_if<QString*>(&g))
        **p = Settings::GetSetting(k->Section, k->Name, k->TextDefault);
    else
        return false;
    return true;
}

bool Save(const QString& section, const QString& key)
{
    const Key* k = Find(section, key);
    if (!k)
        return false;
    const Global& g = k->Target;
    // Writes the global's current value with no acceptance test. An unacceptable value therefore
    // reaches the store and is replaced by the default only on the next load.
    if (auto p = std::get_if<int16_t*>(&g))
        Settings::SaveInt(k->Section, k->Name, **p);
    else if (auto p = std::get_if<int32_t*>(&g))
        Settings::SaveInt(k->Section, k->Name, **p);
    else if (auto p = std::get_if<double*>(&g))
        Settings::SaveDouble(k->Section, k->Name, **p);
    else if (auto p = std::get_if<float*>(&g))
        Settings::SaveSingle(k->Section, k->Name, **p);
    else if (auto p = std::get_if<bool*>(&g))
        Settings::SaveBool(k->Section, k->Name, **p);
    else if (auto p = std::get_if<QString*>(&g))
        Settings::SaveSetting(k->Section, k->Name, **p);
    else
        return false;
    return true;
}

// An unknown key reads as 0 or empty.
static double numberOf(const QString& section, const QString& key)
{
    // An unknown key gives 0.0, which each typed Read turns into 0, 0.0 or false.
    const Key* k = Find(section, key);
    return k ? readNumber(*k) : 0.0;
}

int16_t ReadInt(const QString& section, const QString& key) { return NumText::ToInt16(numberOf(section, key)); }
int32_t ReadLong(const QString& section, const QString& key) { return NumText::ToInt32(numberOf(section, key)); }
double ReadDouble(const QString& section, const QString& key) { return numberOf(section, key); }
float ReadSingle(const QString& section, const QString& key) { return float(numberOf(section, key)); }
bool ReadBool(const QString& section, const QString& key) { return numberOf(section, key) != 0; }

QString ReadText(const QString& section, const QString& key)
{
    const Key* k = Find(section, key);
    return k ? Settings::GetSetting(k->Section, k->Name, k->TextDefault) : QString();
}

bool UsableStdFilter(double v) { return std::isfinite(v) && v > 0; }

// Parses with the C locale, so only a point is a decimal separator, and group separators are
// rejected; spaces around the text are trimmed first. For example, "1,5" and "0" give nullopt,
// while " 2.5 " gives 2.5.
std::optional<double> StdFilterFromText(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    if (!ok || !UsableStdFilter(v))
        return std::nullopt;
    return v;
}

QString StdFilterText(double v)
{
    // Shows one decimal unless that text would not parse back as a usable factor. For example,
    // 0.03 formats as "0.0", which StdFilterFromText rejects, so the shortest text is shown
    // instead; 2 shows "2.0". An unusable v such as 0 keeps the one-decimal text.
    const QString shown = NumText::Format(v, QStringLiteral("0.0"));
    return UsableStdFilter(v) && !StdFilterFromText(shown) ? NumText::ShortText(v) : shown;
}

int32_t DefaultColor(int i)
{
    // Indices outside 0 to 8 give 0 instead of reading past the table.
    return i >= 0 && i <= 8 ? kColors[i] : 0;
}

QString ColorKey(int i)
{
    return QStringLiteral("RGBArr") + NumText::Format(i, QStringLiteral("00"));
}

static QString splitKey(int i)
{
    return QStringLiteral("gSplitsArr") + NumText::Format(i, QStringLiteral("00"));
}

void LoadSplits()
{
    // A negative gSplitsCnt counts as 0. Pieces are numbered from 1, so the vector gets n + 1
    // entries and entry 0 stays 0. For example, a count of 3 gives four entries, with gSplitsArr01
    // to gSplitsArr03 loaded into entries 1 to 3.
    const int n = std::max<int>(gSplitsCnt, 0);
    gSplitsArr.assign(std::size_t(n) + 1, 0.0f);
    for (int i = 1; i <= n; ++i)
        gSplitsArr[std::size_t(i)] = Settings::GetSingle(QStringLiteral("AutoSplit"), splitKey(i), 0.0f);
}

void SaveSplits()
{
    // Stops at gSplitsCnt or at the vector's end, whichever comes first, so a count raised after
    // LoadSplits never indexes past the array.
    for (int i = 1; i <= gSplitsCnt && std::size_t(i) < gSplitsArr.size(); ++i)
        Settings::SaveSingle(QStringLiteral("AutoSplit"), splitKey(i), gSplitsArr[std::size_t(i)]);
}

int16_t ResolveKeyMode(int16_t headerKeyMode)
{
    // A header value of 0 to 3 wins; any other value, such as -1, falls back to the stored
    // General/gKeyMode, whose default is 0.
    if (headerKeyMode >= 0 && headerKeyMode <= 3)
        return headerKeyMode;
    return ReadInt(kGeneral, QStringLiteral("gKeyMode"));
}

WindowSwitches LoadLanguageAndSwitches()
{
    // Only gLanguage is stored in a global here; the two switches go back to the caller.
    Load(kGeneral, QStringLiteral("gLanguage"));
    WindowSwitches w;
    w.ToolBar = ReadBool(kSettings, QStringLiteral("ToolBar"));
    w.StatusBar = ReadBool(kSettings, QStringLiteral("StatusBar"));
    return w;
}

void LoadProgramSettings()
{
    Load(kGeneral, QStringLiteral("gErgoMode"));
    Load(kGeneral, QStringLiteral("gInBoatMode"));
    // gKeyMode depends on the session header, so gSess must already hold the loaded session when
    // this runs.
    gKeyMode = ResolveKeyMode(gSess.Main.KeyMode);
    Load(kOptions, QStringLiteral("gDataFreq"));
    // The acceptance test keeps the loaded frequency finite and positive, so the period is finite;
    // for example, 25 gives 0.04.
    gDT = 1.0 / gDataFreq;
    gDTcur = gDT;
    Load(kOptions, QStringLiteral("StdFilter"));
    Load(kOptions, QStringLiteral("gUseNonLinear"));
    Load(kGeneral, QStringLiteral("gExpSTD"));
    for (int i = 0; i <= 8; ++i)
        Load(kRGBArr, ColorKey(i));
    Load(kRGBArr, QStringLiteral("gDrawWidth"));
    Load(kGeneral, QStringLiteral("gConnection"));
}

void LoadLiveSettings()
{
    // Walks the whole table, so any new Models row with a global is loaded without a change here.
    for (const Key& k : Table())
        if (k.Section == u"Models" && !std::holds_alternative<std::monostate>(k.Target))
            Load(k.Section, k.Name);
}

void SaveWindowSwitches(const WindowSwitches& switches)
{
    // Written directly rather than through Save, because these rows have no global.
    Settings::SaveBool(kSettings, QStringLiteral("ToolBar"), switches.ToolBar);
    Settings::SaveBool(kSettings, QStringLiteral("StatusBar"), switches.StatusBar);
}

void SaveProgramSettings()
{
    // Only the rows whose WrittenBy names the shut-down are saved here; the two window switches go
    // through SaveWindowSwitches.
    Save(kOptions, QStringLiteral("StdFilter"));
    Save(kOptions, QStringLiteral("gUseNonLinear"));
    for (int i = 0; i <= 8; ++i)
        Save(kRGBArr, ColorKey(i));
    Save(kRGBArr, QStringLiteral("gDrawWidth"));
}

WindowPlace ReadWindowPlace(const QString& section, const QString& prefix, const WindowPlace& defaults)
{
    WindowPlace p;
    // Each of the four values falls back to its own default when its key is missing.
    p.Left = Settings::GetSingle(section, prefix + QStringLiteral("Left"), defaults.Left);
    p.Top = Settings::GetSingle(section, prefix + QStringLiteral("Top"), defaults.Top);
    p.Width = Settings::GetSingle(section, prefix + QStringLiteral("Width"), defaults.Width);
    p.Height = Settings::GetSingle(section, prefix + QStringLiteral("Height"), defaults.Height);
    return p;
}

void SaveWindowPlace(const QString& section, const QString& prefix, const WindowPlace& place)
{
    Settings::SaveSingle(section, prefix + QStringLiteral("Left"), place.Left);
    Settings::SaveSingle(section, prefix + QStringLiteral("Top"), place.Top);
    Settings::SaveSingle(section, prefix + QStringLiteral("Width"), place.Width);
    Settings::SaveSingle(section, prefix + QStringLiteral("Height"), place.Height);
}

} // namespace SettingsKeys
