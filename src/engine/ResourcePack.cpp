// ResourcePack: the header is a few short text lines read with strict bounds; every size is checked
// against what is left of the file before it is believed.
#include "engine/ResourcePack.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {
// The first line must match one of these two exactly, and it decides the layout of the rest. Line
// strips only the '\n', so a file whose line ends were turned into "\r\n" is refused here.
constexpr std::string_view kFirstLine = "DECANT-PACK 1";
constexpr std::string_view kDeflatedFirstLine = "DECANT-PACK 2";
constexpr size_t kLongestName = 64;

// Fixed ASCII ranges keep the answer the same under any locale. A space is not among them, which
// lets ParseList split a line at its first space.
bool NameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.';
}

// The next line of the header from `at` (without its '\n'), or nothing when no '\n' comes soon.
std::optional<std::string_view> Line(std::string_view bytes, size_t& at) {
    // The limit of 88 characters keeps a file without line ends from passing as one huge line. On
    // failure `at` stays where it was; on success it is just past the '\n'. The view returned
    // points into `bytes`, so it lives no longer than they do.
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos || end - at > kLongestName + 24) return std::nullopt;
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

// Digits only, and the whole of `s`: "12x", "-1" and " 7" all give nothing. Twelve digits fit a
// 64-bit size_t; where size_t is 32 bits, from_chars reports the overflow through `ec`.
std::optional<size_t> Number(std::string_view s) {
    if (s.empty() || s.size() > 12) return std::nullopt;
    size_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The longest list line a pack may hold: a name, a space, a size and its '\n'.
constexpr size_t kLongestLine = kLongestName + 24 + 1;
}  // namespace

// The index holds offsets and copied names, not views, so `bytes` can be moved into the pack after
// the list has been read from it.
std::optional<ResourcePack> ResourcePack::Parse(std::string bytes, std::string& error) {
    std::optional<ResourcePack> pack = ParseList(bytes, bytes.size(), error);
    if (pack) pack->bytes_ = std::move(bytes);
    return pack;
}

