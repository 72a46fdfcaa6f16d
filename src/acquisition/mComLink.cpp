#include "acquisition/mComLink.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mMainIni.h"
#include "platform/NumText.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace mComFast {

namespace {

constexpr int kPortsTried = 16;

// Name order with digit runs compared as numbers: ttyUSB2 before ttyUSB10.
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            const QStringView da = QStringView(a).mid(i, ie - i), db = QStringView(b).mid(j, je - j);
            const qulonglong na = da.toULongLong(), nb = db.toULongLong();
            if (na != nb)
                return na < nb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool isUsbSerial(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return name.startsWith(QStringLiteral("ttyUSB")) || name.startsWith(QStringLiteral("ttyACM"));
}

// Opens and closes COM port n; true when it opened.
bool tryPort(QSerialPort& port, int n)
{
    const QString device = ComPortDevice(n);
    if (device.isEmpty())
        return false;
    if (port.isOpen())
        port.close();
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

bool isMainPort(const QSerialPort& port)
{
    return gMainForm && gMainForm->SerialPort() == &port;
}

void applyMode(const ModeLink& m)
{
    if (!m.Known)
        return; // another mode keeps what the last opening set
    const bool changed = gSess.Main.ChanCount != m.ChanCount;
    gSess.Main.ChanCount = m.ChanCount;
    gPacketLen = m.PacketLen;
    // The session's channels run to another number: the key channel may lie within them now, or beyond.
    if (changed)
        mGlobData::TablesChanged();
}

// A serial port just opened starts reading: bytes from before the opening
// belong to no packet we can place.
void startReading(QSerialPort& port)
{
    port.setDataTerminalReady(true);
    port.clear(QSerialPort::Input);
    port.readAll();
    if (isMainPort(port))
        gSerialFramer.Clear();
}

bool finishOpening()
{
    ClearRawRow();
    gDT = 1.0 / gDataFreq;
    gDTcur = gDT;
    return true;
}

} // namespace

ModeLink LinkByMode(const MainRec& main, int32_t bauds)
{
    ModeLink m;
    const int mode = main.SysMode;
    if (mode >= 60 && mode <= 65) {
        m.Known = true;
        m.Settings = QString::number(bauds) + QStringLiteral(",n,8,1");
        m.ChanCount = int16_t(main.SlaveChans * main.Slaves + 16);
        m.PacketLen = int16_t((2 * main.SlaveChans + 4) * main.Slaves + 39);
    } else if (mode == 66) {
        m = {true, QStringLiteral("115200,n,8,1"), 18, 53};
    } else if (mode == 67 || mode == 68) {
        m = {true, QStringLiteral("115200,n,8,1"), 8, 53};
    }
    return m;
}

bool ApplySerialSettings(QSerialPort& port, const QString& settings)
{
    const QStringList f = settings.split(u',');
    if (f.size() != 4)
        return false;
    bool ok = false;
    const int bauds = f[0].trimmed().toInt(&ok);
    if (!ok || bauds <= 0)
        return false;
    QSerialPort::Parity parity;
    switch (f[1].trimmed().toLower().at(0).toLatin1()) {
    case 'n': parity = QSerialPort::NoParity; break;
    case 'e': parity = QSerialPort::EvenParity; break;
    case 'o': parity = QSerialPort::OddParity; break;
    case 'm': parity = QSerialPort::MarkParity; break;
    case 's': parity = QSerialPort::SpaceParity; break;
    default: return false;
    }
    const int bits = f[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    const QString stop = f[3].trimmed();
    QSerialPort::StopBits stopBits;
    if (stop == u"1")
        stopBits = QSerialPort::OneStop;
    else if (stop == u"1.5")
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == u"2")
        stopBits = QSerialPort::TwoStop;
    else
        return false;
    return port.setBaudRate(bauds) && port.setParity(parity) &&
           port.setDataBits(QSerialPort::DataBits(bits)) && port.setStopBits(stopBits) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

QStringList OrderSerialDevices(QStringList paths)
{
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const bool ua = isUsbSerial(a), ub = isUsbSerial(b);
        if (ua != ub)
            return ua;
        return naturalLess(a.mid(a.lastIndexOf(u'/') + 1), b.mid(b.lastIndexOf(u'/') + 1));
    });
    return paths;
}

QStringList SerialDevices()
{
    if (qEnvironmentVariableIsSet("KESTANE_SERIAL_PORTS"))
        return qEnvironmentVariable("KESTANE_SERIAL_PORTS").split(u':');
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return OrderSerialDevices(paths);
}

