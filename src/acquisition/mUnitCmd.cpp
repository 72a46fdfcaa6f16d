#include "acquisition/mUnitCmd.h"

#include "core/mGlobFunc.h"
#include "platform/NumText.h"

#include <QSerialPort>

namespace mUnitCmd {

namespace {

// Spaces only, as the unit pads its values; a line feed left by a CR LF reply
// always falls before the next line's "#" and never reaches a name or value.
QString trimSpaces(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

// Name and value of a "#NAME:value" list line: the name between the first "#"
// and the next "#" of the text before the first ":", the value between the
// first and the second ":", both trimmed. False for a line without "#" or ":".
bool nameAndValue(const QString& line, QString& name, QString& value)
{
    const QStringList colon = line.split(u':');
    if (colon.size() < 2)
        return false;
    const QStringList hash = colon[0].split(u'#');
    if (hash.size() < 2)
        return false;
    name = trimSpaces(hash[1]);
    value = trimSpaces(colon[1]);
    return true;
}

} // namespace

QString UtcSet(const QDateTime& local)
{
    return QStringLiteral("#UTC=") + local.date().toString(QStringLiteral("yyyy/MM/dd")) + u'-' +
           local.time().toString(QStringLiteral("HH:mm:ss"));
}

int PortCfgCode(int32_t bauds)
{
    switch (bauds) {
    case 57600: return 4;
    case 115200: return 0;
    case 256000: return 1;
    default: return -1;
    }
}

QString PortCfgSet(int32_t bauds, int16_t rts)
{
    const int code = PortCfgCode(bauds);
    if (code < 0)
        return QString();
    return QStringLiteral("#PORTCFG=") + QString::number(code) + u',' + NumText::Format(rts, QStringLiteral("0"));
}

QString ModeSet(int hz)
{
    switch (hz) {
    case 25: return QStringLiteral("#MODE=2,40,0");
    case 50: return QStringLiteral("#MODE=2,20,0");
    case 100: return QStringLiteral("#MODE=2,10,0");
    default: return QString();
    }
}

QString WlCfgSet(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("#WLCFG=0");
    case 1: return QStringLiteral("#WLCFG=1,FF,0");
    case 2: return QStringLiteral("#WLCFG=2,FF,0");
    default: return QString();
    }
}

QString BlCfgSet(int mode)
{
    if (mode < 0 || mode > 2)
        return QString();
    return QStringLiteral("#BLCFG=") + QString::number(mode) + QStringLiteral(",FF,15");
}

QString SlotSet(bool ble, int slot, const QString& on, const QString& address)
{
    return (ble ? QStringLiteral("#BLDEVCFG=") : QStringLiteral("#WLDEVCFG=")) +
           NumText::Format(slot, QStringLiteral("0")) + u',' +
           NumText::Format(NumText::Val(on), QStringLiteral("0")) + u',' + address;
}

QString ChMskSet(int slaveOption)
{
    switch (slaveOption) {
    case 0: return QStringLiteral("#CHMSK=<0>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>");
    case 1: return QStringLiteral("#CHMSK=<0>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>");
    case 2: return QStringLiteral("#CHMSK=<0>,<1A>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>");
    default: return QStringLiteral("#CHMSK=<0>,<10>,<10>,<10>,<10>,<10>,<10>,<10>,<10>");
    }
}

QByteArray Line(const QString& text)
{
    return text.toLatin1() + '\r';
}

bool Send(QSerialPort& port, const QString& text)
{
    if (!port.isOpen())
        return false;
    const QByteArray bytes = Line(text);
    if (port.write(bytes) != bytes.size())
        return false;
    // Out now: the port may be closed right after (a rate change, Run and Exit).
    port.flush();
    return true;
}

QString ReadWaiting(QSerialPort& port)
{
    if (!port.isOpen())
        return QString();
    // Take in what the system holds for the port as well, without waiting.
    while (port.waitForReadyRead(0)) {
    }
    if (port.error() == QSerialPort::TimeoutError)
        port.clearError();
    return QString::fromLatin1(port.readAll());
}

void Wait(double seconds)
{
    mGlobFunc::WaitSeconds(seconds);
}

QStringList ReplyLines(const QString& reply)
{
    QStringList lines = reply.split(u'\r');
    lines.removeLast(); // the text after the last carriage return (all of it when there is none)
    return lines;
}

QStringList ParseFoundBT(const QString& reply)
{
    QStringList found;
    for (const QString& line : ReplyLines(reply)) {
        QString name, value;
        if (nameAndValue(line, name, value) && name == u"WLDEVFND")
            found << value;
    }
    return found;
}

QStringList ParseFoundBLE(const QString& reply)
{
    QStringList found;
    for (const QString& line : ReplyLines(reply)) {
        QString name, value;
        if (!nameAndValue(line, name, value) || name != u"BLSCAN")
            continue;
        const qsizetype dash = value.indexOf(u'-');
        if (dash < 0)
            continue;
        if (value.mid(dash + 1, 7) == u"EmPower")
            found << trimSpaces(value.left(dash));
    }
    return found;
}

std::vector<SlotLine> ParseSlots(const QString& reply, bool ble)
{
    const QString wanted = ble ? QStringLiteral("BLDEVCFG") : QStringLiteral("WLDEVCFG");
    const int addrFields = ble ? 6 : 3;
    std::vector<SlotLine> result;
    for (const QString& line : ReplyLines(reply)) {
        const QStringList hash = line.split(u'#');
        if (hash.size() < 2)
            continue;
        const QStringList colon = hash[1].split(u':');
        if (colon.size() < 2 || colon[0] != wanted)
            continue;
        const QStringList f = colon[1].split(u',');
        if (f.size() < 2 + addrFields)
            continue;
        const double slot = NumText::RoundHalfEven(NumText::Val(f[0]));
        if (!(slot >= 0 && slot < kSlots))
            continue;
        SlotLine s;
        s.Slot = int(slot);
        s.On = NumText::ToInt16(NumText::Val(f[1]));
        s.Address = f.mid(2, addrFields).join(u',');
        result.push_back(s);
    }
    return result;
}

} // namespace mUnitCmd
