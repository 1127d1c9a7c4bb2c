// Bytes kept deflated in memory: what was stored inflates back exactly, whatever its size or however it
// was handed over, and a store that fails or gives another size than it promised keeps nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/CompressedStore.h"

namespace {
std::vector<uint8_t> Flat(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i / 4096) % 7);
    return v;
}
std::vector<uint8_t> Noise(size_t n) {
    std::mt19937 rng(7);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}
// Stores `bytes` handed over in pieces of `piece` bytes, promising `promised` of them.
bool StoreInPieces(const std::string& key, const std::vector<uint8_t>& bytes, size_t piece,
                   uint64_t promised) {
    return CompressedStore::Store(key, promised, [&](const CompressedStore::Writer& write) {
        for (size_t at = 0; at < bytes.size(); at += piece)
            if (!write(bytes.data() + at, std::min(piece, bytes.size() - at))) return false;
        return true;
    });
}
std::vector<uint8_t> Loaded(const std::string& key, bool& ok) {
    std::vector<uint8_t> out;
    ok = CompressedStore::LoadInto(key, [&out](size_t n) {
        out.resize(n);
        return out.data();
    });
    return out;
}
}  // namespace

TEST(CompressedStore, WhatWasStoredInflatesBackExactly) {
    CompressedStore::Clear();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t piece;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, 1},
        {"one byte", {42}, 1},
        {"a flat picture in one piece", Flat(3 << 20), 3 << 20},
        {"a flat picture in rows", Flat(1 << 20), 4 * 333},
        {"noise, larger deflated than its output piece", Noise(200000), 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StoreInPieces(c.what, c.bytes, c.piece, c.bytes.size()));
        EXPECT_TRUE(CompressedStore::Holds(c.what));
        bool ok = false;
        EXPECT_EQ(Loaded(c.what, ok), c.bytes);
        EXPECT_TRUE(ok);
    }
    EXPECT_LT(CompressedStore::HeldBytes(), (4u << 20) / 20 + 210000) << "flat bytes are held deflated";
    CompressedStore::Clear();
    EXPECT_EQ(CompressedStore::HeldBytes(), 0u);
}

TEST(CompressedStore, AStoreThatFailsOrBreaksItsSizeKeepsNothing) {
    CompressedStore::Clear();
    const std::vector<uint8_t> bytes = Flat(100000);
    EXPECT_FALSE(StoreInPieces("short", bytes, 1000, bytes.size() + 1));
    EXPECT_FALSE(StoreInPieces("long", bytes, 1000, bytes.size() - 1));
    EXPECT_FALSE(CompressedStore::Store("failed", 10, [](const CompressedStore::Writer& write) {
        const uint8_t ten[10] = {};
        write(ten, 10);
        return false;
    }));
    for (const char* key : {"short", "long", "failed"}) EXPECT_FALSE(CompressedStore::Holds(key)) << key;
    bool ok = true;
    Loaded("never stored", ok);
    EXPECT_FALSE(ok);

    // A new store under a key replaces the old one; a refused destination reads as nothing.
    ASSERT_TRUE(StoreInPieces("replaced", bytes, 4096, bytes.size()));
    const std::vector<uint8_t> other = Noise(5000);
    ASSERT_TRUE(StoreInPieces("replaced", other, 4096, other.size()));
    EXPECT_EQ(Loaded("replaced", ok), other);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(CompressedStore::LoadInto("replaced", [](size_t) -> uint8_t* { return nullptr; }));
    CompressedStore::Clear();
}
