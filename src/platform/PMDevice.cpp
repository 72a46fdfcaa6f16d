/*
 * Implements the monitor library's calls against one process-wide Monitor record. Outside scripted
 * mode that record stays at its defaults: discovery counts zero units, and calls that check the
 * unit return NoUnit. SetScripted(true) resets the record and lets a test fill it through
 * Script(), then read back the calls, addresses, buffer lengths and frames that note, noteUnit and
 * the call bodies append. A forced status set in the record takes precedence over the normal
 * result of its call.
 */
#include "platform/PMDevice.h"

#include <algorithm>
#include <cstring>

namespace PMDevice {

namespace {

bool gScripted = false;

Monitor& monitor()
{
    // Created on first use; every call and Script() share this one record.
    static Monitor m;
    return m;
}

// Only a scripted monitor keeps a record: a driverless poll every 20 ms would grow it without end.
void note(const char* name)
{
    if (gScripted)
        monitor().Calls.push_back(QString::fromLatin1(name));
}

void noteUnit(uint16_t unit)
{
    if (gScripted)
        monitor().Addresses.push_back(unit);
}

// Units are addressed from 0, so with Units 2 only addresses 0 and 1 exist.
bool unitThere(uint16_t unit) { return unit < monitor().Units; }

// A C text in a caller's buffer: as much of the text as fits before its NUL.
int16_t fillText(std::optional<int16_t> forced, uint16_t unit, char* buf, uint16_t len, const QByteArray& text)
{
    // The call is recorded before any forced status is returned, so a test also sees calls it made
    // fail.
    noteUnit(unit);
    if (gScripted)
        monitor().BufferLens.push_back(len);
    if (forced)
        return *forced;
    if (!unitThere(unit))
        return NoUnit;
    if (!buf || len == 0)
        return BadArgument;
    // Leaves room for the NUL: a 10-byte text in an 8-byte buffer copies 7 bytes and ends at
    // buf[7].
    const qsizetype n = std::min<qsizetype>(text.size(), len - 1);
    std::memcpy(buf, text.constData(), size_t(n));
    buf[n] = '\0';
    return Ok;
}

} // namespace

int16_t DDI_init()
{
    note("DDI_init");
    return monitor().InitStatus.value_or(Ok);
}

int16_t DDI_discover_pm3s(QByteArray& productName, uint16_t startAddress, uint16_t& count)
{
    note("DDI_discover_pm3s");
    Monitor& m = monitor();
    if (gScripted) {
        m.ProductNameIn = productName;
        m.StartAddress = startAddress;
    }
    if (m.DiscoverStatus)
        return *m.DiscoverStatus;
    // Counts units at and above startAddress: Units 3 from address 1 gives 2, and a start at or
    // past Units gives 0. A forced status returns before this, leaving count as passed in.
    count = startAddress < m.Units ? uint16_t(m.Units - startAddress) : 0;
    if (!m.ProductNameOut.isEmpty()) {
        // Written in place: the name keeps its length.
        const qsizetype n = std::min(m.ProductNameOut.size(), productName.size());
        std::memcpy(productName.data(), m.ProductNameOut.constData(), size_t(n));
        // A name longer than ProductNameOut gets a NUL after the copied bytes; a shorter one takes
        // only as many bytes as it holds.
        if (n < productName.size())
            productName[n] = '\0';
    }
    return Ok;
}

int16_t DDI_fw_version(uint16_t unit, char* buf, uint16_t len)
{
    note("DDI_fw_version");
    return fillText(monitor().FwStatus, unit, buf, len, monitor().Firmware);
}

int16_t DDI_hw_version(uint16_t unit, char* buf, uint16_t len)
{
    note("DDI_hw_version");
    return fillText(monitor().HwStatus, unit, buf, len, monitor().Hardware);
}

int16_t DDI_serial_number(uint16_t unit, char* buf, uint16_t len)
{
    note("DDI_serial_number");
    return fillText(monitor().SerialStatus, unit, buf, len, monitor().Serial);
}

int16_t DDI_shutdown(uint16_t unit)
{
    note("DDI_shutdown");
    noteUnit(unit);
    return monitor().ShutdownStatus.value_or(Ok);
}

int16_t CSAFE_init_protocol(uint16_t timeout)
{
    (void)timeout;
    note("CSAFE_init_protocol");
    return monitor().CsafeInitStatus.value_or(Ok);
}

int16_t CSAFE_command(uint16_t unit, uint16_t cmdCount, std::span<const int32_t> cmd, uint16_t& rspCount,
                      std::span<int32_t> rsp)
{
    note("CSAFE_command");
    noteUnit(unit);
    Monitor& m = monitor();
    // Checked before the frame is recorded, so a call with counts larger than its tables adds no
    // frame or reply size.
    if (cmdCount > cmd.size() || rspCount > rsp.size())
        return BadArgument;
    if (gScripted) {
        m.Frames.emplace_back(cmd.begin(), cmd.begin() + cmdCount);
        m.ReplySizesIn.push_back(rspCount);
    }
    if (!unitThere(unit))
        return NoUnit;
    if (m.Replies.empty())
        return NoReply;
    // Each command that reaches this point takes one queued reply, even one carrying a failure
    // status.
    const Reply r = m.Replies.front();
    m.Replies.pop_front();
    if (r.Status != Ok)
        return r.Status;
    // A longer reply is cut: five words with rspCount 3 write three; a shorter reply lowers
    // rspCount to its own length.
    const size_t n = std::min<size_t>(r.Words.size(), rspCount);
    std::copy_n(r.Words.begin(), n, rsp.begin());
    rspCount = uint16_t(n);
    return Ok;
}

void SetScripted(bool on)
{
    gScripted = on;
    // Resetting on every switch keeps a scripted record from carrying over into an unscripted run,
    // and the reverse.
    monitor() = Monitor{};
}

bool IsScripted() { return gScripted; }

Monitor& Script() { return monitor(); }

} // namespace PMDevice
