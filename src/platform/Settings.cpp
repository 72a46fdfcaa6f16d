#include "platform/Settings.h"

#include "platform/NumText.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace Settings {

QString StorePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + u'/' + QLatin1String(kAppTitle) + u'/' + QLatin1String(kAppTitle) + QStringLiteral(".ini");
}

static QString fullKey(const QString& section, const QString& key)
{
    return section + u'/' + key;
}

QString GetSetting(const QString& section, const QString& key, const QString& def)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    const QVariant v = s.value(fullKey(section, key));
    if (!v.isValid())
        return def;
    return v.toString();
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    s.setValue(fullKey(section, key), value);
    s.sync();
}

void DeleteSetting(const QString& section, const QString& key)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    s.remove(fullKey(section, key));
    s.sync();
}

bool HasSetting(const QString& section, const QString& key)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    return s.contains(fullKey(section, key));
}

// A stored number must be a number from its first to its last non-blank character.
static bool readNumber(const QString& section, const QString& key, double& out)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    const QVariant v = s.value(fullKey(section, key));
    if (!v.isValid())
        return false;
    const QString t = v.toString().trimmed();
    // "1,000", "inf" and "nan" are no stored numbers of ours: they take the default.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(t, &ok);
    if (ok && std::isfinite(d)) {
        out = d;
        return true;
    }
    // "True"/"False" convert to -1/0 as the original's numeric conversion does.
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) {
        out = -1;
        return true;
    }
    if (t.compare(u"False", Qt::CaseInsensitive) == 0) {
        out = 0;
        return true;
    }
    return false;
}

int16_t GetInt(const QString& section, const QString& key, int16_t def)
{
    double d;
    if (!readNumber(section, key, d) || std::abs(d) > 32767.5)
        return def;
    return NumText::ToInt16(d);
}

int32_t GetLong(const QString& section, const QString& key, int32_t def)
{
    double d;
    if (!readNumber(section, key, d) || std::abs(d) > 2147483647.5)
        return def;
    return NumText::ToInt32(d);
}

double GetDouble(const QString& section, const QString& key, double def)
{
    double d;
    return readNumber(section, key, d) ? d : def;
}

float GetSingle(const QString& section, const QString& key, float def)
{
    double d;
    return readNumber(section, key, d) ? float(d) : def;
}

bool GetBool(const QString& section, const QString& key, bool def)
{
    QSettings s(StorePath(), QSettings::IniFormat);
    const QVariant v = s.value(fullKey(section, key));
    if (!v.isValid())
        return def;
    return NumText::ReadBool(v.toString(), def);
}

void SaveInt(const QString& section, const QString& key, int32_t v) { SaveSetting(section, key, QString::number(v)); }
void SaveDouble(const QString& section, const QString& key, double v) { SaveSetting(section, key, NumText::ShortText(v)); }
void SaveSingle(const QString& section, const QString& key, float v) { SaveSetting(section, key, NumText::ShortText(v)); }
void SaveBool(const QString& section, const QString& key, bool v) { SaveSetting(section, key, NumText::BoolText(v)); }

} // namespace Settings
