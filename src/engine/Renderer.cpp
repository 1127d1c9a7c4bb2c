// SDL_Renderer backend: targets, texture uploads, geometry submission and read-back.
#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Texture.h"

namespace {
struct State {
    Renderer::Backend backend = Renderer::Backend::None;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // the software target
    // A window drawn in software draws each frame at the logical size into this texture and shows it
    // scaled as one picture: drawing the scene itself scaled would leave hairline seams between pieces
    // (nine-sliced cards) that the software rasteriser cannot close, and the frame is then exactly the
    // picture the headless software renderer makes.
    SDL_Texture* frame = nullptr;
    Color clearColor{0, 0, 0, 1};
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
    int width = 0, height = 0;
    int maxTexture = 0;
    int uploads = 0;
    bool warnedTexture = false;
    std::vector<SDL_Vertex> verts;
    void (*glFinish)() = nullptr;  // the offscreen target's OpenGL, when it has one
};

// Never freed: textures owned by static objects may release their native side during exit.
State& S() {
    static State* state = new State();
    return *state;
}
uintptr_t g_nextToken = 1;

void* Token() {
    return reinterpret_cast<void*>(S().token);
}

void ReleaseNative(Texture* t) {
    State& s = S();
    if (t->native && s.renderer && t->nativeOwner == Token())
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
    SDL_Rect usable{0, 0, 1280, 1000};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const float aspect = static_cast<float>(logicalW) / static_cast<float>(logicalH);
    h = std::min(960, static_cast<int>(usable.h * 0.9f));
    w = static_cast<int>(std::lround(h * aspect));
    const int maxW = static_cast<int>(usable.w * 0.9f);
    if (w > maxW) {
        w = maxW;
        h = static_cast<int>(std::lround(w / aspect));
    }
    w = std::max(w, 160);
    h = std::max(h, 160);
}

void MakeFrame(State& s, int w, int h) {
    if (s.frame) SDL_DestroyTexture(s.frame);
    s.frame = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (s.frame) {
        SDL_SetTextureScaleMode(s.frame, SDL_ScaleModeLinear);
    } else {
        Log::Warning(std::string("renderer: drawing the window directly (") + SDL_GetError() + ")");
    }
}

// Draws go into the frame from here until the present.
void DrawIntoFrame(State& s) {
    if (s.frame && SDL_GetRenderTarget(s.renderer) != s.frame) SDL_SetRenderTarget(s.renderer, s.frame);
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
            if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
            break;
        }
        case Renderer::Backend::Offscreen:
            s.window = SDL_CreateWindow(s.title.c_str(), 0, 0, w, h, SDL_WINDOW_HIDDEN);
            if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
            break;
        case Renderer::Backend::Software:
            s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (s.surface) s.renderer = SDL_CreateSoftwareRenderer(s.surface);
            break;
        case Renderer::Backend::None:
            return false;
    }
    if (!s.renderer) {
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
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    s.name = info.name ? info.name : "unknown";
    s.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    SDL_RenderSetLogicalSize(s.renderer, w, h);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    if (backend == Renderer::Backend::Window && s.name == "software") MakeFrame(s, w, h);
    s.glFinish = nullptr;
    if (backend == Renderer::Backend::Offscreen && s.name.rfind("opengl", 0) == 0)
        s.glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    return true;
}

void DestroyTarget(State& s) {
    if (s.frame) SDL_DestroyTexture(s.frame);
    s.frame = nullptr;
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
    SDL_UpdateTexture(tex, nullptr, t->pixels().data(), w * 4);
    t->PixelsUploaded();  // the renderer has its own copy now
    t->uploadedVersion = t->version();
    ++s.uploads;
    return tex;
}
}  // namespace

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

