// Preference writes per second on a file store (WAL journal, one transaction per write), and reads
// for comparison: the game writes a few keys per level, so this shows how much headroom there is.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

class TempStore {
public:
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "decant-bench-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data()) ? tmpl : fs::temp_directory_path().string();
        Prefs::Open((fs::path(dir_) / Prefs::kFileName).string());
    }
    ~TempStore() {
        Prefs::Close();
        fs::remove_all(dir_);
    }

private:
    std::string dir_;
};

void BM_SetIntFile(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) Prefs::SetInt("waterDrop", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntFile)->UseRealTime();  // the journal write is I/O: count wall time

void BM_SetIntFileManyKeys(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) {
        ++i;
        Prefs::SetInt("level" + std::to_string(i & 1023), i);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntFileManyKeys)->UseRealTime();

void BM_GetIntFile(benchmark::State& state) {
    TempStore store;
    Prefs::SetInt("currentLevel", 12);
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetInt("currentLevel"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntFile);

void BM_SetIntMemory(benchmark::State& state) {
    Prefs::Close();
    int i = 0;
    for (auto _ : state) Prefs::SetInt("waterDrop", ++i);
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_SetIntMemory);

}  // namespace

BENCHMARK_MAIN();
