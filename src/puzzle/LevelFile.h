// The level text layout: reads a level text into a LevelData and writes one back in the compact layout
// the shipped library and the authoring tools share. Reading refuses malformed texts with a message.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "puzzle/LevelData.h"

// Outcome of reading a level text: either a complete record or an error line naming the level.
struct LevelParseResult {
    std::optional<LevelData> level;
    std::string error;

    explicit operator bool() const { return level.has_value(); }
};

class LevelFile {
public:
    // The largest level text read. Real levels are a few kilobytes; anything beyond this is refused
    // before it is read, so a damaged or hostile file cannot take the memory with it.
    static constexpr size_t kMaxBytes = 1 << 20;

    // Members are found by key in any order; unknown members are ignored; a missing integer reads 0
    // and a missing "balls" reads as no units. Text that is not JSON, a member of the wrong type, a
    // number no integer or double can hold (in any member, read or not), or a text over kMaxBytes is
    // refused: no record, and `error` says which level and what is wrong.
    static LevelParseResult Parse(const std::string& text, const std::string& levelName);
    // The refusal of a level text of `bytes` bytes, or empty when the size is fine.
    static std::string TooLarge(size_t bytes, const std::string& levelName);
    // The compact layout, byte for byte: members in the order "tube_count", "empty", "balls" and
    // "color_id", "pos_x", "pos_y"; no whitespace, no byte-order mark, no trailing line break.
    static std::string Write(const LevelData& level);

    // Reads a level file; the level is named after the file's stem (e.g. "0042"). Anything but a
    // regular file, or one over kMaxBytes, is refused without reading it.
    static LevelParseResult ReadFile(const std::string& path);
    // Writes (replacing) a level file in the compact layout; false and `error` set when it cannot.
    static bool WriteFile(const std::string& path, const LevelData& level, std::string* error = nullptr);
    // Writes (replacing) a file holding exactly `text`, as the tools save an already written level.
    static bool WriteText(const std::string& path, const std::string& text, std::string* error = nullptr);
    // Replaces `path` with exactly `text` all at once: the text goes to a temporary file beside it,
    // which is then renamed over it, so a save cut short leaves the old file whole.
    static bool SaveText(const std::string& path, const std::string& text, std::string* error = nullptr);
    // File name of level n among the tools' files: "0042.txt".
    static std::string FileName(int level);
    // Decimal text of `number`, zero-padded to `stringlength` digits after any minus sign, never cut:
    // (7,4) -> "0007", (-7,4) -> "-0007", (12345,4) -> "12345". Every level's name is made with it.
    static std::string ConvertToStt(int number, int stringlength);
};