// Works in three passes: the list of texts, for a deflated pack the list of blocks, then the
// placing of each text. Offsets can only be settled in the last pass, because the header's length
// is known once both lists are read. `bytes` needs to hold just the header; sizes are checked
// against `total`.
std::optional<ResourcePack> ResourcePack::ParseList(std::string_view bytes, size_t total,
                                                    std::string& error) {
    size_t at = 0;
    const auto first = Line(bytes, at);
    const bool deflated = first && *first == kDeflatedFirstLine;
    if (!first || (*first != kFirstLine && !deflated)) {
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
    // A plain pack's texts are in the file, so their sizes are bounded by it; a deflated pack's by the
    // most a pack may hold.
    const size_t bound = deflated ? kMostBytes : total;
    size_t listed = 0;
    for (size_t i = 0; i < *count; ++i) {
        const auto line = Line(bytes, at);
        const size_t space = line ? line->find(' ') : std::string_view::npos;
        const std::optional<size_t> size =
            space == std::string_view::npos ? std::nullopt : Number(line->substr(space + 1));
        const std::string_view name = line && space != std::string_view::npos ? line->substr(0, space) : "";
        // "." and ".." consist of allowed characters, so NameChar alone would let them through.
        bool good = size && !name.empty() && name.size() <= kLongestName && name != "." && name != "..";
        for (char c : name) good = good && NameChar(c);
        if (!good) {
            error = "the line of text " + std::to_string(i + 1) + " in its list is damaged";
            return std::nullopt;
        }
        // Written as a subtraction so that the sum cannot overflow. With a bound of 100 and 70
        // listed, a size of 40 is refused because 70 > 100 - 40.
        if (*size > bound || listed > bound - *size) {
            error = "it is shorter than its list of texts says";
            return std::nullopt;
        }
        listed += *size;
        entries.emplace_back(std::string(name), *size);
    }
    size_t stored = listed;  // what the file holds after its lists
    if (deflated) {
        const auto blocksLine = Line(bytes, at);
        const std::optional<size_t> blocks = blocksLine ? Number(*blocksLine) : std::nullopt;
        if (!blocks || *blocks > *count + 1) {
            error = "its count of blocks is damaged";
            return std::nullopt;
        }
        size_t inflated = 0;
        stored = 0;
        for (size_t i = 0; i < *blocks; ++i) {
            const auto line = Line(bytes, at);
            const size_t space = line ? line->find(' ') : std::string_view::npos;
            const std::optional<size_t> size =
                space == std::string_view::npos ? std::nullopt : Number(line->substr(0, space));
            const std::optional<size_t> packed =
                space == std::string_view::npos ? std::nullopt : Number(line->substr(space + 1));
            if (!size || !packed || *size > kMostBytes || *packed > total || stored > total - *packed) {
                error = "the line of block " + std::to_string(i + 1) + " in its list is damaged";
                return std::nullopt;
            }
            // `stored` counts from the end of the header here, as its length is not known until
            // the last block line is read; the loop after the size check adds it.
            pack.blocks_.push_back(Deflated{inflated, *size, stored, *packed});
            inflated += *size;
            stored += *packed;
            // Each size is at most kMostBytes, so stopping here keeps the sum under twice that and
            // it cannot wrap. `listed` is at most kMostBytes, so the comparison below then fails
            // as it should.
            if (inflated > kMostBytes) break;
        }
        if (inflated != listed) {
            error = "its blocks do not hold the texts its list says";
            return std::nullopt;
        }
    }
    // The sizes must account for the file to the last byte. A wrong size in the list thus shows up
    // here even when each line reads well.
    if (total < at || total - at != stored) {
        error = total < at || total - at < stored ? "it is shorter than its list of texts says"
                                                  : "it holds more than its list of texts says";
        return std::nullopt;
    }
    for (auto& b : pack.blocks_) b.at += at;
    // In a plain pack an offset is a place in the file, so it starts after the header. In a
    // deflated pack it is a place in the texts laid end to end, so it starts at 0.
    size_t offset = deflated ? 0 : at;
    // Offsets only grow, so this index only moves forward and one pass serves all the texts. With
    // blocks of 10 and 6 bytes, a text at offset 10 steps past the first (10 >= 0 + 10) and may be
    // up to 6 bytes long.
    size_t block = 0;
    for (auto& [name, size] : entries) {
        Span span{offset, size};
        if (deflated && size > 0) {
            // Each text lies whole in one block (an empty one in none).
            while (block < pack.blocks_.size() &&
                   offset >= pack.blocks_[block].first + pack.blocks_[block].size)
                ++block;
            if (block == pack.blocks_.size() ||
                offset + size > pack.blocks_[block].first + pack.blocks_[block].size) {
                error = "its text \"" + name + "\" lies across two blocks";
                return std::nullopt;
            }
            span.block = block;
        }
        if (!pack.index_.emplace(name, span).second) {
            error = "it holds \"" + name + "\" twice";
            return std::nullopt;
        }
        // The name is moved out last: the index took a copy, and the message about a duplicate
        // still needs it.
        pack.order_.push_back(std::move(name));
        offset += size;
    }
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
    // The list is at most its two first lines and one line per text; its count says how long it can be.
    const size_t total = static_cast<size_t>(length);
    // Enough for the two first lines at their longest, 2 * 89 = 178 bytes, or the whole file if it
    // is shorter.
    std::string start(std::min(total, 2 * kLongestLine), '\0');
    in.seekg(0);
    if (!in.read(start.data(), static_cast<std::streamsize>(start.size()))) {
        error = "it cannot be read";
        return std::nullopt;
    }
    size_t at = 0;
    // Both views point into `start`, whose resize below may move its characters. They must not be
    // used after it, which is why `texts` and `lines` are worked out first.
    std::optional<std::string_view> first, count;
    if ((first = Line(start, at))) count = Line(start, at);
    const std::optional<size_t> texts = count ? Number(*count) : std::nullopt;
    // A deflated pack's list of blocks follows, at most a line per text and one more.
    const size_t lines = texts ? (first == kDeflatedFirstLine ? 2 * *texts + 2 : *texts) : 0;
    const size_t have = start.size();
    // Reads on from where the first read stopped. For three plain texts `at` is 14 + 2 = 16, so
    // the list may reach 16 + 3 * 89 = 283 bytes and 105 more are read. A missing or excessive
    // count reads no more and is left for ParseList to refuse.
    if (texts && *texts <= kMostTexts && std::min(total, at + lines * kLongestLine) > have) {
        start.resize(std::min(total, at + lines * kLongestLine));
        if (!in.read(start.data() + have, static_cast<std::streamsize>(start.size() - have))) {
            error = "it cannot be read";
            return std::nullopt;
        }
    }
    std::optional<ResourcePack> pack = ParseList(start, total, error);
    // A path that is set is what tells Find and ReadPack to go to the file instead of `bytes_`.
    if (pack) pack->path_ = path;
    return pack;
}

// Names are written as given: one that ParseList does not accept makes a pack that cannot be read
// back.
std::string ResourcePack::Make(const std::map<std::string, std::string>& texts, size_t block) {
    std::string out =
        std::string(block ? kDeflatedFirstLine : kFirstLine) + "\n" + std::to_string(texts.size()) + "\n";
    for (const auto& [name, text] : texts) out += name + " " + std::to_string(text.size()) + "\n";
    if (!block) {
        for (const auto& [name, text] : texts) out += text;
        return out;
    }
    std::vector<std::string> runs(1);
    for (const auto& [name, text] : texts) {
        // A text is not split, since Find inflates a single block per text. With `block` 10, texts
        // of 4, 5, 3 and 12 bytes make runs of 9, 3 and 12; the last is over the limit because it
        // is one text.
        if (!runs.back().empty() && runs.back().size() + text.size() > block) runs.emplace_back();
        runs.back() += text;
    }
    // The last run is empty when there are no texts, or when an empty text follows a run already
    // over the limit.
    if (runs.back().empty()) runs.pop_back();
    std::string packed;
    out += std::to_string(runs.size()) + "\n";
    for (const std::string& run : runs) {
        // compressBound gives the worst case for the buffer; compress2 then sets `n` to the bytes
        // used, and the string is cut to that.
        uLongf n = compressBound(static_cast<uLong>(run.size()));
        std::string d(n, '\0');
        compress2(reinterpret_cast<Bytef*>(d.data()), &n, reinterpret_cast<const Bytef*>(run.data()),
                  static_cast<uLong>(run.size()), Z_BEST_COMPRESSION);
        d.resize(n);
        out += std::to_string(run.size()) + " " + std::to_string(d.size()) + "\n";
        // Gathered apart, because the list of all the blocks has to come before the first of them.
        packed += d;
    }
    return out + packed;
}

std::optional<std::string> ResourcePack::ReadPack(size_t at, size_t n) const {
    if (path_.empty()) {
        // Without this test substr would throw for a start past the end and quietly shorten a
        // range that runs over it.
        if (at > bytes_.size() || n > bytes_.size() - at) return std::nullopt;
        return bytes_.substr(at, n);
    }
    std::ifstream in(path_, std::ios::binary);
    std::string read(n, '\0');
    if (!in || !in.seekg(static_cast<std::streamoff>(at)) ||
        !in.read(read.data(), static_cast<std::streamsize>(n)))
        return std::nullopt;
    return read;
}

std::optional<std::string> ResourcePack::Find(const std::string& name) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    const Span span = it->second;
    // An empty text belongs to no block, so it must be answered before `span.block` is looked at.
    // The cache test for plain packs also relies on a size above 0.
    if (span.size == 0) return std::string();
    if (span.block != kNoBlock) {
        const Deflated& d = blocks_[span.block];
        Block& b = *block_;
        // Held while the block is read and inflated as well, so other threads wait and then find
        // it ready. Copies of a pack share the same Block and this lock.
        std::lock_guard<std::mutex> guard(b.lock);
        if (b.deflated != span.block) {
            // Emptied and unmarked before the read, so a failure part way leaves no block that a
            // later call could take for a good one.
            b.bytes.clear();
            b.deflated = kNoBlock;
            const std::optional<std::string> packed = ReadPack(d.at, d.deflated);
            if (!packed) return std::nullopt;
            // A block that does not inflate to exactly its size (a file changed or damaged under the
            // game) gives no text, never a made-up one.
            std::string raw(d.size, '\0');
            uLongf got = static_cast<uLongf>(d.size);
            if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got,
                           reinterpret_cast<const Bytef*>(packed->data()),
                           static_cast<uLong>(packed->size())) != Z_OK ||
                got != d.size)
                return std::nullopt;
            b.bytes = std::move(raw);
            b.deflated = span.block;
        }
        // From a place among all the texts to one in this block: offset 13 in a block whose texts
        // start at 10 is byte 3. The copy is made under the lock, so it outlasts the block's
        // replacement.
        return b.bytes.substr(span.offset - d.first, span.size);
    }
    if (path_.empty()) return bytes_.substr(span.offset, span.size);
    Block& b = *block_;
    std::lock_guard<std::mutex> guard(b.lock);
    // The text must lie whole in the bytes held, or a new stretch is read starting at the text
    // itself. After a failed read the bytes are empty, and no text of size above 0 fits in them.
    if (span.offset < b.offset || span.offset + span.size > b.offset + b.bytes.size()) {
        b.bytes.clear();
        std::ifstream in(path_, std::ios::binary);
        // A text larger than kReadBlock gets a buffer of its own size, so one read is enough for
        // any text.
        std::string read(std::max(span.size, kReadBlock), '\0');
        if (!in || !in.seekg(static_cast<std::streamoff>(span.offset))) return std::nullopt;
        in.read(read.data(), static_cast<std::streamsize>(read.size()));
        // The last block of the file is shorter; a text cut short by a file changed under the game is
        // missing, never made up.
        const size_t got = static_cast<size_t>(std::max<std::streamsize>(0, in.gcount()));
        if (got < span.size) return std::nullopt;
        read.resize(got);
        b.offset = span.offset;
        b.bytes = std::move(read);
    }
    return b.bytes.substr(span.offset - b.offset, span.size);
}

// Answered from the list alone, without the lock. For a deflated pack this is the size of the text
// once inflated.
std::optional<size_t> ResourcePack::SizeOf(const std::string& name) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return it->second.size;
}

std::vector<std::string> ResourcePack::Names() const {
    // `index_` would give the names sorted; `order_` keeps the order of the pack's lines, in which
    // neighbours share a block when read.
    return order_;
}
