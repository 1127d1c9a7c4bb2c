// Boards packed for searching: a tube in 16 bits, a position as its tubes' codes sorted (tubes are
// interchangeable), the per-code facts the tube rule gives, and the solver's lower bound on the pours
// still needed. The optimal solver and the difficulty measure search with these.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "puzzle/TubeRules.h"

class PackedTubes {
public:
    static constexpr int kMaxTubes = 16;
    static constexpr int kMaxColors = 15;

    // Four codes to a word; a position of up to 16 tubes fits one key.
    using Key = std::array<uint64_t, 4>;

    // Per tube code facts, derived from the tube rule once for all 65536 codes.
    struct CodeInfo {
        int8_t empty = 4;
        int8_t topColor = -1;  // dense colour number, -1 when no water
        int8_t topLevel = 0;
        int8_t bottomColor = -1;  // colour of the lowest unit, -1 when no water
        int8_t runsAbove = 0;     // maximal runs above the bottom run
        bool complete = false;
        bool single = false;  // holds water, all of it one run with no gap
        bool gap = false;     // a slot without water lies below water
    };

    // A nibble per slot, slot 0 highest: 0 = no water, otherwise a dense colour number + 1.
    static void Decode(uint16_t code, int8_t slots[4]) {
        for (int k = 0; k < 4; ++k) slots[k] = static_cast<int8_t>(((code >> (12 - 4 * k)) & 0xF) - 1);
    }
    static uint16_t Encode(const int8_t slots[4]) {
        uint16_t code = 0;
        for (int k = 0; k < 4; ++k) code = static_cast<uint16_t>((code << 4) | (slots[k] + 1));
        return code;
    }

    static const std::vector<CodeInfo>& Infos() {
        static const std::vector<CodeInfo> table = [] {
            std::vector<CodeInfo> t(65536);
            for (int code = 0; code < 65536; ++code) {
                int8_t slots[4];
                Decode(static_cast<uint16_t>(code), slots);
                const TubeStatus s = TubeRules::ComputeStatus(slots);
                CodeInfo& info = t[code];
                info.empty = static_cast<int8_t>(s.empty);
                info.topColor = static_cast<int8_t>(s.topColor);
                info.topLevel = static_cast<int8_t>(s.topLevel);
                info.complete = TubeRules::IsComplete(slots);
                bool seenWater = false;
                int runs = 0;
                int last = -1;
                for (int k = 0; k < 4; ++k) {
                    if (slots[k] < 0) {
                        if (seenWater) info.gap = true;
                        continue;
                    }
                    seenWater = true;
                    if (slots[k] != last) ++runs;
                    last = slots[k];
                }
                info.bottomColor = static_cast<int8_t>(last);
                info.runsAbove = static_cast<int8_t>(runs > 0 ? runs - 1 : 0);
                info.single = runs == 1 && !info.gap;
            }
            return t;
        }();
        return table;
    }

    static uint64_t HashKey(const Key& k) {
        uint64_t h = k[0] * 0x9E3779B97F4A7C15ULL;
        h ^= (k[1] + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
        h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL;
        h ^= (k[2] + 0x8CB92BA72F3D8DD7ULL) * 0x94D049BB133111EBULL;
        h ^= (k[3] + 0x1D8E4E27C47D124FULL) * 0x9E3779B97F4A7C15ULL;
        return h ^ (h >> 31);
    }

    // Doubles an open-addressing index of node numbers + 1 (0: free) over nodes that carry a `key`.
    template <typename Nodes>
    static void GrowIndex(std::vector<uint32_t>& table, uint64_t& mask, const Nodes& nodes) {
        table.assign(table.size() * 2, 0);
        mask = table.size() - 1;
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            uint64_t slot = HashKey(nodes[i].key) & mask;
            while (table[slot] != 0) slot = (slot + 1) & mask;
            table[slot] = i + 1;
        }
    }

