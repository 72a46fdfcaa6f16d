/*
 * Tests the settings key table, which ties each section/name pair to a typed pointer to a program
 * global and to a default. The table is checked for completeness and unique keys, and each key is
 * checked to load its default when nothing is stored. The tests then cover the start-up loads,
 * which reject unusable stored values, and the shut-down save, which must write what the start-up
 * reads back. Single-key Save and Load, split pieces and window places are checked by round trips
 * through the store. Tests set globals and stored texts directly, then reload, so each check shows
 * where a value came from.
 */
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "live/mTargets.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace SettingsKeys;

namespace {

// Sets a key's global to a value no default has, so a load that forgets it shows.
void poison(const Key& k)
{
    // The generic lambda strips the pointer and chooses by pointee type: text gets a fixed string,
    // a bool is negated, and every numeric type gets -12345 cast to that type.
    std::visit(
        [](auto p) {
            using P = std::remove_pointer_t<decltype(p)>;
            // Keys with no global carry std::monostate, so there is nothing to overwrite.
            if constexpr (std::is_same_v<decltype(p), std::monostate>)
                return;
            else if constexpr (std::is_same_v<P, QString>)
                *p = QStringLiteral("poison");
            else if constexpr (std::is_same_v<P, bool>)
                *p = !*p;
            else
                *p = P(-12345);
        },
        k.Target);
}

// Reads a key's global as a double so one EXPECT_DOUBLE_EQ can compare it with the numeric
// Default. A bool reads as 1 or 0. Any other alternative, QString included, gives 0, which is why
// the caller compares text keys separately.
double numericGlobal(const Key& k)
{
    if (auto p = std::get_if<int16_t*>(&k.Target))
        return **p;
    if (auto p = std::get_if<int32_t*>(&k.Target))
        return **p;
    if (auto p = std::get_if<double*>(&k.Target))
        return **p;
    if (auto p = std::get_if<float*>(&k.Target))
        return double(**p);
    if (auto p = std::get_if<bool*>(&k.Target))
        return **p ? 1 : 0;
    return 0;
}

} // namespace

