// Adding a URL list to the queue: each added download asks whether it may
// start, so the cost per URL must not grow with the queue (linear import).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "queue/halvo_doc.h"

namespace {

std::string UrlList(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "http://127.0.0.1:9/list/file-" + std::to_string(i) + ".bin\n";
    return text;
}

void BM_ImportList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string list = UrlList(n);
    for (auto _ : state) {
        state.PauseTiming();  // neither the document's start nor its end is the import
        auto doc = std::make_unique<CHalvoDoc>();
        doc->SetSaveSettingsOnExit(false);
        // Nothing starts: every download waits in the queue.
        doc->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
        state.ResumeTiming();
        if (!doc->File().LoadQueue(list) || doc->GetCount() != n) state.SkipWithError("import failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImportList)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // A private store and data folder: the user's are never touched.
    char folder[] = "/tmp/halvo-bench-import-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string root = folder;
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("HALVO_HOME", (root + "/data/Halvo").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string clean = "rm -rf '" + root + "'";
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
