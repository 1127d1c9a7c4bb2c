// Renderer backends: SDL_Renderer (OpenGL windows, the offscreen OpenGL target) and the engine's own
// software rasteriser (headless pictures, a window without a graphics device); targets, texture uploads,
// the fit of the logical screen into the output, geometry submission and read-back.
#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/SoftwareRaster.h"
#include "engine/Texture.h"
#include "engine/Time.h"

namespace {
struct State {
    Renderer::Backend backend = Renderer::Backend::None;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // SDL's renderer, when it draws (OpenGL)
    // Drawn by SoftwareRaster: the headless software target, or a window without a graphics device,
    // drawn straight into the window's own surface at the window's size (shared memory under X11).
    bool raster = false;
    SDL_Surface* surface = nullptr;  // the headless software target; in a window, a stand-in when the
                                     // window's surface is not 32-bit ARGB
    SDL_Surface* drawing = nullptr;  // what this frame is drawn into
    Color clearColor{0, 0, 0, 1};
    bool clearPending = false;  // the frame's clear, done by the first draw unless it covers everything
    std::string name;
    std::string title;
    // Identifies the SDL renderer that owns a texture's native side; a new renderer gets a new token, so
    // textures uploaded to an earlier one are uploaded again instead of used after SDL freed them.
    uintptr_t token = 0;
    bool fullscreenAllowed = false;
    bool softwareInWindow = false;
    bool fullscreen = false;
    bool fixedPixels = false;
    Renderer::Options placement;  // where the window opens
    int width = 0, height = 0;    // the logical screen
    int outW = 0, outH = 0;       // the output in pixels
    int targetW = 0, targetH = 0;  // the headless software target's size (its pixels are made on first use)
    Renderer::Fit fit;
    int maxTexture = 0;
    int uploads = 0;
    bool warnedTexture = false;
    // The textures holding a rasteriser picture: one left undrawn for a while is let go (its texture can
    // always give its pixels again), so a screen that is gone (the start's logo, a closed panel) does
    // not keep its pictures for the rest of the run.
    std::vector<Texture*> pictured;
    double restCheckedAt = 0;
    // A new scene took over and its first frame is awaited, or being drawn.
    enum class SceneFrame { None, Waiting, Drawing } sceneFrame = SceneFrame::None;
    std::vector<SDL_Vertex> verts;
    void (*glFinish)() = nullptr;  // the offscreen target's OpenGL, when it has one
};

// The owner mark of a texture's native side made by the software rasteriser: a Picture, which outlives
// targets (a resized window keeps its pictures).
char g_rasterOwner = 0;

// Never freed: textures owned by static objects may release their native side during exit.
State& S() {
    static State* state = new State();
    return *state;
}
// Starts at 1 because token 0 means that there is no renderer.
uintptr_t g_nextToken = 1;

// The token in the pointer form that Texture::nativeOwner stores; it is compared, never
// dereferenced.
void* Token() {
    return reinterpret_cast<void*>(S().token);
}

void ReleaseNative(Texture* t) {
    State& s = S();
    if (t->native && t->nativeOwner == &g_rasterOwner) {
        delete static_cast<SoftwareRaster::Picture*>(t->native);
        if (auto it = std::find(s.pictured.begin(), s.pictured.end(), t); it != s.pictured.end()) {
            *it = s.pictured.back();
            s.pictured.pop_back();
        }
    } else if (t->native && s.renderer && t->nativeOwner == Token())
        SDL_DestroyTexture(static_cast<SDL_Texture*>(t->native));
    t->native = nullptr;
    t->nativeOwner = nullptr;
    t->uploadedVersion = 0;
}

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A window that fits the display comfortably with the logical size's shape (portrait 9:16 by default).
void FitWindow(int logicalW, int logicalH, int& w, int& h) {
    // These numbers stand when both display queries fail.
    SDL_Rect usable{0, 0, 1280, 1000};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const float aspect = static_cast<float>(logicalW) / static_cast<float>(logicalH);
    // Height is chosen first and width follows from it. A 1080x1920 shape on a usable area of
    // 2560x1400 gives 960 high and 540 wide. A 1920x1080 shape on 1280x1000 starts at 1600x900,
    // exceeds the width limit of 1152 and becomes 1152x648.
    h = std::min(960, static_cast<int>(usable.h * 0.9f));
    w = static_cast<int>(std::lround(h * aspect));
    const int maxW = static_cast<int>(usable.w * 0.9f);
    if (w > maxW) {
        w = maxW;
        h = static_cast<int>(std::lround(w / aspect));
    }
    // Each side is raised on its own, so a very narrow shape loses its proportions here.
    w = std::max(w, 160);
    h = std::max(h, 160);
}

// The output's size and where the logical screen sits in it; what lies around it is published as the
// visible part of the logical plane, so a background can fill it.
void UpdateFit(State& s) {
    int w = 0, h = 0;
    if (s.raster && s.window) {
        if (SDL_Surface* ws = SDL_GetWindowSurface(s.window)) w = ws->w, h = ws->h;
    } else if (s.raster) {
        w = s.targetW, h = s.targetH;
    } else if (s.renderer) {
        SDL_GetRendererOutputSize(s.renderer, &w, &h);
    }
    if (w <= 0 || h <= 0) w = s.width, h = s.height;
    s.outW = w, s.outH = h;
    s.fit = Renderer::FitInto(w, h, s.width, s.height);
    Screen::ApplyVisible(-s.fit.x / s.fit.scale, -s.fit.y / s.fit.scale, (w - s.fit.x) / s.fit.scale,
                         (h - s.fit.y) / s.fit.scale);
}

// The surface this frame is drawn into, in software: the window's own when it is 32-bit ARGB/XRGB,
// otherwise a stand-in of its size copied over at the present.
SDL_Surface* RasterSurface(State& s) {
    if (!s.window) {
        // Made when the first frame is drawn: a run that never draws (headless autoplay) never holds it.
        if (!s.surface) {
            s.surface = SDL_CreateRGBSurfaceWithFormat(0, s.targetW, s.targetH, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s.surface)
                Log::Error(std::string("renderer: no frame to draw into (") + SDL_GetError() + ")");
        }
        return s.surface;
    }
    SDL_Surface* ws = SDL_GetWindowSurface(s.window);
    if (!ws) return nullptr;
    const Uint32 f = ws->format->format;
    if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) {
        if (s.surface) SDL_FreeSurface(s.surface);
        s.surface = nullptr;
        return ws;
    }
    if (!s.surface || s.surface->w != ws->w || s.surface->h != ws->h) {
        if (s.surface) SDL_FreeSurface(s.surface);
        s.surface = SDL_CreateRGBSurfaceWithFormat(0, ws->w, ws->h, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    return s.surface;
}

SoftwareRaster::Target TargetOf(SDL_Surface* surface) {
    return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

bool CreateTarget(State& s, Renderer::Backend backend, int w, int h) {
    switch (backend) {
        case Renderer::Backend::Window: {
            int ww = 0, wh = 0, wx = SDL_WINDOWPOS_CENTERED, wy = SDL_WINDOWPOS_CENTERED;
            FitWindow(w, h, ww, wh);
            if (s.placement.placeWindow) {
                wx = s.placement.windowX, wy = s.placement.windowY;
                ww = s.placement.windowWidth, wh = s.placement.windowHeight;
            }
            // Drawn in software, the window's pictures go straight to the display (shared memory under
            // X11): without this SDL would show them through an OpenGL texture, loading the GL driver
            // (tens of megabytes with a software one) for nothing.
            if (s.softwareInWindow) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
            // In a browser the page chooses the canvas's pixels (at most 1080 across, whatever the
            // device's pixel ratio) and scales the canvas to the screen itself.
            ww = w, wh = h, flags = 0;
#endif
            if (s.fullscreenAllowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            s.window = SDL_CreateWindow(s.title.c_str(), wx, wy, ww, wh, flags);
            if (!s.window) break;
            s.fullscreen = s.fullscreenAllowed;
            if (!s.softwareInWindow) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
            s.raster = !s.renderer && SDL_GetWindowSurface(s.window) != nullptr;
            // A window restored at another shape is laid out for its own shape, as a headless picture of
            // that shape is: the logical width stays, the height follows the window.
            SDL_GetWindowSize(s.window, &ww, &wh);
            if (ww > 0 && wh > 0 &&
                std::abs(static_cast<long long>(w) * wh - static_cast<long long>(h) * ww) > std::max(ww, wh))
                h = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * wh / ww)));
            break;
        }
        case Renderer::Backend::Offscreen:
            s.window = SDL_CreateWindow(s.title.c_str(), 0, 0, w, h, SDL_WINDOW_HIDDEN);
            if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
            break;
        case Renderer::Backend::Software:
            s.targetW = w, s.targetH = h;
            s.raster = w > 0 && h > 0;
            break;
        case Renderer::Backend::SdlSoftware:
            s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (s.surface) s.renderer = SDL_CreateSoftwareRenderer(s.surface);
            break;
        case Renderer::Backend::None:
            return false;
    }
    if (!s.renderer && !s.raster) {
        if (s.window) SDL_DestroyWindow(s.window);
        if (s.surface) SDL_FreeSurface(s.surface);
        s.window = nullptr;
        s.surface = nullptr;
        return false;
    }
    s.backend = backend;
    s.width = w;
    s.height = h;
    s.token = g_nextToken++;
    s.clearPending = false;
    if (s.raster) {
        s.name = "software";
        s.maxTexture = 16384;
    } else {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(s.renderer, &info);
        s.name = info.name ? info.name : "unknown";
        s.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
        SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    }
    UpdateFit(s);
    s.glFinish = nullptr;
    if (backend == Renderer::Backend::Offscreen && s.name.rfind("opengl", 0) == 0)
        s.glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    return true;
}

void DestroyTarget(State& s) {
    s.raster = false;
    s.drawing = nullptr;
    if (s.renderer) SDL_DestroyRenderer(s.renderer);  // frees every texture uploaded to it
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.surface) SDL_FreeSurface(s.surface);
    s.renderer = nullptr;
    s.window = nullptr;
    s.surface = nullptr;
    s.token = 0;
    s.backend = Renderer::Backend::None;
}