QString ComPortDevice(int n)
{
    const QStringList devices = SerialDevices();
    if (n < 1 || n > devices.size())
        return QString();
    return devices[n - 1];
}

bool FindComPort(QSerialPort& port)
{
    // The port ends closed whatever the search finds, also when its device is gone.
    if (port.isOpen())
        port.close();
    // The unit is on the device the main window's link is bound to, open or
    // lost: no other device stands in for it, nor is saved in its place.
    if (!isMainPort(port) && DataLink::Bound() == DataLink::Kind::Serial)
        return false;
    if (tryPort(port, gCOMport))
        return true;
    for (int n = 1; n <= kPortsTried; ++n) {
        if (tryPort(port, n)) {
            gCOMport = int16_t(n);
            mMain::WriteIniFile();
            return true;
        }
    }
    return false;
}

bool OpenDataPort(QSerialPort& port)
{
    if (isMainPort(port))
        return DataLink::Open();
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    // Only the main window's link goes over TCP; another port stays closed and leaves that link alone.
    if (gConnection == 1)
        return false;
    return OpenSerialPort(port);
}

bool OpenSerialPort(QSerialPort& port, QString* why)
{
    if (!FindComPort(port)) {
        // The main window's link is bound to the unit's port: panel 3 goes on naming that link.
        if (!isMainPort(port) && DataLink::Bound() == DataLink::Kind::Serial)
            return false;
        SetStatusPanel(3, QStringLiteral("No COM ports found"));
        if (why)
            *why = QStringLiteral("No COM ports found");
        return false;
    }
    SetStatusPanel(3, QStringLiteral("COM port ") + QString::number(gCOMport));
    return OpenSerialDevice(port, ComPortDevice(gCOMport), why);
}

bool OpenSerialDevice(QSerialPort& port, const QString& device, QString* why)
{
    if (why)
        *why = QStringLiteral("COM port ") + QString::number(gCOMport) + QStringLiteral(" did not open");
    if (port.isOpen())
        port.close();
    port.setPortName(device);

    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gZQRbauds"));
    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gDataFreq"));
    const ModeLink m = LinkByMode(gSess.Main, gZQRbauds);
    // The main window's bound link keeps the packet length it frames by.
    if (isMainPort(port) || DataLink::Bound() == DataLink::Kind::None)
        applyMode(m);
    // Unbounded read buffer: the system's own buffer would otherwise be the
    // limit while a slow window holds up reception.
    port.setReadBufferSize(0);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    if (m.Known && !ApplySerialSettings(port, m.Settings)) {
        port.close();
        return false;
    }
    startReading(port);
    if (why)
        why->clear();
    return finishOpening();
}

void TcpLinkOpened()
{
    applyMode(LinkByMode(gSess.Main, gZQRbauds));
    finishOpening();
}

bool TakePacket(const Packet& packet, int origin)
{
    if (origin != gOrigin) {
        gOrigin = origin;
        BeginSource();
    }
    const bool ok = DecodePayload(packet.Payload());
    // A recording holds the unit's packets only, never a replayed log's.
    if (gLogOn && origin <= kUnitLink)
        mBinIO::AppendPacket(packet.Framed);
    return ok;
}

QString LiveStatusText()
{
    return QStringLiteral("SampleTime=") + NumText::Format(gSampleTime, QStringLiteral("000.00")) +
           QStringLiteral("s, Frequency=") + NumText::Format(gMeasFreq, QStringLiteral("000.000")) +
           QStringLiteral("Hz, Missed=") + NumText::Format(int(gMissed), QStringLiteral("0")) +
           QStringLiteral("pc, ");
}

QString ReplayStatusText()
{
    // The strokes counted on the samples played now, none before the panels count one.
    const bool own = gSourceStrokes.Source == gSource;
    return QStringLiteral("SampleTime=") + NumText::Format(gSampleTime, QStringLiteral("000.00")) +
           QStringLiteral("s, Frequency=") + NumText::Format(gMeasFreq, QStringLiteral("000.000")) +
           QStringLiteral("Hz, Strokes=") + NumText::Format(own ? gSourceStrokes.Count : 0, QStringLiteral("000")) +
           QStringLiteral(", Rate=") + NumText::Format(own ? gSourceStrokes.Rate : 0.0, QStringLiteral("000.0"));
}

} // namespace mComFast
