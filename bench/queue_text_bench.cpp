// Writing and reading the queue text of a large queue.
#include <benchmark/benchmark.h>

#include <string>

#include "queue/queue_text.h"

namespace {

constexpr int kEntries = 10000;

class CountingSink : public QueueTextSink {
public:
    void OnQueueDownload(const std::string&, int, const DownloadSettingsBlock&) override { ++count; }
    bool OnInvalidQueueLine(const std::string&) override { return true; }
    int count = 0;
};

// With advancedEvery 10, entries 0, 10, 20 and so on carry their own settings block, 1000 of the
// 10000; the rest use the plain one. Zero gives none, and the test before the modulo also prevents
// a division by zero.
std::string MakeQueue(int advancedEvery) {
    DownloadSettingsBlock plain, own;
    plain.url.StoreIn = "/home/user/Downloads/";
    own = plain;
    own.url.Advanced = 1;
    std::string text;
    WriteQueueHeader(text);
    for (int i = 0; i < kEntries; ++i)
        WriteQueueEntry(text, "http://downloads.example.com/files/archive-" + std::to_string(i) +
                                  ".tar.gz",
                        advancedEvery && i % advancedEvery == 0 ? own : plain, i % 2 == 0);
    return text;
}

void BM_SaveQueue10000(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = MakeQueue(10);
        // Keeps the compiler from dropping the text as unused.
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SaveQueue10000)->Unit(benchmark::kMillisecond);

void BM_LoadQueue10000(benchmark::State& state) {
    // Built once before the loop, so the timing covers reading and not writing.
    const std::string text = MakeQueue(10);
    const DownloadSettingsBlock programWide;
    for (auto _ : state) {
        // A fresh sink starts each pass at zero; a kept one would reach 20000 on the second pass
        // and fail the check.
        CountingSink sink;
        ReadQueueText(text, programWide, sink);
        if (sink.count != kEntries) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadQueue10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
