/*
 * Builds, for one test, a network namespace joined to the host by a veth pair, with a /30 address
 * on each end, and serves a TcpUnit from a listening socket created inside that namespace. The
 * constructor stops at the first failing step, leaving the reason in mWhy and mReady false. The
 * destructor removes whatever was named, so partly built networks are torn down too. OutOfReach
 * and BackInReach add and remove blackhole routes on both sides, and mOut tells the destructor
 * whether those routes still have to go.
 */
#include "support/RemoteUnit.h"

#include "support/UnitLink.h"

#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace UnitLink {

namespace {

// A name and a /30 network no other test process takes at the same time.
int nextNumber()
{
    static int n = 0;
    return ++n;
}

} // namespace

RemoteUnit::RemoteUnit()
{
    if (::geteuid() != 0) {
        mWhy = QStringLiteral("making a network of its own needs root");
        return;
    }
    // Looks on PATH first, then in /usr/sbin and /sbin in case PATH leaves them out.
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
            .isEmpty()) {
        mWhy = QStringLiteral("the ip command is missing");
        return;
    }
    const int pid = int(::getpid());
    const int n = nextNumber();
    // For pid 1000 and the first unit: tag 1000x1, namespace kunit1000x1, links kh1000x1 and
    // ku1000x1.
    const QString tag = QString::number(pid) + u'x' + QString::number(n);
    mNamespace = QStringLiteral("kunit") + tag;
    mHostLink = QStringLiteral("kh") + tag;
    mUnitLink = QStringLiteral("ku") + tag;
    // 10.a.b.c/30 from the process and the unit's number.
    const int net = (pid * 16 + n) % (1 << 20);
    const QString prefix = QStringLiteral("10.%1.%2.").arg(64 + (net >> 14)).arg((net >> 6) & 255);
    const int base = (net & 63) * 4;
    mHostAddress = prefix + QString::number(base + 1);
    mUnitAddress = prefix + QString::number(base + 2);
    // Each step runs only if those before it succeeded; run leaves the failing command and its
    // output in mWhy.
    const bool made =
        run(QStringLiteral("ip netns add ") + mNamespace) &&
        run(QStringLiteral("ip link add ") + mHostLink + QStringLiteral(" type veth peer name ") + mUnitLink +
            QStringLiteral(" netns ") + mNamespace) &&
        run(QStringLiteral("ip addr add ") + mHostAddress + QStringLiteral("/30 dev ") + mHostLink) &&
        run(QStringLiteral("ip link set ") + mHostLink + QStringLiteral(" up")) &&
        run(QStringLiteral("ip -n ") + mNamespace + QStringLiteral(" addr add ") + mUnitAddress +
            QStringLiteral("/30 dev ") + mUnitLink) &&
        run(QStringLiteral("ip -n ") + mNamespace + QStringLiteral(" link set ") + mUnitLink + QStringLiteral(" up"));
    if (!made) {
        mWhy = QStringLiteral("the network could not be made: ") + mWhy;
        return;
    }
    // The unit's listening socket is made inside its network, then served from here.
    const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int away = ::open(("/var/run/netns/" + mNamespace.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
    int listener = -1;
    if (home >= 0 && away >= 0 && ::setns(away, CLONE_NEWNET) == 0) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(Port());
        ::inet_pton(AF_INET, mUnitAddress.toLatin1().constData(), &at.sin_addr);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 8) != 0) {
            ::close(listener);
            listener = -1;
        }
        ::setns(home, CLONE_NEWNET);
    }
    if (home >= 0)
        ::close(home);
    if (away >= 0)
        ::close(away);
    if (listener < 0) {
        mWhy = QStringLiteral("the unit's socket could not be made in its network");
        return;
    }
    mServed = std::make_unique<TcpUnit>(listener);
    mReady = mServed->IsListening();
    if (!mReady)
        mWhy = QStringLiteral("the unit's socket could not be served");
}

RemoteUnit::~RemoteUnit()
{
    // The served socket closes first, while the namespace it lives in still exists.
    mServed.reset();
    if (mOut)
        BackInReach();
    // Deleting one end of a veth pair removes its peer in the namespace as well.
    if (!mHostLink.isEmpty())
        run(QStringLiteral("ip link del ") + mHostLink);
    if (!mNamespace.isEmpty())
        run(QStringLiteral("ip netns del ") + mNamespace);
}

bool RemoteUnit::run(const QString& command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments are split on single spaces, so none may contain a space; the first word is the
    // program.
    QStringList args = command.split(u' ');
    const QString program = args.takeFirst();
    p.start(program, args);
    // A command that cannot start, runs past 30 seconds, crashes or exits non-zero counts as
    // failed.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        mWhy = command + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

void RemoteUnit::OutOfReach()
{
    // Both ways: the program's packets to the unit and the unit's to the program are lost.
    mOut = run(QStringLiteral("ip route add blackhole ") + mUnitAddress + QStringLiteral("/32")) &&
           run(QStringLiteral("ip -n ") + mNamespace + QStringLiteral(" route add blackhole ") + mHostAddress +
               QStringLiteral("/32"));
}

void RemoteUnit::BackInReach()
{
    // Both deletions are tried even if the first fails, and mOut is cleared either way.
    run(QStringLiteral("ip route del blackhole ") + mUnitAddress + QStringLiteral("/32"));
    run(QStringLiteral("ip -n ") + mNamespace + QStringLiteral(" route del blackhole ") + mHostAddress +
        QStringLiteral("/32"));
    mOut = false;
}

} // namespace UnitLink
