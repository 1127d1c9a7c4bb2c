// ResourcePack: the header is a few short text lines read with strict bounds; every size is checked
// against what is left of the file before it is believed.
#include "engine/ResourcePack.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {
constexpr std::string_view kFirstLine = "DECANT-PACK 1";
constexpr size_t kLongestName = 64;

bool NameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.';
}

// The next line of the header from `at` (without its '\n'), or nothing when no '\n' comes soon.
std::optional<std::string_view> Line(const std::string& bytes, size_t& at) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos || end - at > kLongestName + 24) return std::nullopt;
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    return line;
}

std::optional<size_t> Number(std::string_view s) {
    if (s.empty() || s.size() > 12) return std::nullopt;
    size_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<ResourcePack> ResourcePack::Parse(std::string bytes, std::string& error) {
    size_t at = 0;
    const auto first = Line(bytes, at);
    if (!first || *first != kFirstLine) {
        error = "it is not a pack of texts";
        return std::nullopt;
    }
    const auto countLine = Line(bytes, at);
    const std::optional<size_t> count = countLine ? Number(*countLine) : std::nullopt;
    if (!count || *count > kMostTexts) {
        error = "its count of texts is damaged";
        return std::nullopt;
    }
    ResourcePack pack;
    std::vector<std::pair<std::string, size_t>> entries;
    size_t total = 0;
    for (size_t i = 0; i < *count; ++i) {
        const auto line = Line(bytes, at);
        const size_t space = line ? line->find(' ') : std::string_view::npos;
        const std::optional<size_t> size =
            space == std::string_view::npos ? std::nullopt : Number(line->substr(space + 1));
        const std::string_view name = line && space != std::string_view::npos ? line->substr(0, space) : "";
        bool good = size && !name.empty() && name.size() <= kLongestName && name != "." && name != "..";
        for (char c : name) good = good && NameChar(c);
        if (!good) {
            error = "the line of text " + std::to_string(i + 1) + " in its list is damaged";
            return std::nullopt;
        }
        if (*size > bytes.size() || total > bytes.size() - *size) {
            error = "it is shorter than its list of texts says";
            return std::nullopt;
        }
        total += *size;
        entries.emplace_back(std::string(name), *size);
    }
    if (bytes.size() - at != total) {
        error = bytes.size() - at < total ? "it is shorter than its list of texts says"
                                          : "it holds more than its list of texts says";
        return std::nullopt;
    }
    size_t offset = at;
    for (auto& [name, size] : entries) {
        if (!pack.index_.emplace(name, Span{offset, size}).second) {
            error = "it holds \"" + name + "\" twice";
            return std::nullopt;
        }
        pack.order_.push_back(std::move(name));
        offset += size;
    }
    pack.bytes_ = std::move(bytes);
    return pack;
}

std::optional<ResourcePack> ResourcePack::Read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "it cannot be opened";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<unsigned long long>(length) > kMostBytes) {
        error = length < 0 ? "it cannot be read" : "it is far too large";
        return std::nullopt;
    }
    in.seekg(0);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!in.read(bytes.data(), length)) {
        error = "it cannot be read";
        return std::nullopt;
    }
    return Parse(std::move(bytes), error);
}

std::string ResourcePack::Make(const std::map<std::string, std::string>& texts) {
    std::string out = std::string(kFirstLine) + "\n" + std::to_string(texts.size()) + "\n";
    for (const auto& [name, text] : texts) out += name + " " + std::to_string(text.size()) + "\n";
    for (const auto& [name, text] : texts) out += text;
    return out;
}

std::optional<std::string_view> ResourcePack::Find(const std::string& name) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return std::string_view(bytes_).substr(it->second.offset, it->second.size);
}

std::vector<std::string> ResourcePack::Names() const {
    return order_;
}
