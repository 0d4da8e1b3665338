/*
 * Times a message codec by encoding a list of small maps and decoding the bytes again, at two list
 * lengths.
 */
#include <benchmark/benchmark.h>

#include "platform/channel/StandardMessageCodec.h"

using velqor::platform::EncodableList;
using velqor::platform::EncodableMap;
using velqor::platform::EncodableValue;
using velqor::platform::StandardMessageCodec;

static void BM_CodecRoundTrip(benchmark::State& state) {
    EncodableList list;
    for (int i = 0; i < state.range(0); ++i) {
        list.push_back(
            EncodableMap{{EncodableValue("tag"), EncodableValue("outbound-" + std::to_string(i))},
                         {EncodableValue("delay"), EncodableValue(int32_t(i))}});
    }
    // Built before the timed loop, so an iteration pays for one encode and one decode, not for
    // filling the list.
    const EncodableValue value(list);
    for (auto _ : state) {
        auto bytes = StandardMessageCodec::encode(value);
        benchmark::DoNotOptimize(StandardMessageCodec::decode(bytes));
    }
}
BENCHMARK(BM_CodecRoundTrip)->Arg(10)->Arg(1000);
