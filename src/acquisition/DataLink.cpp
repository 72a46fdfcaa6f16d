#include "acquisition/DataLink.h"

#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace DataLink {

namespace {

// Windows, each with the connection that lets it go when it is deleted.
using Windows = QHash<const QObject*, QMetaObject::Connection>;

// The windows that hold the link.
Windows& windows()
{
    static Windows w;
    return w;
}
// The windows whose own serial port takes the unit.
Windows& ownPorts()
{
    static Windows w;
    return w;
}

void add(Windows& table, const QObject* window, void (*letGo)(const QObject*))
{
    if (window && !table.contains(window))
        table.insert(window, QObject::connect(window, &QObject::destroyed, [window, letGo] { letGo(window); }));
}

// False when the window was not in the table.
bool remove(Windows& table, const QObject* window)
{
    const auto it = table.find(window);
    if (it == table.end())
        return false;
    QObject::disconnect(it.value());
    table.erase(it);
    return true;
}

void clear(Windows& table)
{
    for (const QMetaObject::Connection& c : std::as_const(table))
        QObject::disconnect(c);
    table.clear();
}

bool sRecording = false;
bool sAside = false;
QString sFailure;
// The name panel 3 gives the serial link that runs: its port number when it opened.
int sSerialPort = 0;
// The socket is being closed here: its disconnection is no news.
bool sClosing = false;
// Counts the give-backs asked for, so that one a reset overtook does nothing.
int sGiveBacks = 0;
// A new connection is on its way for the holders of a TCP link that dropped
// (counts, as the give-backs do, so that a reset cancels it).
bool sReconnecting = false;
int sReconnects = 0;
// The device of a serial link lost while held: it opens again on that device only.
QString sLostDevice;

// A link that fails or drops (a TCP unit switched off and on or out of the
// Wi-Fi's reach, a serial adapter pulled out) is opened again after this
// while anyone holds it: else a recording would take nothing until the next
// window opened the link.
constexpr int kReconnectMs = 2000;
// How long a recording waits for the unit to answer a TCP connection.
constexpr int kAnswerMs = 5000;

QSerialPort* serialPort() { return gMainForm ? gMainForm->SerialPort() : nullptr; }
QTcpSocket* socket() { return gMainForm ? gMainForm->TcpSocket() : nullptr; }

Kind chosen()
{
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    return gConnection == 1 ? Kind::Tcp : Kind::Serial;
}

QString linkName(Kind kind)
{
    return kind == Kind::Tcp ? QStringLiteral("TCP ") + mComFast::gTcpEndpoint
                             : QStringLiteral("COM port ") + QString::number(sSerialPort);
}

// Panel 3 names the link that runs and, when the other is chosen, that it follows.
void showRunning()
{
    const Kind run = Running();
    if (run == Kind::None)
        return;
    QString text = linkName(run);
    if (chosen() != run)
        text += run == Kind::Tcp ? QStringLiteral(" (USB-COM when this link closes)")
                                 : QStringLiteral(" (Wi-Fi TCP/IP when this link closes)");
    SetStatusPanel(3, text);
}

void tcpFailure(const QString& reason)
{
    sFailure = QStringLiteral("TCP ") + mComFast::gTcpEndpoint + QStringLiteral(" failed: ") + reason;
    SetStatusPanel(3, sFailure);
}

// The address and port of the unit's network module, from the settings; false
// (the failure shown) when they cannot name one.
bool tcpTarget(QString& host, quint16& port)
{
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPaddress"));
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPport"));
    host = gTCPaddress.trimmed();
    mComFast::gTcpEndpoint = host + u':' + QString::number(gTCPport);
    if (host.isEmpty()) {
        tcpFailure(QStringLiteral("no TCP address is set"));
        return false;
    }
    if (gTCPport < 1 || gTCPport > 65535) {
        tcpFailure(QStringLiteral("the TCP port must be 1 to 65535"));
        return false;
    }
    port = quint16(gTCPport);
    return true;
}

bool openTcp()
{
    QTcpSocket* s = socket();
    QString host;
    quint16 port = 0;
    if (!s || !tcpTarget(host, port))
        return false;
    mComFast::gTcpFramer.Clear();
    // Connecting goes on without waiting: a connection that fails says so in panel 3.
    s->connectToHost(host, port);
    mComFast::TcpLinkOpened();
    return true;
}

bool openSerial()
{
    QSerialPort* port = serialPort();
    if (!port)
        return false;
    // The port is closed here: the search's trial opening disturbs no one.
    QString why;
    if (!mComFast::OpenSerialPort(*port, &why)) {
        sFailure = why;
        return false;
    }
    sSerialPort = gCOMport;
    return true;
}

void closeLink()
{
    if (QSerialPort* port = serialPort(); port && port->isOpen()) {
        port->close();
        // The start of a packet held back from before the closing must not be
        // completed by bytes that arrive after the next opening.
        mComFast::gSerialFramer.Clear();
    }
    if (QTcpSocket* s = socket(); s && s->state() != QAbstractSocket::UnconnectedState) {
        sClosing = true;
        s->abort();
        sClosing = false;
        mComFast::gTcpFramer.Clear();
    }
}

// A device path as a serial port names it (a path under /dev by its name alone).
QString portNameOf(const QString& device)
{
    if (device.isEmpty())
        return device;
    QSerialPort probe;
    probe.setPortName(device);
    return probe.portName();
}

// The link dropped or failed (a TCP connection refused or closed by the
// unit, a USB serial adapter pulled out): while anyone holds it, it is opened
// again a while later, and again as long as it fails and is held. A serial
// port lost is opened again on its own device once that is back, never on
// another device the port search would find in its place.
void reopenLater()
{
    QSerialPort* port = serialPort();
    if (!port || sReconnecting || !Held() || sAside)
        return;
    sReconnecting = true;
    const int attempt = ++sReconnects;
    QTimer::singleShot(kReconnectMs, port, [attempt] {
        if (attempt != sReconnects)
            return;
        sReconnecting = false;
        if (!Held() || sAside) {
            sLostDevice.clear();
            return;
        }
        if (Running() != Kind::None)
            return;
        const bool serial = chosen() == Kind::Serial;
        if (serial && !sLostDevice.isEmpty() && portNameOf(mComFast::ComPortDevice(gCOMport)) != sLostDevice) {
            reopenLater();
            return;
        }
        const bool opened = Open();
        if (opened)
            sLostDevice.clear();
        // A TCP connection on its way says how it ends (TcpFailed); a serial port says now.
        else if (serial)
            reopenLater();
    });
}

// Waits, events flowing but no input taken, until the TCP link is connected
// or has failed; false (the reason in sFailure) when it is not connected then.
bool tcpAnswers()
{
    QTcpSocket* s = socket();
    if (!s)
        return false;
    if (s->state() != QAbstractSocket::ConnectedState && s->state() != QAbstractSocket::UnconnectedState) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(s, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState)
                loop.quit();
        });
        timer.start(kAnswerMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (s->state() == QAbstractSocket::ConnectedState)
        return true;
    if (s->state() != QAbstractSocket::UnconnectedState) {
        tcpFailure(QStringLiteral("the unit did not answer within ") + QString::number(kAnswerMs / 1000) +
                   QStringLiteral(" s"));
        // A connection no one waits for any more goes.
        Settle();
    } else if (sFailure.isEmpty()) {
        tcpFailure(QStringLiteral("the connection closed"));
    }
    return false;
}

} // namespace

