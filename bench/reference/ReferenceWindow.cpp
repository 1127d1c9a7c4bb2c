// ReferenceWindow: the yardsticks the game's window figures are measured against, plain SDL and nothing
// of the game. `full` fills a 1080x1920 picture, uploads it and draws it scaled into a 518x921 window
// every frame at 60 Hz (what a game that redraws everything costs at the least); `minimal` opens the same
// window and presents an empty frame at 60 Hz (the memory and CPU of SDL and a window alone).
//   reference_window full|minimal [SECONDS]      (default: until closed)
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.0;
    // The conditions of the game's window on a machine without a graphics device: SDL's software
    // renderer, shown through the window's own surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 518, 921, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    constexpr int W = 1080, H = 1920;
    SDL_Texture* texture =
        full ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H)
             : nullptr;
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    std::vector<uint32_t> picture(full ? static_cast<size_t>(W) * H : 0);
    const Uint64 freq = SDL_GetPerformanceFrequency(), begin = SDL_GetPerformanceCounter();
    for (uint32_t frame = 0;; ++frame) {
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        if (seconds > 0 && static_cast<double>(start - begin) / static_cast<double>(freq) >= seconds) break;
        if (texture) {
            for (int y = 0; y < H; ++y) {  // a picture that changes every frame
                uint32_t* row = picture.data() + static_cast<size_t>(y) * W;
                const uint32_t c = 0xff000000u | ((y + frame) & 0xff) << 16 | (frame & 0xff) << 8 | 0x80u;
                for (int x = 0; x < W; ++x) row[x] = c;
            }
            SDL_UpdateTexture(texture, nullptr, picture.data(), W * 4);
        }
        SDL_SetRenderDrawColor(renderer, 200, 220, 240, 255);
        SDL_RenderClear(renderer);
        if (texture) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const Uint64 end = start + freq / 60;
        for (Uint64 now = SDL_GetPerformanceCounter(); now < end; now = SDL_GetPerformanceCounter())
            SDL_Delay(static_cast<Uint32>((end - now) * 1000 / freq));
    }
    SDL_Quit();
    return 0;
}
