// ResourcePack: a folder of text resources shipped as one file (the browser build's level library), so
// the whole folder is read with one open and one read instead of a few thousand.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file: a first line "DECANT-PACK 1", a line with the number of texts, one line "<name> <size>"
// per text (names unique, letters, digits, '_', '-' and '.'), then the texts themselves, one after
// another in the order of their lines and nothing after them.
class ResourcePack {
public:
    // The pack in `bytes`, or nothing with `error` saying what is wrong: a damaged pack is refused
    // whole, since texts after a wrong size would all be cut in the wrong places.
    static std::optional<ResourcePack> Parse(std::string bytes, std::string& error);
    // The pack's file read whole; nothing with `error` set when it is absent, unreadable or damaged.
    static std::optional<ResourcePack> Read(const std::string& path, std::string& error);
    // The file `texts` pack into, in their name order (the writer of the browser build and tests).
    static std::string Make(const std::map<std::string, std::string>& texts);

    // The text named `name`, or nothing.
    std::optional<std::string_view> Find(const std::string& name) const;
    // The names of its texts, in the order they are stored.
    std::vector<std::string> Names() const;

    // Far beyond the level library (a few thousand texts, a few megabytes); a header claiming more is
    // damaged.
    static constexpr size_t kMostTexts = 1000000;
    static constexpr size_t kMostBytes = 256u << 20;

private:
    struct Span {
        size_t offset = 0, size = 0;
    };
    std::string bytes_;
    std::map<std::string, Span> index_;
    std::vector<std::string> order_;
};
