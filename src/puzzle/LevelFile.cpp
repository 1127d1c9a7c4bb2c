// Level text reading and writing over nlohmann-json. Reading checks every member's type before it
// builds anything, so a refused text never leaves a half-filled record behind.
#include "puzzle/LevelFile.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;

// The JSON library tells the kinds apart by how a number is written, so 4.0 counts as one with a
// fraction. The default covers signed and unsigned integers.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "a number";
    }
}

// Reads member `key` of `object` as a 32-bit integer (0 when absent). On a wrong type or range it
// fills `error` with a phrase (without the level name) and returns false.
bool ReadInt(const Json& object, const char* key, int& out, std::string& error) {
    // Zeroing `out` before the lookup means a missing member and a refused one both leave 0, never
    // a value from an earlier read.
    const auto it = object.find(key);
    out = 0;
    if (it == object.end()) return true;
    const Json& value = *it;
    // Must come before the signed test, which also accepts unsigned values: one above the 64-bit
    // signed range would wrap there and could pass as a small number. Here 2147483648 is already
    // refused.
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(INT_MAX)) {
            error = "\"" + std::string(key) + "\" is " + std::to_string(v) + ", out of the integer range";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    // Negative numbers parsed from text arrive here; -2147483648 is the lowest accepted.
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v < INT_MIN || v > INT_MAX) {
            error = "\"" + std::string(key) + "\" is " + std::to_string(v) + ", out of the integer range";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    error = "\"" + std::string(key) + "\" is " + Describe(value) + ", expected an integer";
    return false;
}

// The JSON library's own words, cut short: it quotes the offending number whole.
std::string Shortened(const std::string& what) {
    return what.size() > 120 ? what.substr(0, 120) + "..." : what;
}

std::string LevelLabel(const std::string& levelName) {
    return levelName.empty() ? std::string("level (unnamed)") : "level " + levelName;
}

}  // namespace

// An empty string means the size is accepted, so callers test the text and not a flag. Exactly
// 1048576 bytes still pass; one more is refused.
std::string LevelFile::TooLarge(size_t bytes, const std::string& levelName) {
    if (bytes <= kMaxBytes) return {};
    return LevelLabel(levelName) + ": the text is " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(kMaxBytes) + " a level may hold";
}

LevelParseResult LevelFile::Parse(const std::string& text, const std::string& levelName) {
    LevelParseResult result;
    const std::string label = LevelLabel(levelName);
    result.error = TooLarge(text.size(), levelName);
    if (!result.error.empty()) return result;
    Json root;
    try {
        // The handlers run from specific to general: both named kinds derive from the library's
        // base exception, which would otherwise take them and lose the byte position.
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        result.error = label + ": not valid JSON (syntax error at byte " + std::to_string(e.byte) + ")";
        return result;
    } catch (const Json::out_of_range& e) {
        // A number beyond what a double holds (1e309, a 400-digit integer), wherever it stands.
        result.error = label + ": a number is out of range (" + Shortened(e.what()) + ")";
        return result;
    } catch (const Json::exception& e) {
        result.error = label + ": not a level text (" + Shortened(e.what()) + ")";
        return result;
    }
    // Without this check a text such as 5 would pass as an empty level, because looking up a key
    // in anything but an object simply finds nothing.
    if (!root.is_object()) {
        result.error = label + ": the text is " + Describe(root) + ", expected a level object";
        return result;
    }

    // The record is built aside and moved into the result on the last step, so every early return
    // leaves `level` unset and the result tests false.
    LevelData level;
    std::string what;
    if (!ReadInt(root, "tube_count", level.tubeCount, what) || !ReadInt(root, "empty", level.empty, what)) {
        result.error = label + ": " + what;
        return result;
    }
    const auto balls = root.find("balls");
    if (balls != root.end()) {
        if (!balls->is_array()) {
            result.error = label + ": \"balls\" is " + Describe(*balls) + ", expected an array";
            return result;
        }
        level.ballDatas.reserve(balls->size());
        for (size_t i = 0; i < balls->size(); ++i) {
            const Json& ball = (*balls)[i];
            const std::string ballLabel = label + ": ball " + std::to_string(i);
            if (!ball.is_object()) {
                result.error = ballLabel + " is " + Describe(ball) + ", expected an object";
                return result;
            }
            BallData data;
            // The chain stops at the first bad member, so `what` describes that one. An empty
            // object reads as colour 0 at tube 0, slot 0; whether positions and colours make sense
            // is left to LevelRules.
            if (!ReadInt(ball, "color_id", data.colorID, what) ||
                !ReadInt(ball, "pos_x", data.startPosition.x, what) ||
                !ReadInt(ball, "pos_y", data.startPosition.y, what)) {
                result.error = ballLabel + ": " + what;
                return result;
            }
            level.ballDatas.push_back(data);
        }
    }
    result.level = std::move(level);
    return result;
}