SDL_Texture* Upload(State& s, Texture* t) {
    const int w = t->width(), h = t->height();
    if (w <= 0 || h <= 0) return nullptr;
    if (t->native && t->nativeOwner == &g_rasterOwner) ReleaseNative(t);
    auto* tex = static_cast<SDL_Texture*>(t->native);
    if (tex && t->nativeOwner != Token()) {
        tex = nullptr;  // belonged to a renderer that is gone
        t->native = nullptr;
    }
    if (tex && t->uploadedVersion == t->version()) return tex;
    if (tex) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        if (tw != w || th != h) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
            t->native = nullptr;
        }
    }
    if (!tex) {
        if (s.maxTexture > 0 && (w > s.maxTexture || h > s.maxTexture)) {
            if (!s.warnedTexture)
                Log::Warning("renderer: texture '" + t->debugName() + "' is larger than " +
                             std::to_string(s.maxTexture) + " pixels; not drawn");
            s.warnedTexture = true;
            return nullptr;
        }
        tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!tex) {
            if (!s.warnedTexture)
                Log::Warning(std::string("renderer: could not create a texture (") + SDL_GetError() + ")");
            s.warnedTexture = true;
            return nullptr;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        t->native = tex;
        t->nativeOwner = Token();
    }
#ifdef __EMSCRIPTEN__
    // The browser copies each upload through a shared buffer that grows to the largest one it has
    // seen and stays that size: bands of rows keep it small.
    const int band = std::max(1, (256 * 1024) / (w * 4));
    for (int y = 0; y < h; y += band) {
        const SDL_Rect r{0, y, w, std::min(band, h - y)};
        SDL_UpdateTexture(tex, &r, t->pixels().data() + static_cast<size_t>(y) * w * 4, w * 4);
    }