Kind Running()
{
    if (const QSerialPort* port = serialPort(); port && port->isOpen())
        return Kind::Serial;
    if (const QTcpSocket* s = socket(); s && s->state() != QAbstractSocket::UnconnectedState)
        return Kind::Tcp;
    return Kind::None;
}

bool Open()
{
    if (!gMainForm)
        return false;
    // A later holder joins the link as it runs: reopening it would drop the
    // bytes on their way, and close it under the windows that take them.
    if (Running() != Kind::None)
        return true;
    if (sAside)
        return false;
    sFailure.clear();
    const Kind kind = chosen();
    if (kind == Kind::Serial && !ownPorts().isEmpty()) {
        sFailure = QStringLiteral("COM port ") + QString::number(gCOMport) +
                   QStringLiteral(" takes the unit in the ergometer panel");
        return false;
    }
    const bool opened = kind == Kind::Tcp ? openTcp() : openSerial();
    if (opened)
        showRunning();
    return opened;
}

QString Failure() { return sFailure; }

void Hold(const QObject* window)
{
    if (!window)
        return;
    add(windows(), window, Release);
    Open();
}

void Release(const QObject* window)
{
    if (remove(windows(), window))
        Settle();
}

bool Holds(const QObject* window) { return windows().contains(window); }

bool Held() { return sRecording || !windows().isEmpty(); }

