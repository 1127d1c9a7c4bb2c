// The game's version as the build names it (the project's VERSION): shown by --version and in the
// settings panel.
#pragma once

#ifndef DECANT_VERSION
#define DECANT_VERSION "0.0.0"
#endif

inline constexpr const char* kGameVersion = DECANT_VERSION;
