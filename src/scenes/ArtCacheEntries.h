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
    // The pixels of the picture under `key` when it is `w` x `h`, else those of the one `make` makes
    // (kept from now on): a texture of that size never shows a cache file of another.
    static std::vector<uint8_t> Pixels(const std::string& key, int w, int h,
                                       const std::function<PixelImage()>& make);
    // Keeps `image` under `key`; false when the cache is off or did not keep it.
    static bool Keep(const std::string& key, const PixelImage& image);
    // Whether the picture under `key` is kept (so Image would read it rather than make it).
    static bool HasImage(const std::string& key);
    // Where there is no cache (the browser), a picture made long before it is first drawn can be kept
    // deflated in memory rather than whole until then: off unless turned on. Image, Pixels and
    // HasImage read such pictures as they read the cache's.
    static void PackInMemory(bool on);
    // Keeps `image` under `key` in the cache or, with the cache off, packed in memory when that is
    // on; false when neither kept it.
    static bool KeepOrPack(const std::string& key, const PixelImage& image);
    // `count` sounds as 16-bit clips, read straight from their 16-bit entries under `key`, or made one
    // at a time by `make(i)`, each turned into 16-bit samples and kept before the next is made, so no
    // more than one of them is ever held as floats. Entries of another format are made again.
    static std::vector<std::shared_ptr<AudioClip>> Clips16(const std::string& key, int count,
                                                           const std::function<SoundClipData(int)>& make);
    // The music tracks, each streamed from its entry when the cache is on; made where missing.
    static std::vector<std::shared_ptr<AudioClip>> Music();
};
