// A board of its own: camera, background, theme and sound, a play controller without a heads-up display
// and the tube pools; used to look at tubes and pours (decant --board ... --screenshot) and by tests.
#pragma once
#include <string>

#include "puzzle/LevelData.h"

// Registers the board scene under `sceneNumber`; it shows a shipped level.
void RegisterBoardScene(int sceneNumber);

// Builds the board's objects and loads `level` on the first frame (as level number `levelIndex`,
// 0-based; the default shows neither tutorial nor hint).
void BuildBoard(const LevelData& level, int levelIndex = 2);

// decant --headless --board LEVELFILE --pour A B --at SECONDS --screenshot PATH: loads the level, lifts
// tube A, pours it into tube B and writes the frame drawn `atSeconds` after the pour began. Returns 0
// when the picture was written, 2 for tube numbers the level does not have, 1 for any other failure.
int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath);
