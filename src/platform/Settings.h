// The per-user settings store: text values by section and key under the
// program's title, kept in an INI file under XDG_CONFIG_HOME. Every section is
// written under its own name ("[General]", "[Options]" ...) and the file may
// be edited by hand: sections and keys are found whatever their case, and
// lines the program does not know (comments among them) are kept.
#pragma once

#include <QString>
#include <cstdint>

namespace Settings {

// The program's title: names the store and titles message boxes that have none.
inline constexpr const char* kAppTitle = "Kestane";

// Full path of the store's file ($XDG_CONFIG_HOME/Kestane/Kestane.ini).
QString StorePath();

QString GetSetting(const QString& section, const QString& key, const QString& def = QString());
// The writers rewrite the file in one step; false (the old file kept whole) when it cannot be written,
// and "Can't open file: " with the store's path is shown, once until a save goes through again.
bool SaveSetting(const QString& section, const QString& key, const QString& value);
bool DeleteSetting(const QString& section, const QString& key);
bool HasSetting(const QString& section, const QString& key);

// Typed readers: the stored text converted leniently (as files written by hand expect); a missing key gives the default.
// Whole numbers round halves to even; a text that does not convert gives the default.
int16_t GetInt(const QString& section, const QString& key, int16_t def);
int32_t GetLong(const QString& section, const QString& key, int32_t def);
double GetDouble(const QString& section, const QString& key, double def);
float GetSingle(const QString& section, const QString& key, float def);
bool GetBool(const QString& section, const QString& key, bool def);

// Typed writers: shortest decimal text with a point, Booleans as "True"/"False".
bool SaveInt(const QString& section, const QString& key, int32_t v);
bool SaveDouble(const QString& section, const QString& key, double v);
bool SaveSingle(const QString& section, const QString& key, float v);
bool SaveBool(const QString& section, const QString& key, bool v);

} // namespace Settings