#else
    SDL_UpdateTexture(tex, nullptr, t->pixels().data(), w * 4);
#endif
    t->PixelsUploaded();  // the renderer has its own copy now
    t->uploadedVersion = t->version();
    ++s.uploads;
    return tex;
}

// The software rasteriser's picture of a texture, made again when the texture's pixels changed.
SoftwareRaster::Picture* RasterPicture(State& s, Texture* t) {
    const int w = t->width(), h = t->height();
    if (w <= 0 || h <= 0) return nullptr;
    if (t->native && t->nativeOwner != &g_rasterOwner) ReleaseNative(t);
    auto* pic = static_cast<SoftwareRaster::Picture*>(t->native);
    if (pic && t->uploadedVersion == t->version()) {
        pic->drawnAt = Time::unscaledTime;
        return pic;
    }
    if (w > s.maxTexture || h > s.maxTexture) {
        if (!s.warnedTexture)
            Log::Warning("renderer: texture '" + t->debugName() + "' is larger than " +
                         std::to_string(s.maxTexture) + " pixels; not drawn");
        s.warnedTexture = true;
        return nullptr;
    }
    if (pic) ReleaseNative(t);
    pic = SoftwareRaster::Picture::FromRGBA(w, h, t->HandOverPixels()).release();
    pic->drawnAt = Time::unscaledTime;
    t->native = pic;
    t->nativeOwner = &g_rasterOwner;
    s.pictured.push_back(t);
    t->uploadedVersion = t->version();
    ++s.uploads;
    return pic;
}

