#include "acquisition/DataLink.h"

#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <poll.h>
#include <utility>

namespace DataLink {

namespace {

// What the link is bound to from its opening to its last release.
struct Target {
    Kind kind = Kind::None;
    QString device;  // serial: the device path the port search found
    int comPort = 0; // serial: its COM port number then, as panel 3 names it
    QString host;    // TCP
    quint16 port = 0;
};

// The recording's part in the link: none, waiting for the unit, or holding it.
enum class Rec { None, Waiting, Holds };

struct OwnPort {
    QMetaObject::Connection gone;
    QString where;
};

struct Link {
    State state = State::None;
    Target bound;
    // Windows that hold the link, each with the connection that lets it go when it is deleted.
    QHash<const QObject*, QMetaObject::Connection> windows;
    // Windows whose own serial port takes the unit.
    QHash<const QObject*, OwnPort> ownPorts;
    Rec recording = Rec::None;
    std::function<bool()> start;
    std::function<void(const QString&)> refused;
    QString failure;
    // The link brought no byte for the silent time: panel 3 says so until one
    // comes, through the TCP connections made again meanwhile.
    bool quiet = false;
    // The socket is being closed here: its disconnection is no news.
    bool closing = false;
    // Counts the timer's armings: a callback of an earlier one does nothing.
    int generation = 0;
    // Fresh openings so far (see Opening).
    int openings = 0;
    QElapsedTimer heard;
    QElapsedTimer attemptStarted;
    Times times;
    QPointer<QTimer> timer;
};

Link& L()
{
    static Link link;
    return link;
}

QSerialPort* serialPort() { return gMainForm ? gMainForm->SerialPort() : nullptr; }
QTcpSocket* socket() { return gMainForm ? gMainForm->TcpSocket() : nullptr; }

Kind chosen()
{
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gConnection"));
    return gConnection == 1 ? Kind::Tcp : Kind::Serial;
}

QString endpoint(const QString& host, int port) { return host + u':' + QString::number(port); }

QString nameOf(const Target& t)
{
    return t.kind == Kind::Tcp ? QStringLiteral("TCP ") + endpoint(t.host, t.port)
                               : QStringLiteral("COM port ") + QString::number(t.comPort);
}

// The TCP unit the settings name now (host empty when none is set).
std::pair<QString, int> tcpSettings()
{
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPaddress"));
    SettingsKeys::Load(QStringLiteral("General"), QStringLiteral("gTCPport"));
    return {gTCPaddress.trimmed(), int(gTCPport)};
}

// What follows the bound link once it closes, when that is another: panel 3 says so.
QString followedBy()
{
    const Target& b = L().bound;
    if (chosen() == Kind::Serial)
        return b.kind == Kind::Serial ? QString() : QStringLiteral(" (USB-COM when this link closes)");
    if (b.kind != Kind::Tcp)
        return QStringLiteral(" (Wi-Fi TCP/IP when this link closes)");
    const auto [host, port] = tcpSettings();
    if (host == b.host && port == b.port)
        return QString();
    return QStringLiteral(" (TCP ") + endpoint(host, port) + QStringLiteral(" when this link closes)");
}

void show()
{
    // Closed, panel 3 keeps naming the link last used, unless it failed.
    if (L().bound.kind != Kind::None || !L().failure.isEmpty())
        SetStatusPanel(3, Describe());
}

// ---------------------------------------------------------------- the timer

QTimer* timer()
{
    Link& l = L();
    if (!l.timer && QCoreApplication::instance()) {
        l.timer = new QTimer(QCoreApplication::instance());
        l.timer->setSingleShot(true);
    }
    return l.timer;
}

void due(bool forced);

void arm(int ms)
{
    QTimer* t = timer();
    if (!t)
        return;
    t->disconnect();
    const int generation = L().generation;
    QObject::connect(t, &QTimer::timeout, t, [generation] {
        if (generation == L().generation)
            due(false);
    });
    t->start(std::max(0, ms));
}

void disarm()
{
    ++L().generation;
    if (QTimer* t = L().timer)
        t->stop();
}

// Enters a state: the timer armed for what is due in it, panel 3 told.
void enter(State s, int dueMs = -1)
{
    Link& l = L();
    l.state = s;
    disarm();
    switch (s) {
    case State::Connecting: arm(l.times.AttemptMs); break;
    case State::Running:
        l.heard.restart();
        arm(l.times.SilentMs);
        break;
    case State::Down:
    case State::Lost:
        // Attempts keep a steady pace, counted from the start of the last one.
        arm(dueMs >= 0 ? dueMs : l.times.RetryMs - int(l.attemptStarted.isValid() ? l.attemptStarted.elapsed() : 0));
        break;
    case State::None:
        if (dueMs >= 0)
            arm(dueMs);
        break;
    case State::Aside: break;
    }
    show();
}

// ---------------------------------------------------------------- opening and closing

// The whole packets the link holds are decoded and logged before it closes
// or drops: the TCP handler keeps the last one waiting for more bytes.
void takeWaiting()
{
    if (L().state == State::Running && gMainForm)
        gMainForm->TakeWaitingPackets();
}

void closeSerial()
{
    if (QSerialPort* port = serialPort(); port && port->isOpen())
        port->close();
    // The start of a packet held back from before the closing must not be
    // completed by bytes that arrive after the next opening.
    mComFast::gSerialFramer.Clear();
}

void closeSocket()
{
    Link& l = L();
    if (QTcpSocket* s = socket(); s && s->state() != QAbstractSocket::UnconnectedState) {
        l.closing = true;
        s->abort();
        l.closing = false;
    }
    mComFast::gTcpFramer.Clear();
}

void keepWireless() { gSess.Main.Wireless = mComFast::gSlaveWireless; }

// Closes the port and the socket; the binding goes with the last holder.
void closeLink()
{
    takeWaiting();
    closeSerial();
    closeSocket();
    keepWireless();
}

void unbind()
{
    Link& l = L();
    closeLink();
    l.bound = Target{};
    l.quiet = false;
    if (l.state == State::Aside)
        disarm(); // a replay goes on; the link stays aside, bound to nothing
    else
        enter(State::None);
}

QString ownPortWords()
{
    const OwnPort& own = *L().ownPorts.cbegin();
    return QStringLiteral("COM port ") + QString::number(gCOMport) + QStringLiteral(" takes the unit in ") + own.where;
}

bool deviceThere(const QString& device) { return !device.isEmpty() && QFileInfo::exists(device); }

void failed(const QString& text)
{
    L().failure = text;
}

// Opens the bound link: a TCP connection on its way, or the serial port on
// its device. True when it runs or connects.
bool attempt()
{
    Link& l = L();
    l.attemptStarted.restart();
    if (l.bound.kind == Kind::Tcp) {
        QTcpSocket* s = socket();
        if (!s)
            return false;
        closeSocket();
        enter(State::Connecting);
        mComFast::gTcpEndpoint = endpoint(l.bound.host, l.bound.port);
        mComFast::TcpLinkOpened();
        s->connectToHost(l.bound.host, l.bound.port);
        return l.state == State::Connecting || l.state == State::Running;
    }
    QSerialPort* port = serialPort();
    if (!port)
        return false;
    if (!l.ownPorts.isEmpty()) {
        failed(ownPortWords());
        enter(State::Down);
        return false;
    }
    if (!deviceThere(l.bound.device)) {
        failed(nameOf(l.bound) + QStringLiteral(" lost: its device is gone"));
        enter(State::Lost);
        return false;
    }
    QString why;
    if (!mComFast::OpenSerialDevice(*port, l.bound.device, &why)) {
        failed(nameOf(l.bound) + QStringLiteral(" did not open"));
        enter(State::Down);
        return false;
    }
    l.failure.clear();
    enter(State::Running);
    return true;
}

// Binds the chosen link and opens it; false (the failure shown) when it
// names no unit to bind to: no serial port opens, no TCP address is set.
bool openChosen()
{
    Link& l = L();
    l.failure.clear();
    Target t;
    t.kind = chosen();
    if (t.kind == Kind::Tcp) {
        const auto [host, port] = tcpSettings();
        mComFast::gTcpEndpoint = endpoint(host, port);
        if (host.isEmpty() || port < 1 || port > 65535) {
            failed(QStringLiteral("TCP ") + mComFast::gTcpEndpoint + QStringLiteral(" failed: ") +
                   (host.isEmpty() ? QStringLiteral("no TCP address is set")
                                   : QStringLiteral("the TCP port must be 1 to 65535")));
            SetStatusPanel(3, l.failure);
            return false;
        }
        t.host = host;
        t.port = quint16(port);
    } else {
        QSerialPort* port = serialPort();
        if (!port)
            return false;
        if (!l.ownPorts.isEmpty()) {
            failed(ownPortWords());
            SetStatusPanel(3, l.failure);
            return false;
        }
        // Nothing is bound, so nothing is open: the search's trial opening disturbs no one.
        if (!mComFast::FindComPort(*port)) {
            failed(QStringLiteral("No COM ports found"));
            SetStatusPanel(3, l.failure);
            return false;
        }
        t.device = mComFast::ComPortDevice(gCOMport);
        t.comPort = gCOMport;
    }
    l.bound = t;
    ++l.openings;
    attempt();
    // An opening with no one to hold it does not stay down waiting.
    if ((l.state == State::Down || l.state == State::Lost) && !Held()) {
        unbind();
        return false;
    }
    return l.state == State::Running || l.state == State::Connecting;
}

// Brings the bound link back for its holders when it is down or lost and
// the device is there; true when it runs or connects.
bool bringBack()
{
    Link& l = L();
    switch (l.state) {
    case State::Running:
    case State::Connecting: return true;
    case State::Down: return attempt();
    case State::Lost:
        if (deviceThere(l.bound.device))
            return attempt();
        return false;
    case State::None: return openChosen();
    case State::Aside: return false;
    }
    return false;
}

// The recording waiting for the unit is refused: the holders that remain
// try again, and with none the link closes. The refusal is said last, the
// link's state settled.
void refuseRecording(const QString& why)
{
    Link& l = L();
    auto refused = std::move(l.refused);
    l.recording = Rec::None;
    l.start = nullptr;
    l.refused = nullptr;
    if (!Held())
        unbind();
    if (refused)
        refused(why);
}

// The link runs: the recording waiting for it starts, or lets go when it does not.
void startRecording()
{
    Link& l = L();
    if (l.recording != Rec::Waiting)
        return;
    auto start = std::move(l.start);
    l.start = nullptr;
    l.refused = nullptr;
    l.recording = Rec::Holds;
    if (!start || !start()) {
        l.recording = Rec::None;
        if (!Held())
            unbind();
    }
}

// A TCP attempt failed or ran out of time.
void attemptFailed(const QString& text)
{
    Link& l = L();
    closeSocket();
    failed(text);
    const bool waits = l.recording == Rec::Waiting;
    if (waits)
        l.recording = Rec::None; // held by the others only, while the refusal settles
    if (Held())
        enter(State::Down);
    if (waits) {
        l.recording = Rec::Waiting;
        refuseRecording(text);
    } else if (!Held()) {
        unbind();
    }
}

// The link that ran dropped (the unit closed it, a read failed, it went
// silent): its whole packets are taken, and it comes back while held.
void dropped(const QString& text, int againInMs)
{
    takeWaiting();
    closeSocket();
    failed(text);
    if (Held())
        enter(State::Down, againInMs >= 0 ? againInMs : L().times.RetryMs);
    else
        unbind();
}

void silence()
{
    Link& l = L();
    const QString seconds = QString::number(l.times.SilentMs / 1000.0);
    l.quiet = true;
    if (l.bound.kind == Kind::Tcp) {
        // Out of a Wi-Fi's reach a connection hears neither a close nor an
        // error: it is made again, at once (the silence was the wait).
        dropped(nameOf(l.bound) + QStringLiteral(": no data came for ") + seconds + QStringLiteral(" s"), 0);
        return;
    }
    if (!deviceThere(l.bound.device)) {
        SerialFailed(true);
        return;
    }
    // A serial port whose unit is silent (not started, switched off) stays
    // open: its data come in as soon as the unit sends.
    show();
    arm(l.times.SilentMs);
}

// Whether the system holds bytes (or news of a close) for the link that the
// event loop has not handed over yet: a busy moment is no silence.
bool bytesWaiting()
{
    qintptr fd = -1;
    if (L().bound.kind == Kind::Tcp) {
        if (const QTcpSocket* s = socket())
            fd = s->socketDescriptor();
    } else if (QSerialPort* port = serialPort(); port && port->isOpen()) {
        fd = port->handle();
    }
    if (fd < 0)
        return false;
    pollfd p{int(fd), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void due(bool forced)
{
    Link& l = L();
    switch (l.state) {
    case State::Connecting: {
        // The connection may be made (or refused) and not yet told: the event
        // loop tells it in a moment.
        if (const QTcpSocket* s = socket(); s && s->socketDescriptor() >= 0) {
            pollfd p{int(s->socketDescriptor()), POLLOUT, 0};
            if (::poll(&p, 1, 0) > 0) {
                arm(100);
                return;
            }
        }
        attemptFailed(QStringLiteral("TCP ") + endpoint(l.bound.host, l.bound.port) +
                      QStringLiteral(" failed: the unit did not answer within ") +
                      QString::number(l.times.AttemptMs / 1000.0) + QStringLiteral(" s"));
        return;
    }
    case State::Running: {
        const qint64 quietFor = l.heard.elapsed();
        if (!Held() || (!forced && quietFor < l.times.SilentMs)) {
            arm(l.times.SilentMs - int(Held() ? quietFor : 0));
            return;
        }
        if (bytesWaiting()) {
            arm(l.times.SilentMs);
            return;
        }
        silence();
        return;
    }
    case State::Down:
        if (!Held()) {
            unbind();
            return;
        }
        attempt();
        return;
    case State::Lost:
        if (!Held()) {
            unbind();
            return;
        }
        if (deviceThere(l.bound.device))
            attempt();
        else
            arm(l.times.RetryMs);
        return;
    case State::None:
        // Holders waited for a replay to end: the chosen link opens for them.
        if (Held())
            openChosen();
        return;
    case State::Aside: return;
    }
}

} // namespace

State Current() { return L().state; }

Kind Bound() { return L().bound.kind; }

Kind Running()
{
    switch (L().state) {
    case State::Running:
    case State::Connecting: return L().bound.kind;
    default: return Kind::None;
    }
}

Times CurrentTimes() { return L().times; }

void SetTimes(const Times& times)
{
    L().times = times;
    // What is due now comes at the new time.
    if (L().state == State::Running || L().state == State::Connecting)
        enter(L().state);
}

bool Open()
{
    if (!gMainForm)
        return false;
    // Set aside, a TCP connection stays made (its packets dropped) and nothing opens meanwhile.
    if (L().state == State::Aside) {
        const QTcpSocket* s = socket();
        return L().bound.kind == Kind::Tcp && s && s->state() != QAbstractSocket::UnconnectedState;
    }
    return bringBack();
}

void CloseUnlessHeld()
{
    if (!Held() && L().bound.kind != Kind::None)
        unbind();
    keepWireless();
}

QString Failure() { return L().failure; }

QString Describe()
{
    const Link& l = L();
    QString text;
    switch (l.state) {
    case State::None: return l.failure;
    case State::Connecting:
        text = nameOf(l.bound) + QStringLiteral(" connecting");
        if (l.quiet)
            text += QStringLiteral(" (no data came for ") + QString::number(l.times.SilentMs / 1000.0) +
                    QStringLiteral(" s)");
        break;
    case State::Running:
        text = nameOf(l.bound);
        if (l.quiet)
            text += QStringLiteral(": no data came for ") + QString::number(l.times.SilentMs / 1000.0) +
                    QStringLiteral(" s");
        break;
    case State::Down:
    case State::Lost: text = l.failure; break;
    case State::Aside: text = nameOf(l.bound); break;
    }
    return text + followedBy();
}

void Hold(const QObject* window)
{
    Link& l = L();
    if (!window)
        return;
    if (!l.windows.contains(window))
        l.windows.insert(window, QObject::connect(window, &QObject::destroyed, [window] { Release(window); }));
    if (gMainForm && l.state != State::Aside)
        bringBack();
}

void Release(const QObject* window)
{
    Link& l = L();
    const auto it = l.windows.find(window);
    if (it == l.windows.end())
        return;
    QObject::disconnect(it.value());
    l.windows.erase(it);
    if (!Held())
        CloseUnlessHeld();
}

bool Holds(const QObject* window) { return L().windows.contains(window); }

bool Held() { return L().recording != Rec::None || !L().windows.isEmpty(); }

Take TakeForRecording(std::function<bool()> start, std::function<void(const QString&)> refused)
{
    Link& l = L();
    // A window's own port takes the unit: that window feeds the recording.
    // Without a main window there is no link to take.
    if (!gMainForm || !l.ownPorts.isEmpty())
        return start() ? Take::Started : Take::Refused;
    if (l.recording == Rec::Holds) {
        // A recording runs and holds the link: the new one takes over from it
        // when the link runs, and is refused (the old going on) when it does not.
        if (l.state != State::Running) {
            refused(Describe());
            return Take::Refused;
        }
        return start() ? Take::Started : Take::Refused;
    }
    if (l.state == State::Aside) {
        refused(QStringLiteral("a replay runs"));
        return Take::Refused;
    }
    l.recording = Rec::Waiting;
    l.start = std::move(start);
    l.refused = std::move(refused);
    bringBack();
    switch (l.state) {
    case State::Running:
        startRecording();
        return l.recording == Rec::Holds ? Take::Started : Take::Refused;
    case State::Connecting:
        // The recording waits the whole time limit from its asking, however
        // long the attempt on its way has run.
        arm(l.times.AttemptMs);
        show();
        return Take::Waiting;
    default:
        if (l.recording == Rec::Waiting)
            refuseRecording(l.failure.isEmpty() ? Describe() : l.failure);
        return Take::Refused;
    }
}

bool RecordingWaits() { return L().recording == Rec::Waiting; }

void ReleaseRecording()
{
    Link& l = L();
    if (l.recording == Rec::None)
        return;
    l.recording = Rec::None;
    l.start = nullptr;
    l.refused = nullptr;
    if (!Held())
        CloseUnlessHeld();
}

void OwnPortOpened(const QObject* window, const QString& name)
{
    Link& l = L();
    if (!window || l.ownPorts.contains(window))
        return;
    l.ownPorts.insert(window, {QObject::connect(window, &QObject::destroyed, [window] { OwnPortClosed(window); }), name});
}

void OwnPortClosed(const QObject* window)
{
    Link& l = L();
    const auto it = l.ownPorts.find(window);
    if (it == l.ownPorts.end())
        return;
    QObject::disconnect(it->gone);
    l.ownPorts.erase(it);
    // Windows that waited for the unit's port take it now.
    if (l.ownPorts.isEmpty() && gMainForm && Held() &&
        (l.state == State::None || (l.state == State::Down && l.bound.kind == Kind::Serial)))
        bringBack();
}

void SetAside()
{
    Link& l = L();
    takeWaiting();
    closeSerial();
    // A packet half received before the replay belongs to none after it.
    mComFast::gTcpFramer.Clear();
    // A recording waiting for the unit gives up: the replay's packets are not the unit's.
    if (l.recording == Rec::Waiting)
        ReleaseRecording();
    l.state = State::Aside;
    disarm();
}

void GiveBack()
{
    Link& l = L();
    if (l.state != State::Aside)
        return;
    if (!Held()) {
        l.state = State::None;
        unbind();
        return;
    }
    if (l.bound.kind == Kind::Tcp) {
        if (QTcpSocket* s = socket(); s && s->state() == QAbstractSocket::ConnectedState) {
            mComFast::gTcpFramer.Clear();
            enter(State::Running);
            return;
        }
    }
    // The replay's own windows close with it (at its end, or as one of them
    // closes): the link comes back for the holders that remain once they have gone.
    enter(l.bound.kind == Kind::None ? State::None : State::Down, 0);
}

bool Aside() { return L().state == State::Aside; }

bool Takes(Kind link) { return link != Kind::None && L().state == State::Running && L().bound.kind == link; }

void Heard()
{
    Link& l = L();
    l.heard.restart();
    if (l.quiet) {
        l.quiet = false;
        show();
    }
}

int Opening() { return L().openings; }

void ChoiceChanged()
{
    Link& l = L();
    if (!gMainForm)
        return;
    if (l.state == State::None && Held()) {
        openChosen();
        return;
    }
    show();
}

void TcpConnected()
{
    Link& l = L();
    if (l.state != State::Connecting || l.bound.kind != Kind::Tcp)
        return;
    l.failure.clear();
    mComFast::gTcpFramer.Clear();
    enter(State::Running);
    startRecording();
}

void TcpFailed(const QString& reason)
{
    Link& l = L();
    if (l.closing || l.bound.kind != Kind::Tcp)
        return;
    const QString text = QStringLiteral("TCP ") + endpoint(l.bound.host, l.bound.port) + QStringLiteral(" failed: ") + reason;
    if (l.state == State::Connecting)
        attemptFailed(text);
    else if (l.state == State::Running)
        dropped(text, -1);
}

void TcpDisconnected()
{
    Link& l = L();
    if (l.closing || l.bound.kind != Kind::Tcp)
        return;
    const QString text = nameOf(l.bound) + QStringLiteral(" closed");
    if (l.state == State::Running)
        dropped(text, -1);
    else if (l.state == State::Connecting)
        attemptFailed(text);
}

void SerialFailed(bool forGood)
{
    Link& l = L();
    QSerialPort* port = serialPort();
    if (!port || !port->isOpen() || l.bound.kind != Kind::Serial || l.state != State::Running)
        return;
    if (!forGood && deviceThere(l.bound.device))
        return;
    takeWaiting();
    closeSerial();
    // The device opened again has not been silent yet.
    l.quiet = false;
    failed(nameOf(l.bound) + QStringLiteral(" lost: its device is gone"));
    if (Held())
        enter(State::Lost);
    else
        unbind();
}

void RunTimerNow()
{
    disarm();
    due(true);
}

void Reset()
{
    Link& l = L();
    for (const QMetaObject::Connection& c : std::as_const(l.windows))
        QObject::disconnect(c);
    for (const OwnPort& own : std::as_const(l.ownPorts))
        QObject::disconnect(own.gone);
    disarm();
    const QPointer<QTimer> t = l.timer;
    const Times times = l.times;
    const int openings = l.openings;
    l = Link{};
    l.timer = t;
    l.times = times;
    // Packets after a fresh start never pass for the ones before it.
    l.openings = openings;
}

} // namespace DataLink
