// A TCP unit on a network of its own, reached over a virtual cable, so the
// system's own TCP runs between it and the program as over a Wi-Fi: out of
// reach, nothing passes either way (the unit's packets and the program's
// probes are lost, neither closed nor reset), and TCP resends what it holds
// once back in reach. The unit can restart while out of reach: its end of the
// connection is forgotten, as a unit switched off and on forgets it.
//
// It needs the rights to make network namespaces and virtual links (root) and
// the `ip` command; Ready() says whether it has them, Why() why not.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace UnitLink {

class RemoteUnit {
public:
    RemoteUnit();
    ~RemoteUnit();
    RemoteUnit(const RemoteUnit&) = delete;
    RemoteUnit& operator=(const RemoteUnit&) = delete;

    bool Ready() const { return mReady; }
    QString Why() const { return mWhy; }
    // The unit's address as the program reaches it, and its port.
    QString Address() const { return mUnitAddress; }
    quint16 Port() const { return 6000; }

    // Waits until the program is connected, on a new connection when the one before went.
    bool WaitForClient(int timeoutMs = 60000);
    bool Send(const QByteArray& bytes);
    int Connections();

    void OutOfReach();
    void BackInReach();
    // Switched off and on: its end of the connection is gone without a word
    // (call it out of reach: the reset it sends is lost), and it listens again.
    void Restart();

private:
    bool run(const QString& command);
    void takeNewest();

    bool mReady = false;
    QString mWhy;
    QString mNamespace, mHostLink, mUnitLink, mHostAddress, mUnitAddress;
    QTcpServer mServer;
    QPointer<QTcpSocket> mClient;
    int mConnections = 0;
    bool mOut = false;
};

} // namespace UnitLink
