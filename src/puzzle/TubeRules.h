// The one tube rule of the game: status, pourable amount, the pour and completion, as pure functions
// over four slots (0 = top; a colour id, or negative for no water). The Tube component, the solver,
// the generator's check and the level checker all call these.
#pragma once
#include <algorithm>
#include <array>

// What a tube shows from above: free slots from the top, colour and depth of the top run.
struct TubeStatus {
    int empty = 4;      // free slots counted from the top down to the first water
    int topColor = -1;  // colour of the topmost water, -1 when the tube holds none
    int topLevel = 0;   // units of topColor lying together on top

    bool operator==(const TubeStatus&) const = default;
};

class TubeRules {
public:
    static constexpr int kSlots = 4;
    static constexpr int kNoColor = -1;

    template <typename Slot>
    static constexpr bool IsFilled(Slot slot) {
        return slot >= 0;
    }

    // Walks the slots from the top; slots without water are skipped wherever they are, so the status
    // of a tube that has water reserved below a gap still counts that water.
    template <typename Slot>
    static constexpr TubeStatus ComputeStatus(const Slot* slots) {
        TubeStatus s;
        for (int i = 0; i < kSlots; ++i) {
            if (!IsFilled(slots[i])) continue;
            const int color = static_cast<int>(slots[i]);
            if (s.topLevel == 0) {
                s.empty = i;
                s.topColor = color;
                s.topLevel = 1;
            } else if (color == s.topColor) {
                ++s.topLevel;
            } else {
                break;
            }
        }
        return s;
    }
    template <typename Slot>
    static constexpr TubeStatus ComputeStatus(const std::array<Slot, kSlots>& slots) {
        return ComputeStatus(slots.data());
    }

    // How many units the giver may pour into the target now: none into a full tube, the whole top run
    // into a tube without water, otherwise as much of a matching top colour as fits. Completion plays
    // no part: a complete tube may pour all four units into an empty one.
    static constexpr int PourableAmount(const TubeStatus& giver, const TubeStatus& target) {
        if (target.empty == 0) return 0;
        if (target.empty == kSlots) return giver.topLevel;
        if (giver.topColor != target.topColor) return 0;
        return std::min(giver.topLevel, target.empty);
    }
    template <typename Slot>
    static constexpr int PourableAmount(const Slot* giver, const Slot* target) {
        return PourableAmount(ComputeStatus(giver), ComputeStatus(target));
    }
    template <typename Slot>
    static constexpr int PourableAmount(const std::array<Slot, kSlots>& giver,
                                        const std::array<Slot, kSlots>& target) {
        return PourableAmount(giver.data(), target.data());
    }

    // Complete: the top slot holds water and the three below it have the same colour.
    template <typename Slot>
    static constexpr bool IsComplete(const Slot* slots) {
        if (!IsFilled(slots[0])) return false;
        for (int i = 1; i < kSlots; ++i)
            if (!IsFilled(slots[i]) || slots[i] != slots[0]) return false;
        return true;
    }
    template <typename Slot>
    static constexpr bool IsComplete(const std::array<Slot, kSlots>& slots) {
        return IsComplete(slots.data());
    }

    template <typename Slot>
    static constexpr bool IsEmpty(const Slot* slots) {
        for (int i = 0; i < kSlots; ++i)
            if (IsFilled(slots[i])) return false;
        return true;
    }

    // Carries out a pour of the whole pourable amount on plain slots, as the finished animation leaves
    // the tubes: the giver loses its slots `empty` .. `empty` + amount - 1, the receiver's free slots
    // just above its water take the giver's top colour. Returns the amount (0: nothing changed).
    template <typename Slot>
    static constexpr int Pour(Slot* giver, Slot* target) {
        const TubeStatus g = ComputeStatus(giver);
        const TubeStatus t = ComputeStatus(target);
        const int amount = PourableAmount(g, t);
        for (int k = 0; k < amount; ++k) {
            giver[g.empty + k] = static_cast<Slot>(kNoColor);
            target[t.empty - 1 - k] = static_cast<Slot>(g.topColor);
        }
        return amount;
    }
    template <typename Slot>
    static constexpr int Pour(std::array<Slot, kSlots>& giver, std::array<Slot, kSlots>& target) {
        return Pour(giver.data(), target.data());
    }
};
