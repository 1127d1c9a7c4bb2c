// The game's sound effects and music, synthesised at start-up: mono, 44100 Hz, effects peaking near
// -3 dBFS and music quieter. Every clip is the same on every run (fixed seeds).
#pragma once
#include <string>
#include <vector>

#include "art/SoundClipData.h"

class Sounds {
public:
    // Filling a whole tube (1.8 s = four slots of 0.45 s): bubbly pouring whose pitch rises as the tube
    // fills, so the game can start it at (slots already full / 4) of its length. Two variants.
    static SoundClipData MakePour(int variant = 0);
    static SoundClipData MakeTubeComplete();            // soft glassy chime
    static SoundClipData MakeCorkChime();               // a cork seating with a small bell over it
    static SoundClipData MakeFinalChime();              // the level's last tube: a bright rising bell run
    static SoundClipData MakeDropCollect();             // tiny soft blip
    static SoundClipData MakeClick();                   // soft tap
    static SoundClipData MakeRewind();                  // short reverse whoosh
    static SoundClipData MakeMoreTube();                // pop and glass clink
    static std::vector<SoundClipData> MakeVictories();  // level-won jingles
    static SoundClipData MakeVictory(int i);            // one of them, from 0
    static SoundClipData MakeError();                   // soft low thud
    static SoundClipData MakeX4Bonus();                 // sparkly rising chime
    static SoundClipData MakeUnlock();                  // swell and chord

    // Every effect above, by name: "pour", "pour2", "tubeComplete", "corkChime", "finalChime",
    // "dropCollect", "click", "rewind", "moreTube", "victory1".., "error", "x4Bonus", "unlock".
    static std::vector<SoundClipData> MakeEffects();
    // The same one at a time, in that order: effect `i` of EffectCount() (an empty clip past the end).
    static int EffectCount();
    static SoundClipData MakeEffect(int i);
    // Calm background tracks of 60-90 s that start and end in silence, so one can follow another.
    static std::vector<SoundClipData> MakeMusicTracks();

    // 16-bit PCM mono WAV, for listening outside the game.
    static bool WriteWav(const SoundClipData& clip, const std::string& path);
};
