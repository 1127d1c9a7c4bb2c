// The game's scenes and the modes that drive them: the registry of scene numbers, the board picture
// and autoplay. Only this layer knows the whole picture.
#pragma once
#include <string>
#include <vector>

namespace Scenes {

constexpr int kStartScene = 0;
constexpr int kGameScene = 1;
constexpr int kBoardScene = 10;
constexpr int kEditorScene = 30;

// Registers every scene; `developerKeys` enables the bridge's developer keys.
void RegisterAll(bool developerKeys);

// --symbols: the water carries its symbols for this run, whatever the stored setting says.
void ShowSymbols();

// decant --board FILE --pour A B --at SECONDS --screenshot PATH
int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath);

// Checks the arguments of `decant editor` ([--level N]); false with `error` set when they are wrong.
bool ParseEditorArgs(const std::vector<std::string>& args, std::string& error);
// decant editor: the level editor until its window closes (or --frames run out).
int RunEditor();

// decant autoplay N [--daily] [--replay L]: plays N levels from the current one by real taps chosen by
// the solver; first today's daily puzzle (`daily`) or level L again (`replayLevel`, 0-based; -1 none),
// each counting as one of the N.
int RunAutoplay(int levels, bool developerKeys, bool daily = false, int replayLevel = -1);

// decant ad-picture interstitial|rewarded|banner [--at SECONDS] --screenshot PATH: the game with that
// test advert on screen, SECONDS after it appeared.
int RunAdPicture(const std::string& kind, float atSeconds, const std::string& screenshotPath);

}  // namespace Scenes
