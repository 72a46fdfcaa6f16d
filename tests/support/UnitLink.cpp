/*
 * Provides the test side of the program's links: a session header file on disk, waits that keep Qt
 * events running, a raw pseudo-terminal, loopback TCP servers, a relay that can hold traffic back,
 * a listener whose full queue leaves handshakes unanswered, and a window that records samples. The
 * waits, PtyUnit::Send and the WaitForClient methods run QCoreApplication::processEvents while
 * they wait, so the program's Qt sockets and timers in the same thread keep working. TcpUnit and
 * UnreachableUnit each keep one client, the newest accepted, and let older ones go as newer
 * arrive. WifiPath keeps one Leg per accepted connection until it is destroyed.
 */
#include "support/UnitLink.h"

#include "core/mGlobData.h"
#include "core/mTextIO.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace UnitLink {

QString MakeSession(const QString& folder, const QString& name, int sysMode, int slaves, int slaveChans,
                    int sampleCount)
{
    // The global record is reset first so that fields set by an earlier test never reach this
    // file's header.
    gSess = SessionRec{};
    gSess.Main.SysMode = int16_t(sysMode);
    gSess.Main.Slaves = int16_t(slaves);
    gSess.Main.SlaveChans = int16_t(slaveChans);
    gSess.Main.SampleCount = int16_t(sampleCount);
    gSess.Main.SamplePeriod = 0.04;
    const QString path = folder + u'/' + name + QStringLiteral(".txt");
    // The file is written in full before it is made the current file.
    mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any"));
    mGlobData::SetCurrentFile(path);
    return path;
}

