// A unit switched off mid-packet, for the tests of the framers and the
// raw-log readers: the byte stream it sent, with packets cut short, and the
// log a recording made of that stream while each header was taken at its
// word, before cut packets were stepped over (a cut packet's record ran on
// over the packets after it). Made from the unit simulator's packets.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace CutLog {

// The packets of a stream of whole framed packets, one by one.
std::vector<QByteArray> Split(const QByteArray& stream);

// The packet the unit was sending as it was switched off: only its first Keep bytes went out.
struct Cut {
    std::size_t At = 0;
    int Keep = 0;
};

// What the unit sent: the packets, each one a cut names cut short.
QByteArray Sent(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts);

// What a recording of that stream wrote when every header was taken at its
// word: a cut packet's record takes the bytes after it up to the length its
// header claims (7 bytes of a 51-byte packet and 44 of the next; 2 bytes,
// whose length byte is then the next packet's sync byte, and 131 more), the
// rest of the packet it ends in was dropped before the next sync byte.
QByteArray Written(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts);

// The packets that stand whole in Written: neither cut nor reached by a cut
// one's record; and those packets one after another, the log a reader
// should read as if it were that log.
std::vector<QByteArray> WholeIn(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts);
QByteArray Join(const std::vector<QByteArray>& packets);

// The cuts the tests make: a 7-byte piece past the middle of the log (where a
// read stopped at 53 %), a 2-byte piece later on.
std::vector<Cut> TwoCuts(std::size_t packets);

} // namespace CutLog
