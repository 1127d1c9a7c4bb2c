// Diagnostic log implementation.
#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {
// Write is where every level ends up: under one mutex it sends the line to stderr, to the log file
// if one is open, and to the capture list while capturing. Quiet mode keeps only Info lines off
// stderr; the file and the capture still get them.
std::mutex g_mutex;
bool g_capture = false;
bool g_quiet = false;
std::vector<std::string> g_lines;
FILE* g_file = nullptr;
std::string g_path;
size_t g_limit = 0, g_size = 0;

// Caller holds g_mutex.
void OpenFile() {
    g_file = std::fopen(g_path.c_str(), "a");
    g_size = 0;
    // The file is opened for appending, so its end tells how much earlier runs left, which counts
    // towards the limit.
    if (g_file && std::fseek(g_file, 0, SEEK_END) == 0) {
        const long at = std::ftell(g_file);
        g_size = at > 0 ? static_cast<size_t>(at) : 0;
    }
}

// Caller holds g_mutex.
void Rotate() {
    if (g_file) std::fclose(g_file);
    // On POSIX systems this replaces an earlier ".1", so one older file is kept.
    std::rename(g_path.c_str(), (g_path + ".1").c_str());
    OpenFile();
}
}  // namespace

void Log::Info(const std::string& line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(const std::string& line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(const std::string& line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    if (!g_quiet || level != LogLevel::Info) std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    if (g_file) {
        const int n = std::fprintf(g_file, "%s%s\n", tag, line.c_str());
        std::fflush(g_file);
        g_size += n > 0 ? static_cast<size_t>(n) : 0;
        // Checked after writing: with a limit of 100, a 10-byte line at size 95 is written whole,
        // then 105 triggers the rotation.
        if (g_size > g_limit) Rotate();
    }
    // Stored without the tag, so Contains sees the bare text.
    if (g_capture) g_lines.push_back(line);
}

void Log::StartCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = true;
    g_lines.clear();
}
void Log::StopCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The lines stay readable until the next start or clear.
    g_capture = false;
}
const std::vector<std::string>& Log::Captured() {
    return g_lines;
}
bool Log::Contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}
void Log::ClearCaptured() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
}
void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}
void Log::SetFile(const std::string& path, size_t maxBytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file) std::fclose(g_file);
    // Cleared before the early return, so an empty path turns file logging off.
    g_file = nullptr;
    g_path = path;
    g_limit = maxBytes;
    if (path.empty()) return;
    OpenFile();
    if (g_size > g_limit) Rotate();  // a long earlier run
}