std::string LevelFile::Write(const LevelData& level) {
    // The ordered variant keeps members as inserted; the plain one would sort them by name and put
    // "balls" first.
    nlohmann::ordered_json root;
    root["tube_count"] = level.tubeCount;
    root["empty"] = level.empty;
    // Made an array from the start, so a level without units is written with [] and not null.
    auto balls = nlohmann::ordered_json::array();
    for (const BallData& b : level.ballDatas) {
        nlohmann::ordered_json ball;
        ball["color_id"] = b.colorID;
        ball["pos_x"] = b.startPosition.x;
        ball["pos_y"] = b.startPosition.y;
        balls.push_back(std::move(ball));
    }
    root["balls"] = std::move(balls);
    return root.dump();
}

LevelParseResult LevelFile::ReadFile(const std::string& path) {
    const std::string name = std::filesystem::path(path).stem().string();
    LevelParseResult result;
    std::error_code ec;
    // The overloads taking an error code report a missing path or a folder as a refusal instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = LevelLabel(name) + ": " + path + " is not a file that can be read";
        return result;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // The error code is tested first because the size means nothing when the query failed.
    result.error =
        ec ? LevelLabel(name) + ": cannot read " + path : TooLarge(static_cast<size_t>(size), name);
    if (!result.error.empty()) return result;
    // Binary mode keeps the bytes as stored on every platform. An empty file yields empty text,
    // which Parse refuses as invalid JSON; Parse also checks the size again on what was really
    // read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = LevelLabel(name) + ": cannot read " + path;
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), name);
}

bool LevelFile::WriteFile(const std::string& path, const LevelData& level, std::string* error) {
    return WriteText(path, Write(level), error);
}

// Opening cuts the old file to nothing, so a failure after that loses its content; SaveText is the
// one that keeps it.
bool LevelFile::WriteText(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show only here. That is why the stream is
    // tested after the close.
    if (out) out.close();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool LevelFile::SaveText(const std::string& path, const std::string& text, std::string* error) {
    namespace fs = std::filesystem;
    const std::string temporary = path + ".saving";
    // What a killed save left, or a link someone planted there, is removed (a link itself, never what
    // it points to); the temporary is then made afresh and exclusively ("x": it must not exist, and
    // a link is never followed), so the text can only land in a file of our own in this folder.
    std::error_code ec;
    const fs::file_status left = fs::symlink_status(temporary, ec);
    // Anything else under that name, such as a folder, is left alone, and the exclusive open below
    // then fails.
    if (fs::is_regular_file(left) || fs::is_symlink(left)) fs::remove(temporary, ec);
    FILE* out = std::fopen(temporary.c_str(), "wbx");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The close stands first in the condition so that it runs even after a short write; otherwise
    // the handle would leak. Its own failure counts too, since buffered text may reach the disk
    // only now.
    if (out) written = std::fclose(out) == 0 && written;
    if (!written) {
        // Removed only when this call created it; if the open failed, whatever holds the name
        // belongs to someone else.
        if (out) fs::remove(temporary, ec);
        if (error) *error = "cannot write " + temporary;
        return false;
    }
    // Both names lie in one folder, so the rename stays within one file system and needs no copy.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // A second error code for the clean-up keeps the reason of the failed rename for the
        // message.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (error) *error = "cannot replace " + path + " (" + ec.message() + ")";
        return false;
    }
    return true;
}

// Level 42 gives "0042.txt". From 10000 on the name grows a digit, so sorting by name no longer
// follows level order.
std::string LevelFile::FileName(int level) {
    return ConvertToStt(level, 4) + ".txt";
}

std::string LevelFile::ConvertToStt(int number, int stringlength) {
    // Widen first: the magnitude of the most negative int does not fit in an int.
    const long long value = number;
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string result = value < 0 ? "-" : "";
    // The size is cast to int so that a negative `stringlength` compares as smaller and adds no
    // zeros; in an unsigned comparison it would become huge.
    if (static_cast<int>(digits.size()) < stringlength) result.append(stringlength - digits.size(), '0');
    return result + digits;
}
