// Diagnostic log: one line per message to stderr (and the data folder's log file when set).
// Tests capture the lines to check what the game said. Depends on nothing.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(const std::string& line);
    static void Warning(const std::string& line);
    static void Error(const std::string& line);
    static void Write(LogLevel level, const std::string& line);

    // Capture for tests and tools: every line is also appended here while capturing.
    static void StartCapture();
    static void StopCapture();
    static const std::vector<std::string>& Captured();
    static bool Contains(const std::string& fragment);
    static void ClearCaptured();

    // Quiet mode keeps Info lines off stderr (headless tools, tests); warnings and errors still print.
    static void SetQuiet(bool quiet);
    // Optional file sink (the data folder's log), appended line by line. It stays bounded: once it
    // passes `maxBytes` it becomes `path` + ".1" (replacing the one before) and a new file starts, so
    // the log of this run and the one before are kept and never more.
    static constexpr size_t kDefaultFileLimit = size_t(1) << 20;
    static void SetFile(const std::string& path, size_t maxBytes = kDefaultFileLimit);
};
