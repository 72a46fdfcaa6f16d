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

#include "support/UnitLink.h"

#include <QByteArray>
#include <QString>

#include <memory>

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
    bool WaitForClient(int timeoutMs = 60000) { return mServed->WaitForClient(timeoutMs); }
    bool Send(const QByteArray& bytes) { return mServed->Send(bytes); }
    int Connections() { return mServed->Connections(); }

    void OutOfReach();
    void BackInReach();
    // Switched off and on: its end of the connection is gone without a word
    // (call it out of reach: the reset it sends is lost), and it listens again.
    void Restart() { mServed->Reset(); }

private:
    bool run(const QString& command);

    bool mReady = false;
    QString mWhy;
    QString mNamespace, mHostLink, mUnitLink, mHostAddress, mUnitAddress;
    std::unique_ptr<TcpUnit> mServed;
    bool mOut = false;
};

} // namespace UnitLink