bool Renderer::ready() {
    return S().renderer != nullptr;
}
Renderer::Backend Renderer::backend() {
    return S().backend;
}
const std::string& Renderer::name() {
    return S().name;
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
    if (!s.renderer) return;
    if (s.backend == Backend::Window) {
        const bool fs = fullscreen && s.fullscreenAllowed;
        const bool shapeChanged = width * s.height != height * s.width;
        SDL_RenderSetLogicalSize(s.renderer, width, height);
        if (s.frame && (width != s.width || height != s.height)) MakeFrame(s, width, height);
        if (fs != s.fullscreen) {
            SDL_SetWindowFullscreen(s.window, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            s.fullscreen = fs;
        }
#ifdef __EMSCRIPTEN__
        const bool pageSized = true;  // the canvas keeps the pixels the page gave it
#else
        const bool pageSized = false;
#endif
        if (!fs && shapeChanged && !pageSized) {
            int ww = 0, wh = 0;
            FitWindow(width, height, ww, wh);
            SDL_SetWindowSize(s.window, ww, wh);
        }
        s.width = width;
        s.height = height;
        Screen::Apply(width, height, fs);
        return;
    }
    // Headless targets are exactly the logical size: rebuild them at the new one. A target of fixed
    // pixels keeps them for a request of its own shape (within the rounding of a whole pixel), as a phone
    // shows a lower resolution on its whole panel, and letterboxes a request of another shape inside
    // them, as a window does.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
    if (s.fixedPixels && std::abs(static_cast<long long>(width) * outH -
                                  static_cast<long long>(height) * outW) > std::max(outW, outH)) {
        SDL_RenderSetLogicalSize(s.renderer, width, height);
        s.width = width;
        s.height = height;
        Screen::Apply(width, height, false);
        return;
    }
    if (width == s.width && height == s.height) return;
    if (s.fixedPixels && std::abs(static_cast<long long>(width) * s.height -
                                  static_cast<long long>(height) * s.width) <= std::max(s.width, s.height)) {
        Screen::Apply(s.width, s.height, false);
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
}

void Renderer::Clear(Color color) {
    State& s = S();
    if (!s.renderer) return;
    DrawIntoFrame(s);
    s.clearColor = color;
    SDL_SetRenderDrawColor(s.renderer, Channel(color.r), Channel(color.g), Channel(color.b), 255);
    SDL_RenderClear(s.renderer);
}

void Renderer::Submit(const DrawList& list) {
    State& s = S();
    if (!s.renderer) return;
    DrawIntoFrame(s);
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
            s.verts[i].position = {v.pos.x, v.pos.y};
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
    if (!s.renderer) return false;
    int w = 0, h = 0;
    if (s.frame) {
        // The frame as drawn, at the logical size.
        DrawIntoFrame(s);
        w = s.width, h = s.height;
    } else {
        // Read the whole output (letterbox included): drop the logical scaling for the read, then
        // restore it.
        SDL_RenderSetLogicalSize(s.renderer, 0, 0);
        SDL_GetRendererOutputSize(s.renderer, &w, &h);
    }
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    const int rc = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    if (!s.frame) SDL_RenderSetLogicalSize(s.renderer, s.width, s.height);
    if (rc != 0) {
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
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log::Error("screenshot: could not write " + path + " (" + SDL_GetError() + ")");
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

void Renderer::Present() {
    State& s = S();
    if (!s.renderer) return;
    if (s.frame) {
        // The whole frame, scaled once into the window (the bars in the scene's clear colour).
        SDL_SetRenderTarget(s.renderer, nullptr);
        const Color c = s.clearColor;
        SDL_SetRenderDrawColor(s.renderer, Channel(c.r), Channel(c.g), Channel(c.b), 255);
        SDL_RenderClear(s.renderer);
        SDL_RenderCopy(s.renderer, s.frame, nullptr, nullptr);
    }
    SDL_RenderPresent(s.renderer);
    // An offscreen surface is never shown, so nothing makes the driver finish its frames: without this
    // every frame's commands stay queued and memory grows by each frame's worth of drawing.
    if (s.backend == Renderer::Backend::Offscreen && s.glFinish) s.glFinish();
}

Vec2 Renderer::WindowToLogical(Vec2 windowPx) {
    State& s = S();
    if (!s.renderer || !s.window) return windowPx;
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(s.renderer, static_cast<int>(std::lround(windowPx.x)),
                              static_cast<int>(std::lround(windowPx.y)), &x, &y);
    return {x, y};
}

Vec2 Renderer::NormalizedToLogical(Vec2 n) {
    // SDL's renderer has already mapped finger positions onto the logical viewport (letterbox clamped).
    return {n.x * Screen::width(), n.y * Screen::height()};
}
