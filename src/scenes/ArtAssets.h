// Turns the art layer's pictures and sounds into engine textures, sprites and audio clips, each made
// once per run and shared by every scene, and kept in the data folder's cache for later runs. The music,
// the slowest to make, is made on a thread of its own while the game goes on.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/Icons.h"
#include "art/PixelImage.h"
#include "art/SoundClipData.h"
#include "art/UiArt.h"
#include "engine/AudioClip.h"
#include "engine/Texture.h"

class ArtAssets {
public:
    // Keeps what is made in `folder` (the data folder's cache) so later starts load it; off until called.
    static void UseCache(const std::string& folder);
    // A picture by its cache key: loaded from the cache when it holds this version's, else made (and kept).
    static PixelImage Made(const std::string& key, const std::function<PixelImage()>& make);

    // ---- conversions (not cached) ----
    static std::shared_ptr<Texture> Upload(const PixelImage& image, const std::string& name);
    static Sprite SpriteOf(const std::shared_ptr<Texture>& texture, float pixelsPerUnit = 100.0f,
                           Vec2 pivot = {0.5f, 0.5f});
    // Takes the samples over: a clip is the one copy of its sound.
    static std::shared_ptr<AudioClip> ClipOf(SoundClipData data);

    // ---- pictures (cached by `key`; safe to call from a worker) ----
    static std::shared_ptr<Texture> Picture(const std::string& key, const std::function<PixelImage()>& make);
    // The same for a picture `w` x `h` pixels big; one the cache holds already is read when first
    // drawn. Once MakeAhead is on, one asked for on the thread that turned it on is made on the picture
    // worker instead, and its texture waits for it only when first drawn.
    static std::shared_ptr<Texture> Picture(const std::string& key, int w, int h,
                                            const std::function<PixelImage()>& make);
    // The browser build: a scene built on the page's own thread would otherwise hold the page up while
    // its few dozen pictures are made. Call on the main thread.
    static void MakeAhead(bool on);
    // The same for a picture of known size that is not needed at once: made when it is first drawn.
    static std::shared_ptr<Texture> LazyPicture(const std::string& key, int w, int h,
                                                std::function<PixelImage()> make);
    static std::shared_ptr<Texture> WaterDrop(int size);
    static std::shared_ptr<Texture> Hand(int size);
    static std::shared_ptr<Texture> Confetti();
    static std::shared_ptr<Texture> Logo(int w, int h);
    static std::shared_ptr<Texture> Button(int w, int h, float radius, const ButtonColors& colors,
                                           const std::string& colorName);
    static std::shared_ptr<Texture> IconButton(IconKind icon, int size, const ButtonColors& colors,
                                               const std::string& colorName);
    static std::shared_ptr<Texture> Badge(IconKind icon, int size, Color disc);
    // Made when first drawn (the level-complete card waits for the first win).
    static std::shared_ptr<Texture> Panel(int w, int h, float radius);
    // The same panel kept small, for drawing nine-sliced at `w` x `h` with margins of `slice` pixels
    // (UiArt::PanelSlices); made when first drawn.
    static std::shared_ptr<Texture> PanelSlices(int w, int h, float radius, int slice);
    // A small panel picture for drawing sliced at any size: corners, shadow and rim keep their size.
    // `border` receives the sliced margin in pixels.
    static std::shared_ptr<Texture> SlicedPanel(float radius, float& border);
    static std::shared_ptr<Texture> ProgressTrack(int w, int h);
    static std::shared_ptr<Texture> ProgressFill(int w, int h, Color fill);
    // Starts making the shop's tile pictures on a worker (once), so the first opening of the shop does
    // not stall; TubePreview and BackgroundPreview wait for it if it is not done yet.
    static void PrepareShopPictures();
    // Shop pictures: tube style `style` holding a few bands of water, light rays, a white glyph, a switch.
    static std::shared_ptr<Texture> TubePreview(int style);
    // Background `id` enlarged for the unlock panel (the play picture itself is small and stretched).
    static std::shared_ptr<Texture> BackgroundPreview(int id);
    static std::shared_ptr<Texture> Rays(int size, Color color);
    static std::shared_ptr<Texture> Glyph(IconKind icon, int size, Color color);
    static std::shared_ptr<Texture> Switch(int w, int h, bool on);
    // The backgrounds in id order ("currentBGID"), drawn stretched over the view; one by its id (clamped).
    static const std::vector<Sprite>& Backgrounds();
    static Sprite Background(int id);

    // ---- sounds ----
    // An effect by its art name ("click", "dropCollect", "x4Bonus"...); null with a warning when unknown.
    static std::shared_ptr<AudioClip> Effect(const std::string& name);
    static const std::vector<std::shared_ptr<AudioClip>>& Victories();
    // Makes every effect now (on any thread); otherwise they are made on first use.
    static void PrepareEffects();
    // Starts making the music on a worker (once); MusicTracks waits for it if it is not done yet.
    static void PrepareMusic();
    static const std::vector<std::shared_ptr<AudioClip>>& MusicTracks();
    // What that worker does, on the calling thread: with the cache on, tracks play from their cache
    // files (made and stored first when missing or spoilt); with it off, they are held in memory.
    static std::vector<std::shared_ptr<AudioClip>> LoadMusic();
    // Whether the music is made (MusicTracks would not wait). The game never waits for it: the sound
    // manager is handed the tracks when they are ready.
    static bool musicReady();
};