TEST(SettingsKeys, TableHoldsEveryKeyOnce)
{
    // These are keys the program relies on, given by section and name. Each must be found by Find,
    // and a failure message names the missing pair.
    const char* const expected[][2] = {
        {"General", "gLanguage"}, {"General", "gErgoMode"}, {"General", "gInBoatMode"}, {"General", "gKeyMode"},
        {"General", "gExpSTD"}, {"General", "gConnection"}, {"General", "gTCPaddress"}, {"General", "gTCPport"},
        {"General", "gRowersDBFN"}, {"General", "gProcRuns"}, {"Options", "gDataFreq"}, {"Options", "StdFilter"},
        {"Options", "gUseNonLinear"}, {"Options", "gZQRbauds"}, {"Options", "gZQR_RTS"}, {"Options", "gZQR_GPS"},
        {"Options", "gZQR_BT"}, {"Options", "gZQR_BLE"}, {"Settings", "ToolBar"}, {"Settings", "StatusBar"},
        {"RGBArr", "RGBArr00"}, {"RGBArr", "RGBArr08"}, {"RGBArr", "gDrawWidth"}, {"AutoSplit", "gSplitPar"},
        {"AutoSplit", "gVChan"}, {"AutoSplit", "VQ0"}, {"AutoSplit", "VQ1"}, {"AutoSplit", "gSplitsCnt"},
        {"Calibration", "gAutoCalibr"}, {"Calibration", "gAutoSwitchCal"}, {"Calibration", "fTorque"},
        {"Calibration", "fXisLog"}, {"Calibration", "fAutoAxes"}, {"Calibration", "fApproxMode"},
        {"Calibration", "fCutOff"}, {"Models", "gIsTargVals"}, {"Models", "gIsTargCurves"}, {"Models", "gDoReZero"},
        {"Models", "gSeatChan"}, {"Models", "gTrunkChan"}, {"Models", "gRSFmode"}, {"Models", "gRSFval0"},
        {"Models", "gRSFval1"}, {"Models", "gCFLow"}, {"Models", "gCFHigh"}, {"Models", "gCFmarg"},
        {"Models", "gCFslope"}, {"Models", "gRSFLow"}, {"Models", "gRSFHigh"}, {"Models", "gRSFmarg"},
        {"Models", "gFFLow"}, {"Models", "gFFHigh"}, {"Models", "gFFmarg"}, {"Models", "gFFslope"},
        {"FileNames", "gSessCnt"}, {"fData02view", "gXScale"}, {"fData01Coach", "mDisplayMode"},
        {"fData01Coach", "mScullMode"},
    };
    for (const auto& e : expected)
        EXPECT_NE(Find(QLatin1String(e[0]), QLatin1String(e[1])), nullptr) << e[0] << "/" << e[1];
    // Section and name joined by a slash identify a row; a pair that appears twice in Table()
    // fails the test.
    QSet<QString> seen;
    for (const Key& k : Table()) {
        const QString id = k.Section + u'/' + k.Name;
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
    // Lookup is case-sensitive: gisTargVals differs from the listed gIsTargVals only by one
    // letter's case, and it must not be found.
    EXPECT_EQ(Find(QStringLiteral("Models"), QStringLiteral("gisTargVals")), nullptr);
}

TEST(SettingsKeys, EmptyStoreGivesEveryDefault)
{
    // Every key with a global is poisoned and loaded with nothing stored. The global must then
    // equal TextDefault for text, or Default for numbers and bools.
    for (const Key& k : Table()) {
        if (std::get_if<std::monostate>(&k.Target))
            continue;
        poison(k);
        // A false from Load stops the test, because the comparison after it would then mean
        // nothing.
        ASSERT_TRUE(Load(k.Section, k.Name)) << k.Name.toStdString();
        if (auto p = std::get_if<QString*>(&k.Target))
            EXPECT_EQ(**p, k.TextDefault) << k.Name.toStdString();
        else
            EXPECT_DOUBLE_EQ(numericGlobal(k), k.Default) << k.Section.toStdString() << "/" << k.Name.toStdString();
    }
    // A few defaults as the program needs them.
    EXPECT_EQ(gTCPport, 6000);
    EXPECT_FALSE(gTCPaddress.isEmpty());
    EXPECT_EQ(gZQRbauds, 57600);
    EXPECT_EQ(gZQR_GPS, 1);
    EXPECT_EQ(gVChan, 15);
    EXPECT_EQ(gProcRuns, 1);
    EXPECT_EQ(gXScale, 1);
    EXPECT_EQ(gSeatChan, 6);
    EXPECT_EQ(gTrunkChan, 7);
    EXPECT_DOUBLE_EQ(gCFLow, -40);
    EXPECT_DOUBLE_EQ(gFFslope, -0.6);
    EXPECT_DOUBLE_EQ(gRSFval0, 0.2);
    EXPECT_TRUE(ReadBool(QStringLiteral("Calibration"), QStringLiteral("fXisLog")));
    EXPECT_FALSE(ReadBool(QStringLiteral("Calibration"), QStringLiteral("fTorque")));
    EXPECT_EQ(ReadInt(QStringLiteral("Calibration"), QStringLiteral("fApproxMode")), 1);
    // An unknown section and name read as 0 rather than failing.
    EXPECT_EQ(ReadInt(QStringLiteral("Nowhere"), QStringLiteral("nothing")), 0);

    // The start-up loads on an empty store.
    const WindowSwitches w = LoadLanguageAndSwitches();
    LoadProgramSettings();
    EXPECT_EQ(gLanguage, 0);
    EXPECT_TRUE(w.ToolBar);
    EXPECT_TRUE(w.StatusBar);
    EXPECT_EQ(gErgoMode, 0);
    EXPECT_EQ(gInBoatMode, 0);
    EXPECT_EQ(gKeyMode, 0);
    EXPECT_DOUBLE_EQ(gDataFreq, 25);
    // The sample periods follow from the frequency: 1 / 25 = 0.04 seconds.
    EXPECT_DOUBLE_EQ(gDT, 0.04);
    EXPECT_DOUBLE_EQ(gDTcur, 0.04);
    EXPECT_DOUBLE_EQ(gStdFilter, 1);
    EXPECT_EQ(gUseNonLinear, 0);
    EXPECT_EQ(gExpSTD, 0);
    // There are nine colour slots with their defaults in order; the last one is 0.
    const int32_t colors[9] = {0xFFFFFF, 0x0000FF, 0xFF8000, 0x00FF00, 0x8F8F8F, 0xFF00FF, 0xFFFF00, 0x408000, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gRGBArr[std::size_t(i)], colors[i]) << i;
    EXPECT_EQ(gDrawWidth, 3);
    EXPECT_EQ(gConnection, 0);
}

TEST(SettingsKeys, UnusableStoredValuesTakeTheDefault)
{
    struct Case {
        const char* freq;
        double want;
    } freqs[] = {{"0", 25}, {"-5", 25}, {"abc", 25}, {"", 25}, {"nan", 25}, {"inf", 25}, {"50", 50}, {"100.0", 100}};
    // Each stored text is reloaded in turn. Zero, negative, non-numeric, empty, nan and inf all
    // give the default 25 and a period of 0.04. "50" gives a period of 0.02, and "100.0" converts
    // to 100.
    for (const Case& c : freqs) {
        Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("gDataFreq"), QLatin1String(c.freq));
        LoadProgramSettings();
        EXPECT_DOUBLE_EQ(gDataFreq, c.want) << c.freq;
        EXPECT_DOUBLE_EQ(gDT, 1 / c.want) << c.freq;
        EXPECT_DOUBLE_EQ(gDTcur, gDT);
    }

    struct ConnCase {
        const char* stored;
        int16_t want;
    } conns[] = {{"7", 0}, {"-1", 0}, {"x", 0}, {"1", 1}, {"0", 0}, {"1.4", 1}};
    for (const ConnCase& c : conns) {
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gConnection"), QLatin1String(c.stored));
        // The global is set to 9 first so that a load which skipped the key would show. "0" and
        // "1" are kept, "7", "-1" and "x" fall back to 0, and "1.4" ends as 1.
        gConnection = 9;
        LoadProgramSettings();
        EXPECT_EQ(gConnection, c.want) << c.stored;
    }

    // An SD filter factor that is not positive keeps no stroke period: the default.
    struct FilterCase {
        const char* stored;
        double want;
    } filters[] = {{"0", 1}, {"-2", 1}, {"0.5", 0.5}, {"3", 3}};
    // Only a positive factor is kept: "0" and "-2" give the default 1, while "0.5" and "3" are
    // taken as stored.
    for (const FilterCase& c : filters) {
        Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QLatin1String(c.stored));
        LoadProgramSettings();
        EXPECT_DOUBLE_EQ(gStdFilter, c.want) << c.stored;
    }

    // Other keys: a text that does not convert takes the key's default.
    Settings::SaveSetting(QStringLiteral("RGBArr"), QStringLiteral("gDrawWidth"), QStringLiteral("wide"));
    Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("StdFilter"), QStringLiteral("?"));
    // Both start-up calls run, so gLanguage, gDrawWidth and gStdFilter are each reloaded from the
    // texts just stored.
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gLanguage"), QStringLiteral("2"));
    LoadLanguageAndSwitches();
    LoadProgramSettings();
    EXPECT_EQ(gDrawWidth, 3);
    EXPECT_DOUBLE_EQ(gStdFilter, 1);
    EXPECT_EQ(gLanguage, 2);
}