// Lets go of the pictures no frame has drawn for kRestSeconds (of the game's clock, so a run on the fixed
// clock lets go at the same frame every time); drawn again, one is made again from its texture (the
// pixels it holds, or the art cache's copy). Checked at the start of a drawn frame, before the frame
// makes pictures of its own.
constexpr double kRestSeconds = 2.0;
void RestPictures(State& s) {
    const double now = Time::unscaledTime;
    if (s.sceneFrame == State::SceneFrame::Waiting) s.sceneFrame = State::SceneFrame::Drawing;
    if (now - s.restCheckedAt < 0.25 && now >= s.restCheckedAt) return;
    s.restCheckedAt = now;
    for (size_t i = s.pictured.size(); i-- > 0;) {
        Texture* t = s.pictured[i];
        const auto* pic = static_cast<const SoftwareRaster::Picture*>(t->native);
        if (pic && now - pic->drawnAt > kRestSeconds) ReleaseNative(t);
    }
}

// Once a new scene's first frame is drawn, what that frame left undrawn belonged to the scene before
// (the start screen's logo): it is let go now rather than while the new scene makes its own pictures.
void RestPicturesOfSceneBefore(State& s) {
    if (s.sceneFrame != State::SceneFrame::Drawing) return;
    s.sceneFrame = State::SceneFrame::None;
    const double now = Time::unscaledTime;
    for (size_t i = s.pictured.size(); i-- > 0;) {
        Texture* t = s.pictured[i];
        const auto* pic = static_cast<const SoftwareRaster::Picture*>(t->native);
        if (pic && pic->drawnAt < now) ReleaseNative(t);
    }
}

SoftwareRaster::Mapping MappingOf(const Renderer::Fit& f) {
    return {f.scale, {f.x, f.y}};
}

// The frame's clear, unless the first thing drawn covers every pixel anyway.
void RasterClear(State& s, const DrawBatch* first) {
    if (!s.clearPending || !s.drawing) return;
    s.clearPending = false;
    const SoftwareRaster::Clip all{0, 0, s.drawing->w, s.drawing->h};
    if (first && first->texture && first->texture->nativeOwner == &g_rasterOwner &&
        first->texture->uploadedVersion == first->texture->version() &&
        SoftwareRaster::CoversOpaque(all, MappingOf(s.fit), *first,
                                     static_cast<SoftwareRaster::Picture*>(first->texture->native)))
        return;
    SoftwareRaster::Fill(TargetOf(s.drawing), all, s.clearColor);
}
}  // namespace

Renderer::Fit Renderer::FitInto(int outW, int outH, int logicalW, int logicalH) {
    Fit f;
    if (outW <= 0 || outH <= 0 || logicalW <= 0 || logicalH <= 0) return f;
    f.scale = std::min(static_cast<float>(outW) / static_cast<float>(logicalW),
                       static_cast<float>(outH) / static_cast<float>(logicalH));
    f.x = (static_cast<float>(outW) - static_cast<float>(logicalW) * f.scale) * 0.5f;
    f.y = (static_cast<float>(outH) - static_cast<float>(logicalH) * f.scale) * 0.5f;
    return f;
}

Renderer::Fit Renderer::fit() {
    return S().fit;
}

// The options go into State before CreateTarget, which reads the title, placement and flags from
// there. The upload count and warning flag are reset here and not in CreateTarget, so they carry
// on across a resize.
bool Renderer::Init(const Options& options) {
    Shutdown();
    State& s = S();
    s.fullscreenAllowed = options.fullscreenAllowed;
    s.fixedPixels = options.fixedPixels;
    s.placement = options;
    s.softwareInWindow = options.softwareInWindow;
    s.title = options.title;
    s.warnedTexture = false;
    s.uploads = 0;
    if (!CreateTarget(s, options.backend, options.width, options.height)) return false;
    Texture::releaseNative = &ReleaseNative;
    Screen::Apply(s.width, s.height, s.fullscreen);
    return true;
}

