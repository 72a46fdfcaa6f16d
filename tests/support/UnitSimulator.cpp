/*
 * Encodes the packets a unit sends, seven bits to a byte: Put7 keeps the low seven bits, and wider
 * numbers go out low group first. MasterPayload writes the time, header, master channels, the GPS
 * blocks the format code selects, then each slave record; CarriedElements walks the same records
 * with the same counts from CarriedCounts to predict which current-sample element each value
 * fills, so the two must change together. Frame adds the sync byte and the length.
 */
#include "support/UnitSimulator.h"

namespace UnitSimulator {

namespace {

// Higher bits are dropped: 200 sends 72.
void Put7(QByteArray& b, int32_t v) { b.append(static_cast<char>(v & 0x7F)); }

// 1000 sends 104 (1000 & 127), then 7 (1000 >> 7).
void Put14(QByteArray& b, int32_t v)
{
    Put7(b, v);
    Put7(b, v >> 7);
}

// Inverse of the offset coding: the stored value's top bit flipped back.
void PutOffset14(QByteArray& b, int32_t stored) { Put14(b, (stored ^ 8192) & 0x3FFF); }

// Four groups, 28 bits; a negative value goes out as its low 28 bits in two's complement.
void Put28(QByteArray& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        Put7(b, v >> (7 * i));
}

// Five groups: the time in milliseconds is limited to 35 bits.
void PutTime(QByteArray& b, int64_t ms)
{
    for (int i = 0; i < 5; ++i)
        Put7(b, static_cast<int32_t>((ms >> (7 * i)) & 0x7F));
}

// An explicit remainder wins; otherwise 16 channels take 0, 8 take 10, 4 take 14, and any other
// count sends 1.
int TypeRemainder(const SlaveRecord& r)
{
    if (r.TypeRemainder >= 0)
        return r.TypeRemainder;
    switch (r.Channels) {
    case 16: return 0;
    case 8: return 10;
    case 4: return 14;
    default: return 1; // not a listed remainder
    }
}

// Channels each record carries: an unlisted remainder repeats the count of the
// last present record of the packet (none yet: 0).
std::vector<int> CarriedCounts(const std::vector<SlaveRecord>& slaves)
{
    std::vector<int> counts;
    int last = 0;
    for (const SlaveRecord& r : slaves) {
        if (!r.Present) {
            counts.push_back(0);
            continue;
        }
        const int rem = TypeRemainder(r);
        // Remainders 10 and 12 both mean 8. A 16-channel record followed by one with remainder 1
        // gives counts 16, 16.
        last = rem == 0 ? 16 : (rem == 10 || rem == 12) ? 8 : rem == 14 ? 4 : last;
        counts.push_back(last);
    }
    return counts;
}

// Format 26 sends the pair, 34 position and extra, 36 pair and position, 38 all three.
bool HasPair(int32_t f) { return f == 26 || f == 36 || f == 38; }
bool HasPosition(int32_t f) { return f == 34 || f == 36 || f == 38; }
bool HasExtra(int32_t f) { return f == 34 || f == 38; }

} // namespace

QByteArray MasterPayload(const MasterSample& s)
{
    QByteArray b;
    PutTime(b, s.TimeMs);
    // Two slaves and Units -1 send 3.
    Put7(b, s.Units >= 0 ? s.Units : static_cast<int>(s.Slaves.size()) + 1);
    Put14(b, s.FormatCode);
    Put7(b, 0);
    Put7(b, 0);
    for (int ch = 1; ch <= 4; ++ch)
        Put14(b, s.Chans[ch]);
    // Offset coding: OffsetCoded(-1) = 8191 sends (8191 ^ 8192) & 0x3FFF = 16383, and 8192 (zero)
    // sends 0.
    for (int ch = 5; ch <= 10; ++ch)
        PutOffset14(b, s.Chans[ch]);
    if (HasPair(s.FormatCode)) {
        Put14(b, s.Chans[11]);
        Put14(b, s.Chans[12]);
    }
    if (HasPosition(s.FormatCode)) {
        Put28(b, s.Chans[13]);
        Put28(b, s.Chans[14]);
        Put14(b, s.Chans[15]);
    }
    if (HasExtra(s.FormatCode))
        Put14(b, s.Chans[16]);

    const std::vector<int> counts = CarriedCounts(s.Slaves);
    for (size_t k = 0; k < s.Slaves.size(); ++k) {
        const SlaveRecord& r = s.Slaves[k];
        // An absent record is one zero word: two zero bytes.
        if (!r.Present) {
            Put14(b, 0);
            continue;
        }
        Put14(b, r.Presence);
        Put7(b, 0);
        // Type byte: an 8-channel wired record without extra sends 10 + 16 = 26; a wireless one
        // with extra sends 10 + 32 = 42.
        Put7(b, TypeRemainder(r) + (r.Extra ? 0 : 16) + (r.Wireless ? 32 : 0));
        // Missing values send 0; values beyond the count are not sent.
        for (int i = 0; i < counts[k]; ++i) {
            const int32_t v = i < static_cast<int>(r.Values.size()) ? r.Values[i] : 0;
            if (r.Wireless)
                PutOffset14(b, v);
            else
                Put14(b, v);
        }
        if (r.Extra) {
            Put14(b, r.Extra1);
            Put14(b, r.Extra2);
        }
    }
    // The trailing byte is appended as given, without the 7-bit mask.
    b.append(static_cast<char>(s.Trailing));
    return b;
}

QByteArray SlavePayload(int sysMode, int64_t timeMs, const std::array<int32_t, 19>& elements)
{
    QByteArray b;
    PutTime(b, timeMs);
    Put7(b, 0);
    Put14(b, 0);
    Put14(b, 0);
    Put7(b, 0);
    Put7(b, 0);
    // Element 0 of the array is never sent; mode 66 sends 1 to 18, modes 67 and 68 send 1 to 8.
    const int last = sysMode == 66 ? 18 : (sysMode == 67 || sysMode == 68) ? 8 : 0;
    for (int e = 1; e <= last; ++e)
        Put14(b, elements[e]);
    Put7(b, 0);
    return b;
}

// The length is the payload size less one, split low seven bits first: a 200-byte payload sends
// 71, then 1.
QByteArray Frame(const QByteArray& payload, uint8_t sync, uint8_t h0)
{
    const qsizetype n = payload.size() - 1;
    QByteArray b;
    b.append(static_cast<char>(sync | 0x80));
    b.append(static_cast<char>(h0 & 0x7F));
    b.append(static_cast<char>(n & 0x7F));
    b.append(static_cast<char>((n >> 7) & 0x7F));
    b.append(payload);
    return b;
}

std::map<int, int32_t> CarriedElements(const MasterSample& s)
{
    std::map<int, int32_t> e;
    for (int ch = 1; ch <= 10; ++ch)
        e[ch] = s.Chans[ch];
    if (HasPair(s.FormatCode))
        e[11] = s.Chans[11], e[12] = s.Chans[12];
    if (HasPosition(s.FormatCode))
        e[13] = s.Chans[13], e[14] = s.Chans[14], e[15] = s.Chans[15];
    if (HasExtra(s.FormatCode))
        e[16] = s.Chans[16];

    const std::vector<int> counts = CarriedCounts(s.Slaves);
    // Slave values start at element 17. A first slave with 8 channels and extra fills 17 to 26
    // (width 10); an absent one then skips 10, so a following 4-channel slave fills 37 to 40.
    int base = 16;
    int lastWidth = 0; // slot of the last present record, which an absent one takes up
    for (size_t k = 0; k < s.Slaves.size(); ++k) {
        const SlaveRecord& r = s.Slaves[k];
        if (!r.Present) {
            base += lastWidth;
            continue;
        }
        const int count = counts[k];
        for (int i = 0; i < count; ++i)
            e[base + 1 + i] = i < static_cast<int>(r.Values.size()) ? r.Values[i] : 0;
        if (r.Extra)
            e[base + count + 1] = r.Extra1, e[base + count + 2] = r.Extra2;
        lastWidth = count + (r.Extra ? 2 : 0);
        base += lastWidth;
    }
    // Elements computed above 84 are dropped.
    for (auto it = e.begin(); it != e.end();)
        it = it->first > 84 ? e.erase(it) : std::next(it);
    return e;
}

} // namespace UnitSimulator