TEST(SettingsKeys, KeyModeFromHeaderOrStore)
{
    // The stored key mode 3 and the session header's KeyMode compete. A header value of 2 wins,
    // but 7 is not taken, and the stored 3 is used instead.
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gKeyMode"), 3);
    gSess.Main.KeyMode = 2;
    LoadProgramSettings();
    EXPECT_EQ(gKeyMode, 2);
    gSess.Main.KeyMode = 7;
    LoadProgramSettings();
    EXPECT_EQ(gKeyMode, 3);
    // ResolveKeyMode makes the same choice for a given value: -1 yields the stored 3, while 0 is
    // kept as 0.
    EXPECT_EQ(ResolveKeyMode(-1), 3);
    EXPECT_EQ(ResolveKeyMode(0), 0);
}

TEST(SettingsKeys, ShutDownSavesWhatTheStartUpReads)
{
    // Window switches are stored as the texts False and True, which is the form the start-up reads
    // back below.
    SaveWindowSwitches({false, true});
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Settings"), QStringLiteral("ToolBar")), QStringLiteral("False"));
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Settings"), QStringLiteral("StatusBar")), QStringLiteral("True"));

    gStdFilter = 0.75;
    gUseNonLinear = 1;
    for (int i = 0; i < 9; ++i)
        gRGBArr[std::size_t(i)] = 0x010203 * (i + 1);
    gDrawWidth = 5;
    gLanguage = 1;    // saved by the options dialog only
    gDataFreq = 100;  // saved by the unit set-up only
    SaveProgramSettings();
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Options"), QStringLiteral("StdFilter")), QStringLiteral("0.75"));
    // Slot 4 holds 0x010203 * 5 = 0x050A0F, stored as its decimal 330255 under a key with a
    // two-digit index.
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("RGBArr"), QStringLiteral("RGBArr04")), QStringLiteral("330255"));
    EXPECT_FALSE(Settings::HasSetting(QStringLiteral("General"), QStringLiteral("gLanguage")));
    EXPECT_FALSE(Settings::HasSetting(QStringLiteral("Options"), QStringLiteral("gDataFreq")));

    // After ResetGlobals, the values checked next can only come from the store. gLanguage ends at
    // 0 because nothing saved it.
    TestEnv::ResetGlobals();
    const WindowSwitches w = LoadLanguageAndSwitches();
    LoadProgramSettings();
    EXPECT_FALSE(w.ToolBar);
    EXPECT_TRUE(w.StatusBar);
    EXPECT_DOUBLE_EQ(gStdFilter, 0.75);
    EXPECT_EQ(gUseNonLinear, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gRGBArr[std::size_t(i)], 0x010203 * (i + 1));
    EXPECT_EQ(gDrawWidth, 5);
    EXPECT_EQ(gLanguage, 0);
}

