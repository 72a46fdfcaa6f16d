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
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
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
    bool feeds = false;
};

// What happens to the link, as the transition function takes it.
enum class Event {
    Open,          // a holder or the recording asks for the link
    LastRelease,   // no one holds it any more
    SetAside,      // a replay starts
    GiveBack,      // the replay ended
    ChoiceChanged, // the link chosen or the TCP settings changed
    OwnPortClosed, // the last window with a port of its own let the unit's port go
    Connected,     // the unit answered the TCP connection
    Failed,        // the TCP connection failed or broke (the reason given)
    Closed,        // the unit closed or reset the TCP connection
    TimedOut,      // nothing came from the unit for the dead time
    DeviceGone,    // the serial device went
    TimeUp,        // the state's timer
    Heard,         // bytes came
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
    // Why the link is down, or why the last opening failed (the link then closed).
    QString failure;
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

QString seconds(int ms) { return QString::number(ms / 1000.0); }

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
    if (b.kind == Kind::None)
        return QString();
    if (chosen() == Kind::Serial)
        return b.kind == Kind::Serial ? QString() : QStringLiteral(" (USB-COM when this link closes)");
    if (b.kind != Kind::Tcp)
        return QStringLiteral(" (Wi-Fi TCP/IP when this link closes)");
    const auto [host, port] = tcpSettings();
    if (host == b.host && port == b.port)
        return QString();
    return QStringLiteral(" (TCP ") + endpoint(host, port) + QStringLiteral(" when this link closes)");
}

// Panel 3, written from the state at every change.
void show() { SetStatusPanel(3, Describe()); }

bool deviceThere(const QString& device) { return !device.isEmpty() && QFileInfo::exists(device); }

bool takes(State s) { return s == State::Running || s == State::Silent; }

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

void on(Event e, const QString& why = QString(), bool forced = false);

void arm(int ms)
{
    QTimer* t = timer();
    if (!t)
        return;
    t->disconnect();
    const int generation = L().generation;
    QObject::connect(t, &QTimer::timeout, t, [generation] {
        if (generation == L().generation)
            on(Event::TimeUp);
    });
    t->start(std::max(0, ms));
}

void disarm()
{
    ++L().generation;
    if (QTimer* t = L().timer)
        t->stop();
}

void keepAlive(QTcpSocket& s, int deadMs);

int sinceAttempt() { return L().attemptStarted.isValid() ? int(L().attemptStarted.elapsed()) : L().times.RetryMs; }

// Enters a state: the timer of what is due in it armed (and only here), panel 3 told.
// `dueMs` arms an opening deferred to the next turn of the event loop (after a replay).
void enter(State s, int dueMs = -1)
{
    Link& l = L();
    const State was = l.state;
    l.state = s;
    disarm();
    switch (s) {
    case State::Connecting: arm(l.times.AttemptMs); break;
    case State::Running:
        // A link that starts to run has not been silent yet.
        if (!takes(was)) {
            l.heard.restart();
            if (QTcpSocket* tcp = l.bound.kind == Kind::Tcp ? socket() : nullptr)
                keepAlive(*tcp, l.times.DeadMs);
        }
        arm(l.times.SilentMs - int(l.heard.elapsed()));
        break;
    case State::Silent:
        // A serial port's device may go without a word from the port: looked for at the attempts' pace.
        // A TCP connection's end is told by the system.
        if (l.bound.kind == Kind::Serial)
            arm(l.times.RetryMs);
        break;
    case State::Down: // a steady pace from the last attempt's start
        arm(dueMs >= 0 ? dueMs : l.times.RetryMs - sinceAttempt());
        break;
    case State::Lost: arm(l.times.RetryMs); break;
    case State::None:
        if (dueMs >= 0)
            arm(dueMs);
        break;
    case State::Aside: break;
    }
    show();
}

// ---------------------------------------------------------------- the port and the socket

