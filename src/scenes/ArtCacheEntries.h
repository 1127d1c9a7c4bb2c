// The asset cache's entries for made art (see AssetCache): a picture, a set of sounds and the music,
// each loaded from this version's cache entries when they are whole and made (and kept) otherwise.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/PixelImage.h"
#include "art/SoundClipData.h"
#include "engine/AudioClip.h"

class ArtCacheEntries {
public:
    // The picture kept under `key`, or the one `make` makes, kept from now on.
    static PixelImage Image(const std::string& key, const std::function<PixelImage()>& make);
    // Whether the picture under `key` is kept (so Image would read it rather than make it).
    static bool HasImage(const std::string& key);
    // The sounds kept under `key`, or the ones `make` makes, kept from now on (index entry last).
    static std::vector<SoundClipData> Sounds(const std::string& key,
                                             const std::function<std::vector<SoundClipData>()>& make);
    // The same sounds as 16-bit clips, read from their entries a piece at a time (no float copy of them
    // is held), or made, kept, and each turned into its clip in turn.
    static std::vector<std::shared_ptr<AudioClip>> Clips16(
        const std::string& key, const std::function<std::vector<SoundClipData>()>& make);
    // The music tracks, each streamed from its entry when the cache is on; made where missing.
    static std::vector<std::shared_ptr<AudioClip>> Music();
};