    static Key Pack(const uint16_t* codes, int n) {
        Key key{0, 0, 0, 0};
        for (int i = 0; i < n; ++i) key[i >> 2] |= static_cast<uint64_t>(codes[i]) << (16 * (i & 3));
        return key;
    }
    static void Unpack(const Key& key, int n, uint16_t* codes) {
        for (int i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(key[i >> 2] >> (16 * (i & 3)));
    }

    static void SortCodes(uint16_t* codes, int n) {
        for (int i = 1; i < n; ++i) {
            const uint16_t v = codes[i];
            int j = i - 1;
            while (j >= 0 && codes[j] > v) {
                codes[j + 1] = codes[j];
                --j;
            }
            codes[j + 1] = v;
        }
    }
    // Inserts `v` into the sorted first `m` entries.
    static void Insert(uint16_t* codes, int m, uint16_t v) {
        while (m > 0 && codes[m - 1] > v) {
            codes[m] = codes[m - 1];
            --m;
        }
        codes[m] = v;
    }

    // Calls f(i, j, giverCode, receiverCode) for every pour from the sorted codes that leads to another
    // position, until f returns false: a complete tube never gives (with four units of a colour it could
    // only move whole into a tube without water), of twin tubes only the first gives or receives, a
    // one-colour tube never goes into a tube without water (that only swaps two tubes), and of the tubes
    // without water only the first receives. The tube rule decides every pour.
    template <typename F>
    static void ForEachPour(const uint16_t* codes, int n, F&& f) {
        const auto& info = Infos();
        CodeInfo here[kMaxTubes];  // the table is large; look each tube up once
        uint32_t receivers[kMaxColors] = {};
        int firstEmpty = -1;
        for (int j = 0; j < n; ++j) {
            here[j] = info[codes[j]];
            if (codes[j] == 0) {
                if (firstEmpty < 0) firstEmpty = j;
            } else if (here[j].empty > 0) {
                receivers[here[j].topColor] |= 1u << j;
            }
        }
        for (int i = 0; i < n; ++i) {
            const CodeInfo& gi = here[i];
            if (codes[i] == 0 || gi.complete) continue;
            if (i > 0 && codes[i] == codes[i - 1]) continue;  // a twin already gave
            const TubeStatus gs{gi.empty, gi.topColor, gi.topLevel};
            uint32_t targets = receivers[gi.topColor] & ~(1u << i);
            if (firstEmpty >= 0 && !gi.single) targets |= 1u << firstEmpty;
            for (; targets != 0; targets &= targets - 1) {
                const int j = std::countr_zero(targets);
                if (j > 0 && codes[j] == codes[j - 1] && j - 1 != i && codes[j] != 0) continue;
                const CodeInfo& ti = here[j];
                if (TubeRules::PourableAmount(gs, TubeStatus{ti.empty, ti.topColor, ti.topLevel}) == 0)
                    continue;
                int8_t a[4], b[4];
                Decode(codes[i], a);
                Decode(codes[j], b);
                TubeRules::Pour(a, b);
                if (!f(i, j, Encode(a), Encode(b))) return;
            }
        }
    }
    // The sorted codes after pour (i, j) turned those two tubes into `ng` and `nt`.
    static void After(const uint16_t* codes, int n, int i, int j, uint16_t ng, uint16_t nt, uint16_t* out) {
        int m = 0;
        for (int k = 0; k < n; ++k)
            if (k != i && k != j) out[m++] = codes[k];
        Insert(out, m++, ng);
        Insert(out, m, nt);
    }

    static bool Won(const uint16_t* codes, int n) {
        const auto& info = Infos();
        for (int i = 0; i < n; ++i)
            if (codes[i] != 0 && !info[codes[i]].complete) return false;
        return true;
    }

    // The lower bound counts pours that cannot be avoided:
    //   A: every maximal run of one colour lying above a tube's bottom run must be poured off once;
    //   B: of the tubes whose bottom run has colour c, all but (units of c / 4) must be poured empty.
    // One pour lowers A + B by at most one (a pour into a tube without water may start a new bottom
    // run only by pouring off a run counted in A), so it never overestimates. It is 0 exactly on a won
    // board without gaps. `need` holds each colour's units / 4.
    struct Estimate {
        int runs = 0;
        int bottoms[kMaxColors] = {};
        int Value(const int* need) const {
            int h = runs;
            for (int c = 0; c < kMaxColors; ++c)
                if (bottoms[c] > need[c]) h += bottoms[c] - need[c];
            return h;
        }
        void Add(const CodeInfo& c, int sign) {
            runs += sign * c.runsAbove;
            if (c.bottomColor >= 0) bottoms[c.bottomColor] += sign;
        }
    };
    static Estimate EstimateOf(const uint16_t* codes, int n) {
        Estimate e;
        for (int i = 0; i < n; ++i) e.Add(Infos()[codes[i]], 1);
        return e;
    }
};
