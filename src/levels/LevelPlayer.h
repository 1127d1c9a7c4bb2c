// What the level library needs of whoever plays its levels (the play controller): start a level, clear
// the board when none is left, show a line in the level label. The player enters itself when it wakes,
// so the library reaches it without knowing the layer above.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "puzzle/LevelData.h"

class LevelPlayer {
public:
    virtual void LoadLevel(const LevelData& data, int level) = 0;
    virtual void ClearBoard(const std::string& label) = 0;
    virtual void ShowLevelLine(const std::string& line) = 0;

    // The player that entered last and is still there; none in a scene without one.
    static LevelPlayer* current() { return _owner.get() ? _current : nullptr; }

protected:
    ~LevelPlayer() = default;
    // `owner` is the player's own component: once it is gone, so is the player.
    static void Enter(LevelPlayer* player, const Component* owner) {
        _current = player;
        _owner = owner;
    }

private:
    static inline LevelPlayer* _current = nullptr;
    static inline Handle<Component> _owner;
};
