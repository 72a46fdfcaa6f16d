#include "platform/Settings.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <optional>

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

namespace {

// The store is a plain INI file that a user may edit by hand: "[Section]"
// lines open the sections, "key=value" lines hold the values, and every other
// line (blank, or a comment beginning with ";" or "#") is kept as it is.
// Sections and keys are found whatever their case and the blanks around
// them. Each access reads the file afresh and each save rewrites it whole, so
// an edit made while the program runs is honoured and kept.

bool isSectionLine(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isEntryLine(const QString& line, QString& key, QString& rawValue)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    rawValue = t.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value with blanks at its ends, a quote at its start or control characters
// is written quoted, with \\, \", \n, \r, \t and \xHH escapes; any other value as it stands.
QString encodeValue(const QString& v)
{
    bool plain = v == v.trimmed() && !v.startsWith(u'"');
    for (QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            plain = false;
    if (plain)
        return v;
    QString out = QStringLiteral("\"");
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

QString decodeValue(const QString& raw)
{
    if (raw.size() < 2 || !raw.startsWith(u'"') || !raw.endsWith(u'"'))
        return raw;
    const QString in = raw.mid(1, raw.size() - 2);
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c != u'\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const QChar e = in[++i];
        switch (e.unicode()) {
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'x': {
            bool ok = false;
            const int code = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < in.size()) {
                out += QChar(code);
                i += 2;
            } else {
                out += e;
            }
            break;
        }
        default: out += e; break; // \\ and \" and anything else: the character itself
        }
    }
    return out;
}

QStringList readLines()
{
    QFile f(StorePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = TextCodec::Decode(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression eol(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(eol);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // Stores written by earlier versions name the "General" section "[%General]".
    QString name;
    bool general = false;
    for (const QString& l : lines)
        if (isSectionLine(l, name) && sameName(name, QStringLiteral("General")))
            general = true;
    if (!general)
        for (QString& l : lines)
            if (isSectionLine(l, name) && name == u"%General")
                l = QStringLiteral("[General]");
    return lines;
}

bool writeLines(const QStringList& lines)
{
    // The store that failed last, told once: a save rewrites the whole file, and
    // one dialog a key would bury the user at shut-down or on Apply.
    static QString failedStore;
    const QString path = StorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (AtomicFile::WriteAll(path, (lines.join(u'\n') + u'\n').toUtf8())) {
        failedStore.clear();
        return true;
    }
    if (failedStore != path) {
        failedStore = path;
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
    }
    return false;
}

// Where a key is: its last line (a later line overrides an earlier one), and
// the line after the last entry of its section's last occurrence.
struct Place {
    int Entry = -1;
    int SectionEnd = -1;
};

Place find(const QStringList& lines, const QString& section, const QString& key)
{
    Place p;
    bool inSection = false;
    QString name, k, v;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i], name)) {
            inSection = sameName(name, section);
            if (inSection)
                p.SectionEnd = i + 1;
            continue;
        }
        if (!inSection || !isEntryLine(lines[i], k, v))
            continue;
        p.SectionEnd = i + 1;
        if (sameName(k, key))
            p.Entry = i;
    }
    return p;
}

std::optional<QString> lookup(const QString& section, const QString& key)
{
    const QStringList lines = readLines();
    const Place p = find(lines, section, key);
    if (p.Entry < 0)
        return std::nullopt;
    QString k, raw;
    isEntryLine(lines[p.Entry], k, raw);
    return decodeValue(raw);
}

} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& def)
{
    return lookup(section, key).value_or(def);
}

bool SaveSetting(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines();
    const Place p = find(lines, section, key);
    const QString line = key + u'=' + encodeValue(value);
    if (p.Entry >= 0) {
        lines[p.Entry] = line;
    } else if (p.SectionEnd >= 0) {
        lines.insert(p.SectionEnd, line);
    } else {
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << line;
    }
    return writeLines(lines);
}

bool DeleteSetting(const QString& section, const QString& key)
{
    QStringList lines = readLines();
    bool removed = false;
    for (Place p = find(lines, section, key); p.Entry >= 0; p = find(lines, section, key)) {
        lines.removeAt(p.Entry);
        removed = true;
    }
    return !removed || writeLines(lines);
}

bool HasSetting(const QString& section, const QString& key)
{
    return lookup(section, key).has_value();
}

namespace {

// A stored number must be a number from its first to its last non-blank character.
bool readNumber(const QString& section, const QString& key, double& out)
{
    const std::optional<QString> v = lookup(section, key);
    if (!v)
        return false;
    const QString t = v->trimmed();
    // "1,000", "inf" and "nan" are no stored numbers of ours: they take the default.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(t, &ok);
    if (ok && std::isfinite(d)) {
        out = d;
        return true;
    }
    // "True"/"False" convert to -1/0 as the stored files' truth values read.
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

} // namespace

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
    const std::optional<QString> v = lookup(section, key);
    if (!v)
        return def;
    return NumText::ReadBool(*v, def);
}

bool SaveInt(const QString& section, const QString& key, int32_t v)
{
    return SaveSetting(section, key, QString::number(v));
}
bool SaveDouble(const QString& section, const QString& key, double v)
{
    return SaveSetting(section, key, NumText::ShortText(v));
}
bool SaveSingle(const QString& section, const QString& key, float v)
{
    return SaveSetting(section, key, NumText::ShortText(v));
}
bool SaveBool(const QString& section, const QString& key, bool v)
{
    return SaveSetting(section, key, NumText::BoolText(v));
}

} // namespace Settings
