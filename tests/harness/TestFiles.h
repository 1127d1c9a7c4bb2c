// File helpers for tests: private temporary folders (one per process, so parallel test runs never
// share one), whole-file reads and the build's packaged assets.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// An empty folder named after `prefix`, `name` and this process.
inline std::filesystem::path FreshFolder(const std::string& prefix, const std::string& name) {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The assets copied beside this build's binary (set for every test binary).
inline std::filesystem::path Assets() {
    const char* env = std::getenv("DECANT_ASSETS");
    return std::filesystem::path(env && *env ? env : "assets");
}

}  // namespace testfiles
