// ResourcePack: a folder of text resources shipped as one file (the browser build's level library), so
// the folder's list is one read instead of a few thousand; a pack read from its file keeps only that list
// and one block of the file, and reads the texts asked for from the file a block at a time.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file: a first line "DECANT-PACK 1", a line with the number of texts, one line "<name> <size>"
// per text (names unique, letters, digits, '_', '-' and '.'), then the texts themselves, one after
// another in the order of their lines and nothing after them. A deflated pack ("DECANT-PACK 2") has
// the same list, then a line with the number of blocks and one line "<size> <deflated size>" per
// block, then the blocks: the texts, in the same order, in runs of whole texts (a run is at most
// kReadBlock unless it is one text), each run deflated on its own (zlib's format). A browser holds
// its files in memory, where the level library deflated is a tenth of its size.
class ResourcePack {
public:
    // The pack in `bytes`, or nothing with `error` saying what is wrong: a damaged pack is refused
    // whole, since texts after a wrong size would all be cut in the wrong places.
    static std::optional<ResourcePack> Parse(std::string bytes, std::string& error);
    // The pack's file: its list read and checked against the file's size as Parse checks it, the texts
    // left in the file; nothing with `error` set when it is absent, unreadable or damaged.
    static std::optional<ResourcePack> Read(const std::string& path, std::string& error);
    // The file `texts` pack into, in their name order (tests; the browser build's writer is
    // web/levelpack.mjs), deflated in runs of up to `block` bytes when `block` is not 0.
    static std::string Make(const std::map<std::string, std::string>& texts, size_t block = 0);

    // The text named `name`, or nothing (also when its file can no longer be read). Safe from several
    // threads at once.
    std::optional<std::string> Find(const std::string& name) const;
    // The size of the text named `name`, or nothing, without reading it.
    std::optional<size_t> SizeOf(const std::string& name) const;
    // The names of its texts, in the order they are stored.
    std::vector<std::string> Names() const;

    // Far beyond the level library (a few thousand texts, a few megabytes); a header claiming more is
    // damaged.
    static constexpr size_t kMostTexts = 1000000;
    static constexpr size_t kMostBytes = 256u << 20;
    // A pack read from its file is read this much at a time: texts are asked for in their order (the
    // level library's load), and in a browser each read of a worker is a call on the page's thread.
    static constexpr size_t kReadBlock = 256u << 10;

private:
    static constexpr size_t kNoBlock = static_cast<size_t>(-1);
    // Where a text is: in the file (a plain pack), or in the texts one after another and in which
    // deflated block (a deflated pack).
    struct Span {
        size_t offset = 0, size = 0;
        size_t block = kNoBlock;
    };
    // A deflated block: where its texts start among all the texts, their size, and where it lies in
    // the file.
    struct Deflated {
        size_t first = 0, size = 0, at = 0, deflated = 0;
    };
    // The bytes `n` bytes from `at` in the pack (memory or file), or nothing.
    std::optional<std::string> ReadPack(size_t at, size_t n) const;
    // The list of texts in `bytes`, which may be only the start of a pack of `total` bytes.
    static std::optional<ResourcePack> ParseList(std::string_view bytes, size_t total, std::string& error);

    // The block of the file read last (a deflated pack: the block inflated last).
    struct Block {
        std::mutex lock;
        size_t offset = 0;
        size_t deflated = kNoBlock;
        std::string bytes;
    };
    std::string bytes_;  // the whole pack, when parsed from memory
    std::string path_;   // otherwise its file
    std::shared_ptr<Block> block_ = std::make_shared<Block>();
    std::map<std::string, Span> index_;
    std::vector<std::string> order_;
    std::vector<Deflated> blocks_;
};