void Renderer::Shutdown() {
    DestroyTarget(S());
}

void Renderer::UploadAhead(const std::shared_ptr<Texture>& texture) {
    State& s = S();
    if (!texture || !texture->pixelsMade() || !ready()) return;
    if (s.raster)
        RasterPicture(s, texture.get());
    else
        Upload(s, texture.get());
}

bool Renderer::ready() {
    return S().renderer != nullptr || S().raster;
}
Renderer::Backend Renderer::backend() {
    return S().backend;
}
const std::string& Renderer::name() {
    return S().name;
}
void Renderer::SceneChanged() {
    S().sceneFrame = State::SceneFrame::Waiting;
}

int Renderer::uploadCount() {
    return S().uploads;
}
SDL_Window* Renderer::window() {
    return S().window;
}
SDL_Renderer* Renderer::sdlRenderer() {
    return S().renderer;
}

void Renderer::SetResolution(int width, int height, bool fullscreen) {
    State& s = S();
    if (!ready()) return;
    if (s.backend == Backend::Window) {
        // The window keeps the size the player gave it; the logical screen is fitted into it and what
        // lies around it is drawn too (a background reaches there).
        const bool fs = fullscreen && s.fullscreenAllowed;
        if (fs != s.fullscreen) {
            SDL_SetWindowFullscreen(s.window, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            s.fullscreen = fs;
        }
        s.width = width;
        s.height = height;
        Screen::Apply(width, height, fs);
        UpdateFit(s);
        return;
    }
    // Headless targets are exactly the logical size: rebuild them at the new one. A target of fixed
    // pixels keeps them for a request of its own shape (within the rounding of a whole pixel), as a phone
    // shows a lower resolution on its whole panel, and fits a request of another shape inside them, as a
    // window does.
    const int outW = s.outW, outH = s.outH;
    if (s.fixedPixels && std::abs(static_cast<long long>(width) * outH -
                                  static_cast<long long>(height) * outW) > std::max(outW, outH)) {
        s.width = width;
        s.height = height;
        Screen::Apply(width, height, false);
        UpdateFit(s);
        return;
    }
    if (width == s.width && height == s.height) return;
    if (s.fixedPixels && std::abs(static_cast<long long>(width) * s.height -
                                  static_cast<long long>(height) * s.width) <= std::max(s.width, s.height)) {
        Screen::Apply(s.width, s.height, false);
        UpdateFit(s);
        return;
    }
    const Backend backend = s.backend;
    const int oldW = s.width, oldH = s.height;
    DestroyTarget(s);
    if (!CreateTarget(s, backend, width, height)) {
        Log::Error("renderer: could not resize the target to " + std::to_string(width) + "x" +
                   std::to_string(height) + " (" + SDL_GetError() + "); keeping " + std::to_string(oldW) +
                   "x" + std::to_string(oldH));
        CreateTarget(s, backend, oldW, oldH);
        return;
    }
    Screen::Apply(width, height, false);
    UpdateFit(s);
}

void Renderer::Clear(Color color) {
    State& s = S();
    if (!ready()) return;
    s.clearColor = color;
    UpdateFit(s);
    if (s.raster) {
        RestPictures(s);
        s.drawing = RasterSurface(s);
        s.clearPending = true;
        return;
    }
    SDL_SetRenderDrawColor(s.renderer, Channel(color.r), Channel(color.g), Channel(color.b), 255);
    SDL_RenderClear(s.renderer);
}

void Renderer::Submit(const DrawList& list) {
    State& s = S();
    if (!ready()) return;
    if (s.raster) {
        if (!s.drawing) s.drawing = RasterSurface(s);
        if (!s.drawing) return;
        auto picture = [&s](Texture* t) { return RasterPicture(s, t); };
        const auto& batches = list.batches();
        if (s.clearPending) {
            const DrawBatch* first = batches.empty() ? nullptr : &batches.front();
            if (first && first->texture) picture(first->texture.get());
            RasterClear(s, first);
        }
        if (SDL_MUSTLOCK(s.drawing)) SDL_LockSurface(s.drawing);
        SoftwareRaster::Draw(TargetOf(s.drawing), {0, 0, s.drawing->w, s.drawing->h}, MappingOf(s.fit), list,
                             picture);
        if (SDL_MUSTLOCK(s.drawing)) SDL_UnlockSurface(s.drawing);
        return;
    }
    const Fit f = s.fit;
    for (const DrawBatch& batch : list.batches()) {
        if (batch.vertices.empty()) continue;
        SDL_Texture* tex = nullptr;
        if (batch.texture) {
            tex = Upload(s, batch.texture.get());
            if (!tex) continue;
            SDL_SetTextureScaleMode(tex, batch.texture->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        s.verts.resize(batch.vertices.size());
        for (size_t i = 0; i < batch.vertices.size(); ++i) {
            const DrawVertex& v = batch.vertices[i];
            s.verts[i].position = {v.pos.x * f.scale + f.x, v.pos.y * f.scale + f.y};
            s.verts[i].color = {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b),
                                Channel(v.color.a)};
            s.verts[i].tex_coord = {v.uv.x, v.uv.y};
        }
        SDL_RenderGeometry(s.renderer, tex, s.verts.data(), static_cast<int>(s.verts.size()),
                           batch.indices.empty() ? nullptr : batch.indices.data(),
                           static_cast<int>(batch.indices.size()));
    }
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    State& s = S();
    if (!ready()) return false;
    // The whole output, whatever lies around the logical screen included.
    if (s.raster) {
        if (!s.drawing) s.drawing = RasterSurface(s);
        if (!s.drawing) return false;
        RasterClear(s, nullptr);
        const int w = s.drawing->w, h = s.drawing->h;
        rgba.resize(static_cast<size_t>(w) * h * 4);
        if (SDL_MUSTLOCK(s.drawing)) SDL_LockSurface(s.drawing);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = static_cast<const uint32_t*>(s.drawing->pixels) +
                                  static_cast<size_t>(y) * (s.drawing->pitch / 4);
            uint8_t* out = rgba.data() + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                out[x * 4] = static_cast<uint8_t>(p >> 16);
                out[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
                out[x * 4 + 2] = static_cast<uint8_t>(p);
                out[x * 4 + 3] = 255;
            }
        }
        if (SDL_MUSTLOCK(s.drawing)) SDL_UnlockSurface(s.drawing);
        width = w;
        height = h;
        return true;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        Log::Warning(std::string("renderer: could not read the frame back (") + SDL_GetError() + ")");
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    width = w;
    height = h;
    return true;
}

bool Renderer::Screenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Log::Error("screenshot: no frame to save to " + path);
        return false;
    }
    std::string why;
    const ImageCodec* codec = ImageCodec::Load(&why);
    const bool ok = codec && codec->savePng(rgba.data(), w, h, &path, &why);
    if (!ok) Log::Error("screenshot: could not write " + path + " (" + why + ")");
    return ok;
}