TEST(SettingsKeys, SavedKeysLoadBack)
{
    gTCPaddress = QStringLiteral("10.0.0.7");
    gAutoCalibr = true;
    gCFslope = 0.35;
    gZQRbauds = 115200;
    // Save writes the named key from its global and returns true; a key with no global, or one
    // missing from the table, gives false.
    ASSERT_TRUE(Save(QStringLiteral("General"), QStringLiteral("gTCPaddress")));
    ASSERT_TRUE(Save(QStringLiteral("Calibration"), QStringLiteral("gAutoCalibr")));
    ASSERT_TRUE(Save(QStringLiteral("Models"), QStringLiteral("gCFslope")));
    ASSERT_TRUE(Save(QStringLiteral("Options"), QStringLiteral("gZQRbauds")));
    EXPECT_FALSE(Save(QStringLiteral("Calibration"), QStringLiteral("fTorque"))); // window state, no global
    EXPECT_FALSE(Save(QStringLiteral("General"), QStringLiteral("unknown")));
    // A bool global is written as the text True.
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Calibration"), QStringLiteral("gAutoCalibr")), QStringLiteral("True"));

    // With the globals reset, each Load must bring back the value saved above, whether text, bool,
    // double or integer.
    TestEnv::ResetGlobals();
    Load(QStringLiteral("General"), QStringLiteral("gTCPaddress"));
    Load(QStringLiteral("Calibration"), QStringLiteral("gAutoCalibr"));
    Load(QStringLiteral("Models"), QStringLiteral("gCFslope"));
    Load(QStringLiteral("Options"), QStringLiteral("gZQRbauds"));
    EXPECT_EQ(gTCPaddress, QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(gAutoCalibr);
    EXPECT_DOUBLE_EQ(gCFslope, 0.35);
    EXPECT_EQ(gZQRbauds, 115200);

    // Split pieces are keyed by number, two digits.
    gSplitsCnt = 3;
    // With gSplitsCnt at 3 there are four pieces, indices 0 to 3; the piece at index 2 is stored
    // under gSplitsArr02.
    gSplitsArr = {0, 500, 1000.5f, 250};
    SaveSplits();
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("AutoSplit"), QStringLiteral("gSplitsArr02")), QStringLiteral("1000.5"));
    gSplitsArr.clear();
    // LoadSplits sizes the array to gSplitsCnt + 1 entries: a count of 3 gives 4. Raising the
    // count to 5 gives 6, and the pieces never stored read as 0.
    LoadSplits();
    ASSERT_EQ(gSplitsArr.size(), 4u);
    EXPECT_FLOAT_EQ(gSplitsArr[3], 250);
    gSplitsCnt = 5;
    LoadSplits();
    ASSERT_EQ(gSplitsArr.size(), 6u);
    EXPECT_FLOAT_EQ(gSplitsArr[5], 0);
}

TEST(SettingsKeys, WindowPlaces)
{
    const WindowPlace def{0, 0, 11200, 7300};
    // Nothing is stored for fAthleteInp, so each field comes from the given default.
    WindowPlace p = ReadWindowPlace(QStringLiteral("fAthleteInp"), QString(), def);
    EXPECT_FLOAT_EQ(p.Width, 11200);
    EXPECT_FLOAT_EQ(p.Height, 7300);
    // The prefix is joined to each field name, so the Width of the Calibr_ place is stored as
    // Calibr_Width in section DataGrid. A fractional size keeps its decimals.
    SaveWindowPlace(QStringLiteral("DataGrid"), QStringLiteral("Calibr_"), {120, 240, 9000.5f, 6000});
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("DataGrid"), QStringLiteral("Calibr_Width")), QStringLiteral("9000.5"));
    p = ReadWindowPlace(QStringLiteral("DataGrid"), QStringLiteral("Calibr_"), def);
    EXPECT_FLOAT_EQ(p.Left, 120);
    EXPECT_FLOAT_EQ(p.Top, 240);
    EXPECT_FLOAT_EQ(p.Width, 9000.5f);
    EXPECT_FLOAT_EQ(p.Height, 6000);
}
