// Where the benchmarks find the shipped level library: DECANT_ASSETS, or the build's assets beside
// the benchmark folder.
#pragma once
#include <cstdlib>
#include <filesystem>

inline std::filesystem::path LibraryFolder() {
    if (const char* env = std::getenv("DECANT_ASSETS"); env && *env)
        return std::filesystem::path(env) / "Levels";
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "assets" / "Levels";
}