// Each round handles events for at most 5 ms and then sleeps 1 ms, so the loop neither spins nor
// starves the program's sockets.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is checked once more after the time is up, so a condition that turned true
        // during the last round of events still counts as met.
        if (clock.elapsed() >= timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs for at least ms milliseconds, in the same rounds as WaitFor.
void RunEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// ---------------------------------------------------------------------------

PtyUnit::PtyUnit()
{
    // A zeroed termios put in raw mode: no echo, no line editing and no translation of line
    // endings, so binary packets pass unchanged in both directions.
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    // On failure both descriptors are -1: IsOpen is false, Send returns false and Received returns
    // nothing.
    if (openpty(&mMaster, &mSlave, name, &raw, nullptr) != 0) {
        mMaster = mSlave = -1;
        return;
    }
    mSlavePath = QString::fromLocal8Bit(name);
    // Only the master is made non-blocking: Received stops once the terminal is drained, and Send
    // sees EAGAIN instead of blocking while the terminal's buffer is full.
    fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
}

PtyUnit::~PtyUnit()
{
    if (mSlave >= 0)
        ::close(mSlave);
    if (mMaster >= 0)
        ::close(mMaster);
}

bool PtyUnit::Send(const QByteArray& bytes)
{
    if (mMaster < 0)
        return false;
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < bytes.size()) {
        // A partial write advances done, and the loop writes the rest.
        const ssize_t n = ::write(mMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN (buffer full) and EINTR are retried; any other error fails the send at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // Gives up after 60 s of a buffer that stays full.
        if (clock.elapsed() > 60000)
            return false;
        // The terminal is full: let the program read.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QByteArray PtyUnit::Received()
{
    QByteArray out;
    if (mMaster < 0)
        return out;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(mMaster, buf, sizeof buf);
        // Zero or -1 (EAGAIN once drained) ends the read; a full 512-byte read loops for more.
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

void PtyUnit::BeComPort1() const { qputenv("KESTANE_SERIAL_PORTS", mSlavePath.toLocal8Bit()); }

// ---------------------------------------------------------------------------

TcpUnit::TcpUnit()
{
    // Port 0 lets the system pick a free port; mPort keeps it so Listen can reopen the same port
    // after StopListening.
    mServer.listen(QHostAddress::LocalHost, 0);
    mPort = mServer.serverPort();
}

TcpUnit::TcpUnit(qintptr listening)
{
    mServer.setSocketDescriptor(listening);
    mPort = mServer.serverPort();
}

// Drains every pending connection and keeps the last: with three queued, the first two are deleted
// later and the counter grows by three. QPointer turns null when a client is deleted.
void TcpUnit::takeNewest()
{
    while (mServer.hasPendingConnections()) {
        if (mClient)
            mClient->deleteLater();
        mClient = mServer.nextPendingConnection();
        ++mConnections;
    }
}

void TcpUnit::StopListening()
{
    // Pending connections are taken before closing, so one made before the stop is still counted
    // and served.
    takeNewest();
    mServer.close();
}

// True at once when already listening; otherwise reopens on the stored port.
bool TcpUnit::Listen() { return mServer.isListening() || mServer.listen(QHostAddress::LocalHost, mPort); }

int TcpUnit::Connections()
{
    takeNewest();
    return mConnections;
}

QByteArray TcpUnit::Received()
{
    takeNewest();
    return mClient ? mClient->readAll() : QByteArray();
}

bool TcpUnit::WaitForClient(int timeoutMs)
{
    // A connection the program closed, and its new one, are seen first.
    QCoreApplication::processEvents();
    return WaitFor(
        [this] {
            takeNewest();
            // Connected state is required, so a client the program has already closed does not end
            // the wait.
            return mClient && mClient->state() == QAbstractSocket::ConnectedState;
        },
        timeoutMs);
}

bool TcpUnit::Send(const QByteArray& bytes)
{
    takeNewest();
    if (!mClient)
        return false;
    // write only buffers the bytes; flush hands them to the system without waiting for the peer.
    if (mClient->write(bytes) != bytes.size())
        return false;
    mClient->flush();
    return true;
}

void TcpUnit::Drop()
{
    if (mClient)
        mClient->disconnectFromHost();
}

// SO_LINGER on with a zero timeout makes the close send a reset instead of an orderly shutdown;
// abort then closes at once and drops any unsent data.
void TcpUnit::Reset()
{
    takeNewest();
    if (!mClient)
        return;
    if (mClient->socketDescriptor() >= 0) {
        const linger reset{1, 0};
        ::setsockopt(int(mClient->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    mClient->abort();
}

// ---------------------------------------------------------------------------

WifiPath::WifiPath(quint16 unitPort) : mUnitPort(unitPort)
{
    // Port 0 picks a free port; each new connection is handled by take.
    mServer.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&mServer, &QTcpServer::newConnection, &mServer, [this] { take(); });
}

WifiPath::~WifiPath()
{
    // Both sockets of each leg are aborted so nothing more is relayed; QPointer skips sockets
    // already deleted.
    for (auto& leg : mLegs) {
        if (leg->program)
            leg->program->abort();
        if (leg->unit)
            leg->unit->abort();
    }
}

// Each Leg is owned by a unique_ptr in mLegs, so the pointer l the lambdas capture stays valid as
// the vector grows.
void WifiPath::take()
{
    while (mServer.hasPendingConnections()) {
        auto leg = std::make_unique<Leg>();
        Leg* l = leg.get();
        l->program = mServer.nextPendingConnection();
        // The unit socket is a child of the program socket, so it is deleted along with it.
        l->unit = new QTcpSocket(l->program);
        ++mConnections;
        // Bytes are appended before pass, so while out of reach they pile up in arrival order.
        QObject::connect(l->program, &QTcpSocket::readyRead, l->program, [this, l] {
            l->toUnit += l->program->readAll();
            pass(*l);
        });
        QObject::connect(l->unit, &QTcpSocket::readyRead, l->unit, [this, l] {
            l->toProgram += l->unit->readAll();
            pass(*l);
        });
        // Bytes the program sent before the unit side connected are passed once it connects.
        QObject::connect(l->unit, &QTcpSocket::connected, l->unit, [this, l] { pass(*l); });
        QObject::connect(l->unit, &QTcpSocket::disconnected, l->unit, [this, l] {
            l->unitGone = true;
            pass(*l);
        });
        // The unit side connects only after every handler is in place.
        l->unit->connectToHost(QHostAddress::LocalHost, mUnitPort);
        mLegs.push_back(std::move(leg));
    }
}

void WifiPath::pass(Leg& leg)
{
    // Out of reach nothing moves; a leg whose program socket was deleted is skipped for good.
    if (!mInReach || !leg.program)
        return;
    if (!leg.toProgram.isEmpty() && leg.program->state() == QAbstractSocket::ConnectedState) {
        leg.program->write(leg.toProgram);
        leg.program->flush();
        leg.toProgram.clear();
    }
    // Bytes for the unit wait until its socket is connected; the connected signal passes them
    // then.
    if (!leg.toUnit.isEmpty() && leg.unit && leg.unit->state() == QAbstractSocket::ConnectedState) {
        leg.unit->write(leg.toUnit);
        leg.toUnit.clear();
    }
    // The reset waits until toProgram is empty, so the program first gets every byte the unit
    // sent; clearing unitGone makes the reset happen once.
    if (leg.unitGone && leg.toProgram.isEmpty()) {
        // A reset, not a close: the unit no longer knows the connection.
        if (leg.program->socketDescriptor() >= 0) {
            const linger reset{1, 0};
            ::setsockopt(int(leg.program->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        leg.program->abort();
        leg.unitGone = false;
    }
}

// Flushes every leg's held bytes, and any pending reset, in one pass.
void WifiPath::BackInReach()
{
    mInReach = true;
    for (auto& leg : mLegs)
        pass(*leg);
}

// ---------------------------------------------------------------------------

UnreachableUnit::UnreachableUnit()
{
    // A non-blocking listener lets accept return -1 on an empty queue instead of blocking.
    mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port in at lets bind pick one; getsockname reads it back. On any failure mPort
    // stays 0 and IsListening is false.
    socklen_t size = sizeof at;
    // A queue of one connection not yet taken, taken at once by the filler.
    if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(mListener, 0) != 0 || ::getsockname(mListener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return;
    mPort = ntohs(at.sin_port);
    // This connect completes although nothing accepts it; if it fails, the filler is -1 and
    // IsListening is false.
    mFiller = ::socket(AF_INET, SOCK_STREAM, 0);
    if (mFiller >= 0 && ::connect(mFiller, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(mFiller);
        mFiller = -1;
    }
}

UnreachableUnit::~UnreachableUnit()
{
    // The notifier goes before the listener is closed, so it never watches a closed descriptor.
    mTaking.reset();
    for (int fd : {mClient, mFiller, mListener})
        if (fd >= 0)
            ::close(fd);
}

void UnreachableUnit::Reach()
{
    // The filler's connection leaves the queue: the next handshake is answered.
    const int taken = ::accept(mListener, nullptr, nullptr);
    if (taken >= 0)
        ::close(taken);
    if (mFiller >= 0)
        ::close(mFiller);
    mFiller = -1;
    // The notifier is made once; from then on each readable event on the listener accepts what
    // waits.
    if (mListener >= 0 && !mTaking) {
        mTaking = std::make_unique<QSocketNotifier>(mListener, QSocketNotifier::Read);
        QObject::connect(mTaking.get(), &QSocketNotifier::activated, [this] { takeNewest(); });
    }
}

void UnreachableUnit::takeNewest()
{
    // Accepts until the queue is empty, closing each earlier client, so only the newest stays.
    for (int fd = ::accept(mListener, nullptr, nullptr); fd >= 0; fd = ::accept(mListener, nullptr, nullptr)) {
        if (mClient >= 0)
            ::close(mClient);
        mClient = fd;
    }
}

bool UnreachableUnit::WaitForClient(int timeoutMs)
{
    return WaitFor(
        [this] {
            takeNewest();
            return mClient >= 0;
        },
        timeoutMs);
}

bool UnreachableUnit::Send(const QByteArray& bytes)
{
    // One write with no event handling; a partial write counts as failure.
    return mClient >= 0 && ::write(mClient, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// ---------------------------------------------------------------------------

CountingForm::CountingForm(const QString& title)
{
    Tag = QStringLiteral("D");
    setWindowTitle(title);
}

void CountingForm::DrawData()
{
    // The current row is recorded before OnDraw and before any throw, so both see this draw
    // counted.
    Samples.push_back(mComFast::gRawRow);
    if (OnDraw)
        OnDraw();
    if (Throws)
        throw std::runtime_error("window failed to draw");
}

} // namespace UnitLink
