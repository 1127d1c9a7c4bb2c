// JSON from outside (a fetched configuration, a stored record) read with a bound on its nesting, so a
// hostile answer nested a hundred thousand deep is refused while it is read instead of later, when
// something walks it recursively (dumping, comparing, copying) and runs out of stack.
#pragma once
#include <nlohmann/json.hpp>
#include <set>
#include <string>

class BoundedJson {
public:
    // Deeper than anything the game reads (a configuration record is three levels deep).
    static constexpr int kMaxDepth = 32;

    // The parsed value, or a discarded value when `text` is not JSON or nests deeper than `maxDepth`
    // (then `tooDeep`, when given, is set). Never recurses over the input.
    static nlohmann::json Parse(const std::string& text, bool* tooDeep = nullptr, int maxDepth = kMaxDepth);
    // For an object of independent members (a configuration answer): a member nesting deeper than
    // `maxDepth` is left out and named in `dropped`, and the others are kept.
    static nlohmann::json ParseMembers(const std::string& text, std::set<std::string>& dropped,
                                       int maxDepth = kMaxDepth);
};