// The whole packets the link holds are decoded and logged before it closes
// or drops: the TCP handler keeps the last one waiting for more bytes.
void takeWaiting()
{
    if (takes(L().state) && gMainForm)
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

// Called with the state already left: the disconnection the abort tells is
// then no news to the state it leads to.
void closeSocket()
{
    if (QTcpSocket* s = socket(); s && s->state() != QAbstractSocket::UnconnectedState)
        s->abort();
    mComFast::gTcpFramer.Clear();
}

void keepWireless() { gSess.Main.Wireless = mComFast::gSlaveWireless; }

// A connection TCP may still deliver on is kept through silence: the system
// probes it once a second of silence, and gives it up (a timeout error) when
// nothing, not even an answer to a probe, came for the dead time. A unit
// restarted meanwhile answers a probe with a reset once it is back in reach.
void keepAlive(QTcpSocket& s, int deadMs)
{
    const qintptr fd = s.socketDescriptor();
    if (fd < 0)
        return;
    const int on = 1, idle = 1, interval = 1, probes = 127;
    const unsigned dead = unsigned(std::max(deadMs, 1));
    ::setsockopt(int(fd), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &dead, sizeof dead);
}

// The system holds bytes for the link that the event loop has not handed
// over yet: a busy moment is no silence.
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

// The system has made the connection on its way, and the event loop not yet told it.
bool madeUntold()
{
    const QTcpSocket* s = socket();
    if (!s || s->socketDescriptor() < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(int(s->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_ESTABLISHED;
}

QString ownPortWords()
{
    const OwnPort& own = *L().ownPorts.cbegin();
    return QStringLiteral("COM port ") + QString::number(gCOMport) + QStringLiteral(" takes the unit in ") + own.where;
}

bool ownPortFeeds()
{
    const auto& own = L().ownPorts;
    return std::any_of(own.cbegin(), own.cend(), [](const OwnPort& p) { return p.feeds; });
}

// ---------------------------------------------------------------- actions

void startRecording();

// Opens the bound link and enters what that gives: a TCP connection on its
// way, or the serial port open on its device (down when it does not open,
// lost when its device is gone).
void attempt()
{
    Link& l = L();
    l.attemptStarted.restart();
    if (l.bound.kind == Kind::Tcp) {
        QTcpSocket* s = socket();
        if (!s)
            return;
        closeSocket();
        // Entered first: a failure the socket tells at once moves on from it.
        enter(State::Connecting);
        mComFast::gTcpEndpoint = endpoint(l.bound.host, l.bound.port);
        mComFast::TcpLinkOpened();
        s->connectToHost(l.bound.host, l.bound.port);
        return;
    }
    QSerialPort* port = serialPort();
    if (!port)
        return;
    if (!l.ownPorts.isEmpty()) {
        l.failure = ownPortWords();
        enter(State::Down);
        return;
    }
    if (!deviceThere(l.bound.device)) {
        l.failure = nameOf(l.bound) + QStringLiteral(" lost: its device is gone");
        enter(State::Lost);
        return;
    }
    if (!mComFast::OpenSerialDevice(*port, l.bound.device)) {
        l.failure = nameOf(l.bound) + QStringLiteral(" did not open");
        enter(State::Down);
        return;
    }
    l.failure.clear();
    enter(State::Running);
    startRecording();
}

// Closes the port and the socket and drops the binding: the link is closed.
// `failure` says why, when an opening failed.
void unbind(const QString& failure = QString())
{
    Link& l = L();
    takeWaiting();
    const bool aside = l.state == State::Aside;
    l.bound = Target{};
    l.failure = failure;
    // A replay goes on: the link stays aside, bound to nothing.
    if (aside) {
        disarm();
        show();
    } else {
        enter(State::None);
    }
    closeSerial();
    closeSocket();
    keepWireless();
}

// Binds the chosen link and opens it. With no unit to bind to (no TCP address
// set, no serial port found, the unit's port taken by a window's own), the
// link stays closed and panel 3 says why.
void openChosen()
{
    Link& l = L();
    l.failure.clear();
    Target t;
    t.kind = chosen();
    QString why;
    if (t.kind == Kind::Tcp) {
        const auto [host, port] = tcpSettings();
        mComFast::gTcpEndpoint = endpoint(host, port);
        if (host.isEmpty() || port < 1 || port > 65535)
            why = QStringLiteral("TCP ") + mComFast::gTcpEndpoint + QStringLiteral(" failed: ") +
                  (host.isEmpty() ? QStringLiteral("no TCP address is set")
                                  : QStringLiteral("the TCP port must be 1 to 65535"));
        t.host = host;
        t.port = quint16(port);
    } else {
        QSerialPort* port = serialPort();
        if (!port)
            return;
        if (!l.ownPorts.isEmpty())
            why = ownPortWords();
        // Nothing is bound, so nothing is open: the search's trial opening disturbs no one.
        else if (!mComFast::FindComPort(*port))
            why = QStringLiteral("No COM ports found");
        t.device = mComFast::ComPortDevice(gCOMport);
        t.comPort = gCOMport;
    }
    if (!why.isEmpty()) {
        l.failure = why;
        enter(State::None);
        return;
    }
    l.bound = t;
    ++l.openings;
    attempt();
    // An opening with no one to hold it (a command opening the link for its
    // windows to come) does not stay down waiting.
    if ((l.state == State::Down || l.state == State::Lost) && !Held())
        unbind(l.failure);
}

// The link runs: the recording waiting for it starts, or lets go when it does not.
void startRecording()
{
    Link& l = L();
    if (l.recording != Rec::Waiting || !takes(l.state))
        return;
    auto start = std::move(l.start);
    l.start = nullptr;
    l.recording = Rec::Holds;
    if (!start || !start()) {
        l.recording = Rec::None;
        if (!Held())
            on(Event::LastRelease);
    }
}

// The link that ran dropped, or an attempt failed: down on the bound unit,
// its whole packets taken first. A drop is said for the attempts' pace before
// the first attempt; a failed attempt is followed at that pace from its start.
void down(const QString& why, int dueMs = -1)
{
    Link& l = L();
    takeWaiting();
    l.failure = why;
    enter(State::Down, dueMs);
    closeSocket();
}

// ---------------------------------------------------------------- the transition function

// Takes the link from its state, by the event, to the next state, with the
// actions on the way. Events that cannot change a state (a socket's news in
// a state that has no socket on its way, a serial event on a TCP link) are
// no news to it.
void on(Event e, const QString& why, bool forced)
{
    Link& l = L();
    if (e == Event::LastRelease) {
        if (l.state != State::None && (l.bound.kind != Kind::None || l.state != State::Aside))
            unbind();
        return;
    }
    switch (l.state) {
    case State::None:
        switch (e) {
        case Event::Open: openChosen(); return;
        case Event::SetAside: enter(State::Aside); return;
        case Event::ChoiceChanged:
        case Event::OwnPortClosed:
        case Event::TimeUp: // holders waited for a replay to end
            if (Held())
                openChosen();
            else
                show();
            return;
        default: return;
        }
    case State::Connecting:
        switch (e) {
        case Event::SetAside:
            enter(State::Aside);
            return;
        case Event::ChoiceChanged: show(); return;
        case Event::Connected:
            l.failure.clear();
            mComFast::gTcpFramer.Clear();
            enter(State::Running);
            startRecording();
            return;
        case Event::Failed:
        case Event::Closed:
        case Event::TimedOut: down(why); return;
        case Event::TimeUp:
            // Made, and not yet told: the event loop tells it in a moment.
            if (madeUntold()) {
                on(Event::Connected);
                return;
            }
            down(QStringLiteral("TCP ") + endpoint(l.bound.host, l.bound.port) +
                 QStringLiteral(" failed: the unit did not answer within ") + seconds(l.times.AttemptMs) +
                 QStringLiteral(" s"));
            return;
        default: return;
        }
    case State::Running:
    case State::Silent:
        switch (e) {
        case Event::SetAside:
            takeWaiting();
            enter(State::Aside);
            closeSerial();
            // A packet half received before the replay belongs to none after it.
            mComFast::gTcpFramer.Clear();
            return;
        case Event::ChoiceChanged: show(); return;
        case Event::Failed:
        case Event::Closed:
        case Event::TimedOut:
            if (l.bound.kind == Kind::Tcp)
                down(why, l.times.RetryMs);
            return;
        case Event::DeviceGone:
            if (l.bound.kind != Kind::Serial)
                return;
            takeWaiting();
            l.failure = nameOf(l.bound) + QStringLiteral(" lost: its device is gone");
            enter(State::Lost);
            closeSerial();
            return;
        case Event::Heard:
            if (l.state == State::Silent)
                enter(State::Running);
            return;
        case Event::TimeUp:
            if (l.bound.kind == Kind::Serial && !deviceThere(l.bound.device)) {
                on(Event::DeviceGone);
                return;
            }
            if (l.state == State::Silent) {
                enter(State::Silent);
                return;
            }
            // Heard since (told by the timer's check of the time), or bytes the event loop has yet to hand over.
            if (const bool waiting = bytesWaiting(); waiting || (!forced && l.heard.elapsed() < l.times.SilentMs)) {
                if (waiting)
                    l.heard.restart();
                enter(State::Running);
                return;
            }
            enter(State::Silent);
            return;
        default: return;
        }
    case State::Down:
        switch (e) {
        case Event::Open: attempt(); return;
        case Event::TimeUp:
            // Dropped with no one holding it (opened for windows that never came): it closes.
            if (Held())
                attempt();
            else
                unbind(l.failure);
            return;
        case Event::OwnPortClosed:
            if (l.bound.kind == Kind::Serial)
                attempt();
            return;
        case Event::SetAside:
            enter(State::Aside);
            return;
        case Event::ChoiceChanged: show(); return;
        default: return;
        }
    case State::Lost:
        switch (e) {
        case Event::Open:
            if (deviceThere(l.bound.device))
                attempt();
            return;
        case Event::TimeUp:
            if (!Held())
                unbind(l.failure);
            else if (deviceThere(l.bound.device))
                attempt();
            else
                enter(State::Lost);
            return;
        case Event::SetAside:
            enter(State::Aside);
            return;
        case Event::ChoiceChanged: show(); return;
        default: return;
        }
    case State::Aside:
        switch (e) {
        case Event::GiveBack:
            if (!Held()) {
                unbind();
                enter(State::None);
                return;
            }
            // The connection made (or kept) meanwhile runs again.
            if (l.bound.kind == Kind::Tcp) {
                if (QTcpSocket* s = socket(); s && s->state() == QAbstractSocket::ConnectedState) {
                    mComFast::gTcpFramer.Clear();
                    l.failure.clear();
                    enter(State::Running);
                    return;
                }
            }
            // The replay's own windows close with it (at its end, or as one of them
            // closes): the link comes back for the holders that remain once they have gone.
            enter(l.bound.kind == Kind::None ? State::None : State::Down, 0);
            return;
        case Event::ChoiceChanged: show(); return;
        default: return;
        }
    }
}

// The recording waiting for the unit is refused at once: the holders that
// remain keep the link, and with none it closes. The refusal is said last,
// the link's state settled.
void refuseRecording(const std::function<void(const QString&)>& refused, const QString& why)
{
    Link& l = L();
    l.recording = Rec::None;
    l.start = nullptr;
    if (!Held())
        on(Event::LastRelease);
    if (refused)
        refused(why);
}

} // namespace

State Current() { return L().state; }

Kind Bound() { return L().bound.kind; }

Kind Running()
{
    switch (L().state) {
    case State::Running:
    case State::Silent:
    case State::Connecting: return L().bound.kind;
    default: return Kind::None;
    }
}

Times CurrentTimes() { return L().times; }

void SetTimes(const Times& times)
{
    Link& l = L();
    l.times = times;
    if (QTcpSocket* s = socket(); s && l.bound.kind == Kind::Tcp && takes(l.state))
        keepAlive(*s, times.DeadMs);
    // What is due now comes at the new time.
    if (l.state == State::Running || l.state == State::Connecting)
        enter(l.state);
}

bool Open()
{
    if (!gMainForm)
        return false;
    Link& l = L();
    // Set aside, a TCP connection stays made (its packets dropped) and nothing opens meanwhile.
    if (l.state == State::Aside) {
        const QTcpSocket* s = socket();
        return l.bound.kind == Kind::Tcp && s && s->state() != QAbstractSocket::UnconnectedState;
    }
    on(Event::Open);
    return Running() != Kind::None;
}

void CloseUnlessHeld()
{
    if (!Held())
        on(Event::LastRelease);
    keepWireless();
}

QString Failure() { return L().failure; }

QString Describe()
{
    const Link& l = L();
    QString text;
    switch (l.state) {
    case State::None: return l.failure;
    case State::Connecting: text = nameOf(l.bound) + QStringLiteral(" connecting"); break;
    case State::Running: text = nameOf(l.bound); break;
    case State::Silent:
        text = nameOf(l.bound) + QStringLiteral(": no data came for ") + seconds(l.times.SilentMs) +
               QStringLiteral(" s");
        break;
    case State::Down:
    case State::Lost: text = l.failure; break;
    case State::Aside:
        if (l.bound.kind == Kind::None)
            return QString();
        text = nameOf(l.bound);
        break;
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
    if (gMainForm)
        on(Event::Open);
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
    // Without a main window there is no link to take; a window's own port
    // that takes the unit feeds the recording itself.
    if (!gMainForm || ownPortFeeds())
        return start() ? Take::Started : Take::Refused;
    if (l.recording == Rec::Holds) {
        // A recording runs and holds the link: the new one takes over from it
        // when the link runs, and is refused (the old going on) when it does not.
        if (!takes(l.state)) {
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
    on(Event::Open);
    startRecording();
    // Started, or start ran and said no (it said why).
    if (l.recording != Rec::Waiting)
        return l.recording == Rec::Holds ? Take::Started : Take::Refused;
    // Bound, the recording waits for its unit however long it takes; with
    // nothing to bind, waiting brings nothing.
    if (l.state == State::None) {
        refuseRecording(refused, l.failure.isEmpty() ? Describe() : l.failure);
        return Take::Refused;
    }
    show();
    return Take::Waiting;
}

bool RecordingWaits() { return L().recording == Rec::Waiting; }

void ReleaseRecording()
{
    Link& l = L();
    if (l.recording == Rec::None)
        return;
    l.recording = Rec::None;
    l.start = nullptr;
    if (!Held())
        CloseUnlessHeld();
}

void OwnPortOpened(const QObject* window, const QString& name, bool feedsRecording)
{
    Link& l = L();
    if (!window || l.ownPorts.contains(window))
        return;
    l.ownPorts.insert(window, {QObject::connect(window, &QObject::destroyed, [window] { OwnPortClosed(window); }),
                               name, feedsRecording});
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
    if (l.ownPorts.isEmpty() && gMainForm)
        on(Event::OwnPortClosed);
}

void SetAside()
{
    Link& l = L();
    // A recording waiting for the unit gives up: the replay's packets are not the unit's.
    if (l.recording == Rec::Waiting) {
        l.recording = Rec::None;
        l.start = nullptr;
    }
    on(Event::SetAside);
}

void GiveBack() { on(Event::GiveBack); }

bool Aside() { return L().state == State::Aside; }

bool Takes(Kind link) { return link != Kind::None && takes(L().state) && L().bound.kind == link; }

void Heard()
{
    L().heard.restart();
    on(Event::Heard);
}

int Opening() { return L().openings; }

void ChoiceChanged()
{
    if (gMainForm)
        on(Event::ChoiceChanged);
}

void TcpConnected()
{
    if (L().bound.kind == Kind::Tcp)
        on(Event::Connected);
}

void TcpFailed(const QString& reason)
{
    const Link& l = L();
    if (l.bound.kind == Kind::Tcp)
        on(Event::Failed, QStringLiteral("TCP ") + endpoint(l.bound.host, l.bound.port) + QStringLiteral(" failed: ") + reason);
}

void TcpDisconnected()
{
    const Link& l = L();
    if (l.bound.kind == Kind::Tcp)
        on(Event::Closed, nameOf(l.bound) + QStringLiteral(" closed"));
}

void TcpTimedOut()
{
    const Link& l = L();
    if (l.bound.kind == Kind::Tcp)
        on(Event::TimedOut, QStringLiteral("TCP ") + endpoint(l.bound.host, l.bound.port) +
                                QStringLiteral(" failed: the unit did not answer for ") + seconds(l.times.DeadMs) +
                                QStringLiteral(" s"));
}

void SerialFailed(bool forGood)
{
    const Link& l = L();
    const QSerialPort* port = serialPort();
    if (!port || !port->isOpen() || l.bound.kind != Kind::Serial)
        return;
    // A read that failed on a device still there changes nothing.
    if (!forGood && deviceThere(l.bound.device))
        return;
    on(Event::DeviceGone);
}

void RunTimerNow()
{
    disarm();
    on(Event::TimeUp, QString(), true);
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
