// What the level commands share on the command line: help words, the usage-and-exit-2 answer to bad
// arguments, strict number parsing, level file names, whole-file writes and a progress bar on stderr.
#pragma once
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

class CommandArgs {
public:
    static bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

    static int BadArgs(const std::string& message, const char* usage) {
        std::fprintf(stderr, "%s\n%s", message.c_str(), usage);
        return 2;
    }

    template <typename T>
    static bool ParseNumber(const std::string& text, T& out) {
        const char* first = text.data();
        const char* last = first + text.size();
#if !defined(__cpp_lib_to_chars)
        // The browser toolchain's library reads only whole numbers this way: read the rest with strtod,
        // as strictly (the whole text, no leading space, nothing out of range).
        if constexpr (std::is_floating_point_v<T>) {
            if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
            errno = 0;
            char* end = nullptr;
            const double v = std::strtod(first, &end);
            if (end != last || errno == ERANGE) return false;
            out = static_cast<T>(v);
            return true;
        } else
#endif
        {
            const auto [ptr, ec] = std::from_chars(first, last, out);
            return ec == std::errc() && ptr == last && !text.empty();
        }
    }

    // A level file's number, when its name is one the game would load ("0042.txt", "10000.txt").
    static bool LevelNumberOf(const std::filesystem::path& file, int& number);
    static std::string Join(const std::vector<std::string>& parts);
    static bool WriteWhole(const std::string& path, const std::string& text);
    // Redraws "[####    ] done/total" on stderr.
    static void ProgressBar(int done, int total);
};
