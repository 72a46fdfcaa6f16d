// The telemetry unit's end of the link, for tests that drive the program's
// real receive paths: a pseudo-terminal whose slave path stands for a serial
// port (KESTANE_SERIAL_PORTS points the COM port numbers at it), and a
// loopback TCP server that plays the unit's network module. Also a data
// window that records what the per-sample dispatch hands it, and a wait that
// keeps events flowing.
#pragma once

#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/DataForm.h"

#include <QByteArray>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace UnitLink {

// Makes "<folder>/<name>.txt" the current session data file, written from a
// header of the given system mode, slave units and sample counter; returns its path.
QString MakeSession(const QString& folder, const QString& name, int sysMode, int slaves = 0, int slaveChans = 0,
                    int sampleCount = 0);

// Runs events until the condition holds or the time is up; the condition's last
// value. The bound only ends a test that would otherwise hang: it is far above
// what the slowest machine under load takes.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000);
// Runs events for a while (for "nothing more arrives" checks).
void RunEventsFor(int ms);

// The TCP receive handler takes packets while more than a packet length
// (mComFast::gPacketLen) waits. A packet no longer than that, the last the
// unit sent, waits in the link for the unit's next bytes, or for the link's
// or the recording's end, which take it; a longer one (a packet that carries
// a GPS position, as the example's do) is taken as it arrives.
inline bool WaitsForMore(const QByteArray& packet) { return packet.size() <= mComFast::gPacketLen; }

// A pseudo-terminal in raw mode. The program opens SlavePath() as its serial
// port; Send writes to the master side as the unit would.
class PtyUnit {
public:
    PtyUnit();
    ~PtyUnit();
    PtyUnit(const PtyUnit&) = delete;
    PtyUnit& operator=(const PtyUnit&) = delete;

    bool IsOpen() const { return mMaster >= 0; }
    QString SlavePath() const { return mSlavePath; }
    // Makes the terminal COM port 1, the only serial device (KESTANE_SERIAL_PORTS).
    void BeComPort1() const;
    // Writes every byte, running events while the terminal's buffer is full.
    bool Send(const QByteArray& bytes);
    // What the program wrote to its port so far.
    QByteArray Received();

private:
    int mMaster = -1;
    int mSlave = -1; // held open so the master side never reads a hang-up
    QString mSlavePath;
};

// A loopback TCP server standing for the unit's network module. It serves
// the program's newest connection: the program closes its link when the last
// window that takes data lets go, and connects again with the next.
class TcpUnit {
public:
    TcpUnit();
    // Serves a socket already listening (one made in a network of its own).
    explicit TcpUnit(qintptr listening);
    quint16 Port() const { return mPort; }
    bool IsListening() const { return mServer.isListening(); }
    // Waits until the program is connected, on a new connection when it closed the one before.
    bool WaitForClient(int timeoutMs = 60000);
    // Sends on the program's newest connection.
    bool Send(const QByteArray& bytes);
    // Closes the client's connection as the unit would.
    void Drop();
    // Forgets the client's connection with a reset, as a unit switched off and on does.
    void Reset();
    // The unit switched off: no connection is taken (each is refused) until
    // Listen, which takes them again on the same port.
    void StopListening();
    bool Listen();
    // Connections the program has made so far.
    int Connections();
    // The bytes the program sent on its newest connection.
    QByteArray Received();

private:
    // Takes the newest connection the program made, if any is waiting.
    void takeNewest();

    QTcpServer mServer;
    quint16 mPort = 0;
    QPointer<QTcpSocket> mClient;
    int mConnections = 0;
};

// A unit's network module out of reach: connections to its port get no
// answer (the system's queue of connections not yet taken is full, so the
// handshake's first packet is dropped), neither refused nor made, until
// Reach lets the next attempt through. Then it serves that connection.
class UnreachableUnit {
public:
    UnreachableUnit();
    ~UnreachableUnit();
    UnreachableUnit(const UnreachableUnit&) = delete;
    UnreachableUnit& operator=(const UnreachableUnit&) = delete;
    bool IsListening() const { return mListener >= 0 && mFiller >= 0; }
    quint16 Port() const { return mPort; }
    // Back in reach: the queue has room again, and from now on every
    // connection made is taken as it comes, the newest served (one the
    // program gave up before it was taken must not fill the queue again).
    void Reach();
    // Takes the program's connection once it is made.
    bool WaitForClient(int timeoutMs = 60000);
    bool Send(const QByteArray& bytes);

private:
    void takeNewest();

    int mListener = -1;
    int mFiller = -1; // the connection that fills the queue while out of reach
    int mClient = -1;
    quint16 mPort = 0;
    std::unique_ptr<QSocketNotifier> mTaking;
};

// The Wi-Fi path between the program and a TCP unit, as a relay: in reach it
// forwards both ways at once; out of reach it holds every byte back, both
// ways, with neither a close nor a reset, and delivers them late, in order, on
// the same connections once back in reach, as TCP's resends do after a
// drop-out. A unit that closes its end while out of reach (restarted meanwhile)
// is told the program only once back in reach, as a reset: the answer the
// restarted unit gives the first packet that reaches it.
class WifiPath {
public:
    explicit WifiPath(quint16 unitPort);
    ~WifiPath();
    WifiPath(const WifiPath&) = delete;
    WifiPath& operator=(const WifiPath&) = delete;
    quint16 Port() const { return mServer.serverPort(); }
    void OutOfReach() { mInReach = false; }
    void BackInReach();
    // Connections the program made through the path.
    int Connections() const { return mConnections; }

private:
    struct Leg {
        QPointer<QTcpSocket> program, unit;
        QByteArray toProgram, toUnit;
        bool unitGone = false;
    };
    void take();
    void pass(Leg& leg);

    QTcpServer mServer;
    quint16 mUnitPort = 0;
    std::vector<std::unique_ptr<Leg>> mLegs;
    bool mInReach = true;
    int mConnections = 0;
};

// A child window tagged "D" that records the current sample at every DrawData.
class CountingForm : public QWidget, public DataForm {
public:
    explicit CountingForm(const QString& title = QStringLiteral("counting"));
    void DrawData() override;

    std::vector<std::array<double, mComFast::kRawRowLast + 1>> Samples;
    int Draws() const { return int(Samples.size()); }
    // Throws from DrawData after recording, as a faulty window would.
    bool Throws = false;
    // Runs at every DrawData after recording (the window may be gone later: keep results outside).
    std::function<void()> OnDraw;
};

} // namespace UnitLink
