// Linked into every test binary: headless drivers and the build's assets, unless the caller set them.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("DECANT_ASSETS", DECANT_BUILD_ASSETS, 0);
        setenv("DECANT_BIN", DECANT_BUILD_BIN, 0);
        setenv("DECANT_LEVELS_BIN", DECANT_BUILD_LEVELS_BIN, 0);
        setenv("MESA_SHADER_CACHE_DIR", DECANT_BUILD_MESA_CACHE, 0);
    }
};
const TestEnvironment g_environment;
}  // namespace
