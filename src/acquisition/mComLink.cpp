#include "acquisition/mComLink.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mMainIni.h"
#include "platform/NumText.h"

#include <QHash>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>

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

// The main window's TCP socket is connected or on its way.
bool tcpLinkActive()
{
    const QTcpSocket* socket = gMainForm ? gMainForm->TcpSocket() : nullptr;
    return socket && socket->state() != QAbstractSocket::UnconnectedState;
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

// Whoever holds the data port, as the window or the recording that does.
QHash<const QObject*, QMetaObject::Connection>& holders()
{
    static QHash<const QObject*, QMetaObject::Connection> h;
    return h;
}
bool sRecordingHolds = false;

// The only place the main window's serial port closes.
void shutPort()
{
    QSerialPort* port = gMainForm ? gMainForm->SerialPort() : nullptr;
    if (!port || !port->isOpen())
        return;
    port->close();
    // The start of a packet held back from before the closing must not be
    // completed by bytes that arrive after the next opening.
    gSerialFramer.Clear();
}

bool finishOpening()
{
    ClearRawRow();
    gDT = 1.0 / gDataFreq;
    gDTcur = gDT;
    return true;
}

bool openTcp()
{
    QTcpSocket* socket = gMainForm ? gMainForm->TcpSocket() : nullptr;
    if (!socket)
        return false;
    // A link already up (or on its way) stays: every command that takes data opens the link.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPaddress"));
        SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPport"));
        const QString host = gTCPaddress.trimmed();
        gTcpEndpoint = host + u':' + QString::number(gTCPport);
        if (host.isEmpty()) {
            TcpLinkFailed(QStringLiteral("no TCP address is set"));
            return false;
        }
        if (gTCPport < 1 || gTCPport > 65535) {
            TcpLinkFailed(QStringLiteral("the TCP port must be 1 to 65535"));
            return false;
        }
        gTcpFramer.Clear();
        socket->connectToHost(host, quint16(gTCPport));
    }
    // The link in use, also when the serial port was named there before. A
    // command that opens it wants its data once no replay runs: a replay left
    // paused holds them back no longer.
    gTcpHeld = false;
    SetStatusPanel(3, QStringLiteral("TCP ") + gTcpEndpoint);
    applyMode(LinkByMode(gSess.Main, gZQRbauds));
    return finishOpening();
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
    if (tryPort(port, gCOMport))
        return true;
    // The unit is on the saved port, which the main window's link holds: no
    // other device stands in for it, nor is saved in its place.
    if (!isMainPort(port) && HeldByMainLink(gCOMport))
        return false;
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
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    // Only the main window's link goes over TCP; another port (the unit
    // set-up's own) stays closed and leaves that link alone.
    if (gConnection == 1)
        return isMainPort(port) && openTcp();

    // A recording runs on the link: the port stays open as it is, as a TCP link does. Reopening it
    // would drop the bytes on their way and the packet being framed, and cut them out of the log.
    if (gLogOn && isMainPort(port) && port.isOpen()) {
        SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gDataFreq"));
        SetStatusPanel(3, QStringLiteral("COM port ") + QString::number(gCOMport));
        return finishOpening();
    }

    if (!FindComPort(port)) {
        // A port the main window's link holds: panel 3 goes on naming that link.
        if (!isMainPort(port) && HeldByMainLink(gCOMport))
            return false;
        SetStatusPanel(3, QStringLiteral("No COM ports found"));
        return false;
    }
    SetStatusPanel(3, QStringLiteral("COM port ") + QString::number(gCOMport));
    port.setPortName(ComPortDevice(gCOMport));

    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gZQRbauds"));
    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gDataFreq"));
    const ModeLink m = LinkByMode(gSess.Main, gZQRbauds);
    // A running TCP link keeps the packet length it frames by.
    if (isMainPort(port) || !tcpLinkActive())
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
    return finishOpening();
}

bool HeldByMainLink(int comPort)
{
    const QSerialPort* main = gMainForm ? gMainForm->SerialPort() : nullptr;
    const QString device = ComPortDevice(comPort);
    if (!main || !main->isOpen() || device.isEmpty())
        return false;
    // Named as the port names it, whether given as a path or a name.
    QSerialPort probe;
    probe.setPortName(device);
    return probe.portName() == main->portName();
}

void TcpLinkFailed(const QString& reason)
{
    SetStatusPanel(3, QStringLiteral("TCP ") + gTcpEndpoint + QStringLiteral(" failed: ") + reason);
}

void TcpLinkClosed()
{
    SetStatusPanel(3, QStringLiteral("TCP ") + gTcpEndpoint + QStringLiteral(" closed"));
}

void HoldDataPort(const QObject* window)
{
    if (!window || holders().contains(window))
        return;
    // A window deleted without closing lets go as it goes.
    holders().insert(window, QObject::connect(window, &QObject::destroyed, [window] { ReleaseDataPort(window); }));
}

void ReleaseDataPort(const QObject* window)
{
    const auto it = holders().find(window);
    if (it == holders().end())
        return;
    QObject::disconnect(it.value());
    holders().erase(it);
    CloseDataPort();
}

bool HoldsDataPort(const QObject* window) { return holders().contains(window); }

void RecordingHoldsDataPort(bool holds)
{
    if (sRecordingHolds == holds)
        return;
    sRecordingHolds = holds;
    if (!holds)
        CloseDataPort();
}

void ResetDataPortHolders()
{
    for (const QMetaObject::Connection& c : std::as_const(holders()))
        QObject::disconnect(c);
    holders().clear();
    sRecordingHolds = false;
}

bool DataPortHeld() { return sRecordingHolds || !holders().isEmpty(); }

void TakeDataPort(const QObject* window)
{
    HoldDataPort(window);
    QSerialPort* port = gMainForm ? gMainForm->SerialPort() : nullptr;
    if (!port || port->isOpen() || mBinIO::ReplayFileOpen())
        return;
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    if (gConnection == 0)
        OpenDataPort(*port);
}

void CloseDataPort()
{
    if (!DataPortHeld())
        shutPort();
    gSess.Main.Wireless = gSlaveWireless;
}

bool SetDataPortAside()
{
    QSerialPort* port = gMainForm ? gMainForm->SerialPort() : nullptr;
    const bool open = port && port->isOpen();
    shutPort();
    return open;
}

bool ReopenDataPort()
{
    QSerialPort* port = gMainForm ? gMainForm->SerialPort() : nullptr;
    if (!port)
        return false;
    if (port->isOpen())
        return true;
    if (port->portName().isEmpty() || !port->open(QIODevice::ReadWrite))
        return false;
    startReading(*port);
    return true;
}

bool TakePacket(const Packet& packet, int origin)
{
    if (origin != gOrigin) {
        gOrigin = origin;
        BeginSource();
        gMissed = 0;
    }
    const bool ok = DecodePayload(packet.Payload());
    // A recording holds the unit's packets only, never a replayed log's.
    if (gLogOn && origin == kUnitLink)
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
