// Level file names, whole-file writes and the progress bar of the level commands.
#include "leveltools/CommandArgs.h"

#include <algorithm>
#include <fstream>

#include "puzzle/LevelFile.h"

// Helpers the level commands use around their real work: recognising level files, joining
// messages, writing output and showing progress. A name is accepted if formatting its parsed
// number to width 4 gives the stem back, so 0042.txt passes and 42.txt does not; `number` may
// already be overwritten when the answer is false.
bool CommandArgs::LevelNumberOf(const std::filesystem::path& file, int& number) {
    if (file.extension() != ".txt") return false;
    const std::string stem = file.stem().string();
    return ParseNumber(stem, number) && LevelFile::ConvertToStt(number, 4) == stem;
}

std::string CommandArgs::Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

bool CommandArgs::WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a late write error still shows in the stream state tested
    // below.
    out.close();
    return static_cast<bool>(out);
}

void CommandArgs::ProgressBar(int done, int total) {
    constexpr int kWidth = 30;
    // Widened so the product cannot overflow int; 7 of 20 gives 210 / 20 = 10 filled cells.
    const int filled = static_cast<int>(static_cast<long long>(done) * kWidth / std::max(total, 1));
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), done, total);
    std::fflush(stderr);
}