void Renderer::Present() {
    State& s = S();
    if (!ready()) return;
    if (s.raster) {
        RasterClear(s, nullptr);
        RestPicturesOfSceneBefore(s);
        if (s.window) {
            SDL_Surface* ws = SDL_GetWindowSurface(s.window);
            if (ws && s.drawing && s.drawing != ws) SDL_BlitSurface(s.drawing, nullptr, ws, nullptr);
            if (ws) SDL_UpdateWindowSurface(s.window);
        }
        return;
    }
    SDL_RenderPresent(s.renderer);
    // An offscreen surface is never shown, so nothing makes the driver finish its frames: without this
    // every frame's commands stay queued and memory grows by each frame's worth of drawing.
    if (s.backend == Renderer::Backend::Offscreen && s.glFinish) s.glFinish();
}

Vec2 Renderer::WindowToLogical(Vec2 windowPx) {
    State& s = S();
    if (!ready() || !s.window) return windowPx;
    UpdateFit(s);
    // Window coordinates to output pixels (they differ on a high-density display), then into the fit.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    const float kx = ww > 0 ? static_cast<float>(s.outW) / static_cast<float>(ww) : 1.0f;
    const float ky = wh > 0 ? static_cast<float>(s.outH) / static_cast<float>(wh) : 1.0f;
    return {(windowPx.x * kx - s.fit.x) / s.fit.scale, (windowPx.y * ky - s.fit.y) / s.fit.scale};
}

Vec2 Renderer::NormalizedToLogical(Vec2 n) {
    State& s = S();
    if (!ready()) return {n.x * Screen::width(), n.y * Screen::height()};
    return {(n.x * static_cast<float>(s.outW) - s.fit.x) / s.fit.scale,
            (n.y * static_cast<float>(s.outH) - s.fit.y) / s.fit.scale};
}
