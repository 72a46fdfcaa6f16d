// Packet decoding and framing throughput: master packets of 35 bytes (no
// slaves) and of 155 bytes (five slaves of 8 channels with extra values),
// decoded alone and framed from a byte stream fed in serial-sized chunks.
#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void Put7(QByteArray& b, int v) { b.append(static_cast<char>(v & 0x7F)); }
void Put14(QByteArray& b, int v)
{
    Put7(b, v);
    Put7(b, v >> 7);
}

// A master payload, format 26, with `slaves` sub-records of 8 channels and extra values.
QByteArray MasterPayload(int64_t ms, int slaves)
{
    QByteArray b;
    for (int i = 0; i < 5; ++i)
        Put7(b, static_cast<int>(ms >> (7 * i)));
    Put7(b, slaves + 1);
    Put14(b, 26);
    Put7(b, 0);
    Put7(b, 0);
    for (int ch = 1; ch <= 12; ++ch)
        Put14(b, static_cast<int>((ms * 7 + ch * 1000) & 0x3FFF));
    for (int s = 0; s < slaves; ++s) {
        Put14(b, 1);
        Put7(b, 0);
        Put7(b, 10);
        for (int ch = 0; ch < 10; ++ch)
            Put14(b, static_cast<int>((ms + s * 100 + ch) & 0x3FFF));
    }
    Put7(b, 0);
    return b;
}

QByteArray Frame(const QByteArray& payload)
{
    const qsizetype n = payload.size() - 1;
    QByteArray b;
    b.append('\x80');
    b.append('\0');
    b.append(static_cast<char>(n & 0x7F));
    b.append(static_cast<char>((n >> 7) & 0x7F));
    return b + payload;
}

constexpr int kRing = 1024; // packets 40 ms apart, then the clock starts over

void Setup()
{
    gDataFreq = 25;
    gSess.Main.SysMode = 61;
    mComFast::ClearRawRow();
}

void BM_DecodeMaster(benchmark::State& state)
{
    Setup();
    const int slaves = static_cast<int>(state.range(0));
    std::vector<QByteArray> payloads;
    for (int i = 0; i < kRing; ++i)
        payloads.push_back(MasterPayload(100000 + 40 * i, slaves));
    state.SetLabel(std::to_string(payloads[0].size()) + "-byte payload");

    size_t i = 0;
    for (auto _ : state) {
        const bool ok = mComFast::DecodeMasterPacket(payloads[i]);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(mComFast::gRawRow.data());
        if (++i == payloads.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * payloads[0].size());
}
BENCHMARK(BM_DecodeMaster)->Arg(0)->Arg(5);

// The stream arrives in 512-byte chunks; every framed packet goes through the decoder choice.
void BM_FrameAndDecode(benchmark::State& state)
{
    Setup();
    const int slaves = static_cast<int>(state.range(0));
    QByteArray stream;
    for (int i = 0; i < kRing; ++i)
        stream += Frame(MasterPayload(100000 + 40 * i, slaves));
    constexpr qsizetype kChunk = 512;

    PacketFramer framer;
    Packet pk;
    int64_t packets = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            framer.Feed(stream.constData() + at, std::min(kChunk, stream.size() - at));
            while (framer.Next(pk)) {
                const bool ok = mComFast::DecodePayload(pk.Payload());
                benchmark::DoNotOptimize(ok);
                ++packets;
            }
        }
    }
    state.SetItemsProcessed(packets);
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetLabel(std::to_string(stream.size() / kRing) + "-byte packets");
}
BENCHMARK(BM_FrameAndDecode)->Arg(0)->Arg(5);

} // namespace

BENCHMARK_MAIN();