bool ReadyForRecording()
{
    // A window's own port takes the unit: that window feeds the recording.
    if (!gMainForm || !ownPorts().isEmpty())
        return true;
    // A TCP link runs once the unit answers: a recording started on a
    // connection that then fails would read "Stop Log" over an empty log.
    switch (Running()) {
    case Kind::Serial: return true;
    case Kind::Tcp: return tcpAnswers();
    case Kind::None: break;
    }
    if (!sAside)
        return Open() && (Running() != Kind::Tcp || tcpAnswers());
    // The replay that sets the link aside ends as the recording starts: the
    // link is tried now without being opened (the port is closed, the trial
    // disturbs no one), so that a recording never starts without one.
    sFailure.clear();
    if (chosen() == Kind::Tcp) {
        QString host;
        quint16 port = 0;
        return tcpTarget(host, port);
    }
    QSerialPort* port = serialPort();
    if (port && mComFast::FindComPort(*port))
        return true;
    sFailure = QStringLiteral("No COM ports found");
    SetStatusPanel(3, sFailure);
    return false;
}

void HoldForRecording(bool holds)
{
    const bool held = sRecording;
    sRecording = holds;
    if (holds)
        Open();
    else if (held)
        Settle();
}

void OwnPortOpened(const QObject* window) { add(ownPorts(), window, OwnPortClosed); }

void OwnPortClosed(const QObject* window) { remove(ownPorts(), window); }

void Settle()
{
    if (!Held())
        closeLink();
    gSess.Main.Wireless = mComFast::gSlaveWireless;
}

void SetAside()
{
    sAside = true;
    if (QSerialPort* port = serialPort(); port && port->isOpen()) {
        port->close();
        mComFast::gSerialFramer.Clear();
    }
    // A packet half received before the replay belongs to none after it.
    mComFast::gTcpFramer.Clear();
}

void GiveBack()
{
    if (!sAside)
        return;
    sAside = false;
    const int giveBack = ++sGiveBacks;
    // The replay's own windows close with it (at its end, or as one of them
    // closes): the link goes to the holders that remain once they have gone.
    QTimer::singleShot(0, [giveBack] {
        if (giveBack != sGiveBacks || sAside)
            return;
        if (Held())
            Open();
        else
            Settle();
    });
}

bool Aside() { return sAside; }

bool Takes(Kind link) { return link != Kind::None && !sAside && Running() == link; }

void ChoiceChanged()
{
    if (!gMainForm)
        return;
    if (Running() != Kind::None) {
        // Switching under a running link would leave its holders, a recording
        // among them, without data or with two links' packets.
        showRunning();
        return;
    }
    if (Held())
        Open();
}

void TcpFailed(const QString& reason)
{
    tcpFailure(reason);
    reopenLater();
}

void TcpClosed() { SetStatusPanel(3, QStringLiteral("TCP ") + mComFast::gTcpEndpoint + QStringLiteral(" closed")); }

void TcpDisconnected()
{
    if (sClosing)
        return;
    if (QTcpSocket* s = socket(); s && s->state() != QAbstractSocket::UnconnectedState)
        s->abort();
    // A packet cut off by the close belongs to no later connection.
    mComFast::gTcpFramer.Clear();
    reopenLater();
}

void SerialFailed(bool forGood)
{
    QSerialPort* port = serialPort();
    if (!port || !port->isOpen())
        return;
    // A port named by its device path, or by a name under /dev.
    const QString name = port->portName();
    const QString device = name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name;
    if (!forGood && QFileInfo::exists(device))
        return;
    sLostDevice = name;
    port->close();
    mComFast::gSerialFramer.Clear();
    SetStatusPanel(3, linkName(Kind::Serial) + QStringLiteral(" lost: its device is gone"));
    reopenLater();
}

void Reset()
{
    clear(windows());
    clear(ownPorts());
    sRecording = false;
    sAside = false;
    sFailure.clear();
    sSerialPort = 0;
    ++sGiveBacks;
    sReconnecting = false;
    ++sReconnects;
    sLostDevice.clear();
}

} // namespace DataLink
