// The calm backgrounds behind the board. Background i is the id stored as "currentBGID" and the shop's
// tile i, so the order is fixed. Pictures are small (135 x 240) and cheap to draw stretched; gradients
// are dithered so they do not band when magnified.
#pragma once
#include <vector>

#include "art/BackgroundArt.h"

class Backgrounds {
public:
    static constexpr int kWidth = 135, kHeight = 240;
    static int Count();
    static BackgroundArt Make(int id);  // id clamped into range
    static const char* Name(int id);
    static std::vector<BackgroundArt> MakeAll();
};
