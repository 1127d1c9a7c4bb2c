// Decant's entry point: parses the command line, picks a mode, runs the loop.
//   decant [options]                  play
//   decant autoplay N                 play N levels by solver-chosen taps
//   decant generate|solve|check-levels  level tools
//   decant prefs list|reset           inspect or wipe stored preferences
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "core/Version.h"
#include "engine/App.h"
#include "engine/AudioMixer.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/services/Services.h"
#include "levels/DailyPuzzle.h"
#include "scenes/ArtAssets.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "scenes/StartScene.h"
#include "tools/LevelCommands.h"

namespace {

constexpr const char* kVersion = kGameVersion;

const char* kUsage =
    "usage: decant [options] [mode ...]\n"
    "\n"
    "modes:\n"
    "  (none)                     play the game\n"
    "  autoplay N [--daily] [--replay L]\n"
    "                             play N levels from the current one by solver-chosen taps; first\n"
    "                             today's daily puzzle, or level L (won before) again\n"
    "                             (--screenshot PATH: the last level's level-complete panel)\n"
    "  generate [--graded] [--out DIR] [--seed S] [--from N --to M] [--jobs J]\n"
    "                             write random levels, or (--graded) levels on the difficulty curve\n"
    "                             on J threads (default: levels 2..2020 into DATA/Levels)\n"
    "  solve FILE                 print the fewest pours that win a level file\n"
    "  check-levels DIR [--report OUT] [--jobs J] [--lookahead K] [--weight W]\n"
    "                             check every level file in a folder (layout, colours, solvable)\n"
    "                             and measure its difficulty; the report and chart go into OUT or\n"
    "                             the data folder\n"
    "  editor [--level N]         the level editor (opening level N, 1-based, from DATA/Levels)\n"
    "  ad-picture KIND [--at S] --screenshot PATH\n"
    "                             picture the game with a test advert (interstitial, rewarded,\n"
    "                             banner) on screen, S seconds after it appeared\n"
    "  prefs list                 print every stored preference as key<TAB>type<TAB>value\n"
    "  prefs reset [--yes]        delete every stored preference (asks first unless --yes)\n"
    "\n"
    "options:\n"
    "  --data-dir DIR             keep preferences, logs and tool output in DIR\n"
    "  --headless                 no window; fixed clock, as fast as the machine runs\n"
    "  --frames N                 stop after N frames\n"
    "  --screenshot PATH          write the last frame as a PNG (with --frames)\n"
    "  --seed N                   seed the game's random numbers (repeatable runs)\n"
    "  --fullscreen               full screen instead of a window\n"
    "  --software                 draw with the software renderer (bit-identical pictures)\n"
    "  --size WxH                 the screen in pixels when headless (default 1080x1920)\n"
    "  --dev                      developer keys (keypad Enter wipes preferences, Space adds drops)\n"
    "  --tap X,Y@FRAME            press the screen at pixel X,Y in frame FRAME (released a frame\n"
    "                             later); repeatable, for pictures of a played board\n"
    "  --symbols                  draw the colour-blind symbols this run (nothing stored)\n"
    "  --date YYYY-MM-DD          the local date this run (the daily puzzle; nothing else is faked)\n"
    "  --open PANEL               open a panel once the level shows, for pictures:\n"
    "                             shop, backgrounds, settings, unlock, levels or daily\n"
    "  --board FILE --pour A B --at SECONDS\n"
    "                             show one board mid-pour (with --headless --screenshot)\n"
    "  --help, --version\n";

// The app member goes to App::Init as it is; the other members only steer main and the mode it
// picks.
struct Options {
    AppOptions app;
    std::string dataDir;
    // Optional, so that a given seed of 0 stays distinct from no seed, which makes main fall back
    // on the clock.
    std::optional<unsigned long long> seed;
    bool dev = false;
    std::string board;
    // -1 stands for "not given": main turns down --board while either number is negative, and
    // --pour itself accepts 0 and up.
    int pourFrom = -1, pourTo = -1;
    // Seconds from --at, shared by two modes: the moment within a pour for --board, and the time
    // since the advert appeared for ad-picture.
    float pourAt = 0;
    std::vector<std::string> words;  // mode and its own arguments, options removed
    struct Tap {
        float x = 0, y = 0;
        long long frame = 0;
    };
    std::vector<Tap> taps;
};

// Prints the reason and the usage text to stderr. The returned 2 is the exit code, so both Parse
// and main can end the run with a plain return of this call.
int BadArguments(const std::string& why) {
    std::fprintf(stderr, "decant: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// A whole number, by default one that fits an int: a longer one would wrap round to a negative
// count or frame.
bool ParseInt(const std::string& s, long long& out, long long most = INT_MAX) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && errno == 0 && out >= -most && out <= most;
}

// Global options may stand anywhere; everything else is the mode and its arguments, kept in order.
std::optional<int> Parse(int argc, char** argv, Options& o) {
    std::vector<std::string> a(argv + 1, argv + argc);
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& w = a[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= a.size()) return std::nullopt;
            (void)what;
            return a[++i];
        };
        long long n = 0;
        if (w == "--help" || w == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (w == "--version") {
            std::printf("decant %s\n", kVersion);
            return 0;
        } else if (w == "--headless") {
            o.app.headless = true;
        } else if (w == "--fullscreen") {
            o.app.fullscreen = true;
        } else if (w == "--software") {
            o.app.software = true;
        } else if (w == "--dev") {
            o.dev = true;
        } else if (w == "--data-dir") {
            auto v = value("DIR");
            if (!v) return BadArguments("--data-dir needs a folder");
            o.dataDir = *v;
        } else if (w == "--frames") {
            auto v = value("N");
            if (!v || !ParseInt(*v, n) || n < 1)
                return BadArguments("--frames needs a whole number of at least 1");
            o.app.frames = static_cast<int>(n);
        } else if (w == "--screenshot") {
            auto v = value("PATH");
            if (!v) return BadArguments("--screenshot needs a file path");
            o.app.screenshot = *v;
        } else if (w == "--seed") {
            auto v = value("N");
            if (!v || !ParseInt(*v, n, LLONG_MAX) || n < 0)
                return BadArguments("--seed needs a non-negative whole number");
            o.seed = static_cast<unsigned long long>(n);
        } else if (w == "--size") {
            auto v = value("WxH");
            long long sw = 0, sh = 0;
            const size_t x = v ? v->find('x') : std::string::npos;
            if (!v || x == std::string::npos || !ParseInt(v->substr(0, x), sw) ||
                !ParseInt(v->substr(x + 1), sh) || sw < 320 || sh < 320 || sw > 8192 || sh > 8192)
                return BadArguments("--size needs WIDTHxHEIGHT in pixels, each 320 to 8192");
            o.app.width = static_cast<int>(sw);
            o.app.height = static_cast<int>(sh);
            o.app.fixedSize = true;
        } else if (w == "--tap") {
            auto v = value("X,Y@FRAME");
            const size_t comma = v ? v->find(',') : std::string::npos;
            const size_t at = v ? v->find('@') : std::string::npos;
            long long x = 0, y = 0, f = 0;
            if (!v || comma == std::string::npos || at == std::string::npos || at < comma ||
                !ParseInt(v->substr(0, comma), x) || !ParseInt(v->substr(comma + 1, at - comma - 1), y) ||
                !ParseInt(v->substr(at + 1), f) || x < 0 || y < 0 || f < 0)
                return BadArguments("--tap needs X,Y@FRAME (pixels and a frame number, none negative)");
            o.taps.push_back({static_cast<float>(x), static_cast<float>(y), f});
        } else if (w == "--date") {
            auto v = value("YYYY-MM-DD");
            long long y = 0, m = 0, d = 0;
            Platform::DateTime date;
            const bool shaped = v && v->size() == 10 && (*v)[4] == '-' && (*v)[7] == '-' &&
                                ParseInt(v->substr(0, 4), y) && ParseInt(v->substr(5, 2), m) &&
                                ParseInt(v->substr(8, 2), d) && y >= 2000 && y <= 9999;
            if (shaped) {
                date = {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), 12, 0, 0};
                // A date that does not exist (31 April) comes back as another one.
                const Platform::DateTime back = DailyPuzzle::DateOf(DailyPuzzle::DayNumber(date));
                if (m < 1 || m > 12 || back.month != date.month || back.day != date.day) v.reset();
            }
            if (!shaped || !v) return BadArguments("--date needs a date as YYYY-MM-DD");
            Platform::SetClockOverride([date] { return date; });
        } else if (w == "--symbols") {
            Scenes::ShowSymbols();
        } else if (w == "--open") {
            auto v = value("--open");
            if (!v || v->empty() || !GameScene::SetOpenAtStart(*v))
                return BadArguments(
                    "--open needs one of: shop, backgrounds, settings, unlock, levels, daily");
        } else if (w == "--board") {
            auto v = value("FILE");
            if (!v) return BadArguments("--board needs a level file");
            o.board = *v;
        } else if (w == "--pour") {
            long long f = 0, t = 0;
            if (i + 2 >= a.size() || !ParseInt(a[i + 1], f) || !ParseInt(a[i + 2], t) || f < 0 || t < 0)
                return BadArguments("--pour needs two tube numbers, giver then receiver");
            o.pourFrom = static_cast<int>(f);
            o.pourTo = static_cast<int>(t);
            i += 2;
        } else if (w == "--at") {
            auto v = value("SECONDS");
            char* end = nullptr;
            if (!v) return BadArguments("--at needs seconds");
            o.pourAt = std::strtof(v->c_str(), &end);
            if (!end || *end != '\0' || !std::isfinite(o.pourAt) || o.pourAt < 0)
                return BadArguments("--at needs a non-negative number of seconds");
        } else {
            o.words.push_back(w);
        }
    }
    const bool autoplay = !o.words.empty() && (o.words[0] == "autoplay" || o.words[0] == "ad-picture");
    if (!o.app.screenshot.empty() && o.app.frames < 0 && o.board.empty() && !autoplay) o.app.frames = 1;
    return std::nullopt;
}

// Has to run before the first use of Platform::DataPath(), since the log, preferences, cache and
// tool output are all placed by that path. Without --data-dir the platform's own choice stands.
bool SetUpDataFolder(const Options& o) {
    if (!o.dataDir.empty() && !Platform::SetDataPath(o.dataDir)) {
        std::fprintf(stderr, "decant: cannot use the data folder %s\n", o.dataDir.c_str());
        return false;
    }
    return true;
}

// Keeps one preference per line whatever its text holds.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The backslash is escaped as well, so the output stays unambiguous: a real tab prints as
        // \t, while a stored backslash followed by t prints as \\t.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

int PrefsCommand(const Options& o, const std::vector<std::string>& args) {
    bool yes = false;
    std::vector<std::string> rest;
    for (const auto& w : args) (w == "--yes" || w == "-y") ? void(yes = true) : rest.push_back(w);
    if (rest.size() != 1 || (rest[0] != "list" && rest[0] != "reset"))
        return BadArguments("prefs takes one of: list, reset [--yes]");
    Log::SetQuiet(true);
    if (rest[0] == "list") {
        // Listing only reads: a missing or damaged store is reported, never created or moved aside.
        std::error_code ec;
        if (!o.dataDir.empty() && !std::filesystem::is_directory(o.dataDir, ec)) {
            std::fprintf(stderr, "decant: prefs list: there is no data folder %s\n", o.dataDir.c_str());
            return 1;
        }
        if (!SetUpDataFolder(o)) return 1;
        std::string error;
        if (!Prefs::OpenReadOnly(Platform::DataPath() + "/" + Prefs::kFileName, &error)) {
            std::fprintf(stderr, "decant: prefs list: %s\n", error.c_str());
            return 1;
        }
        for (const auto& e : Prefs::List())
            std::printf("%s\t%s\t%s\n", Escaped(e.key).c_str(), e.type.c_str(), Escaped(e.value).c_str());
        Prefs::Close();
        return 0;
    }
    if (!SetUpDataFolder(o)) return 1;
    // The question is asked over a store opened only to read: a "no" leaves a damaged store where it
    // is, rather than moved aside by the opening that deletes.
    const std::string path = Platform::DataPath() + "/" + Prefs::kFileName;
    std::error_code ec;
    std::string error;
    const bool present = std::filesystem::exists(path, ec);
    const bool readable = present && Prefs::OpenReadOnly(path, &error);
    const size_t stored = readable ? Prefs::List().size() : 0;
    Prefs::Close();
    if (!yes) {
        if (present && !readable)
            std::fprintf(stderr,
                         "The preference store cannot be read: %s.\nStart again with no stored preferences "
                         "(the damaged file is kept beside it)? [y/N] ",
                         error.c_str());
        else
            std::fprintf(
                stderr,
                "Delete all %zu stored preferences in %s? Progress, drops and unlocks are lost. [y/N] ",
                stored, path.c_str());
        std::string answer;
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
            std::fprintf(stderr, "Nothing deleted.\n");
            return 1;
        }
    }
    Prefs::OpenInDataFolder();
    const size_t count = Prefs::List().size();
    Prefs::DeleteAll();
    std::printf("Deleted %zu preferences.\n", count);
    return 0;
}

// A named point of the start on the browser's performance timeline (the page's developer tools and
// the web benchmark read them); nothing elsewhere.
void Mark([[maybe_unused]] const char* name) {
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (self.performance && performance.mark) performance.mark(UTF8ToString($0));
        },
        name);
#endif
}

// Ends the process once everything worth keeping is stored and closed: pictures or music still being
// made for a game that is closing are not waited for, and nothing they use is torn down under them.
[[noreturn]] void EndProcess(int code) {
    // _Exit skips destructors, atexit handlers and the flushing of C streams, so buffered output
    // would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// What the command line asked the game to run, once the data folder and the preferences are open.
struct GameRun {
    Options o;
    bool editor = false;
    std::string adPicture;
    int autoplayLevels = 0;
    bool autoplayDaily = false;
    int autoplayReplay = -1;
};

// Opens the window and the sound, and runs the game (or the tool asked for) until it ends.
[[noreturn]] void RunGame(const GameRun& r) {
    Mark("decant: window");
    if (!App::Init(r.o.app)) {
        Prefs::Close();
        EndProcess(1);
    }
    Mark("decant: graphics context");
    // The sound device opens once the first frame is on the screen: finding it (or finding there is
    // none, which can take a tenth of a second) never holds up the start screen. Nothing plays before.
    AudioMixer::Init(false);
    World::Get().frameStartHooks.push_back([] { MainThread::Drain(); });
    World::Get().frameEndHooks.push_back(&AudioMixer::Step);
    App::InstallFrameHooks();
    if (!r.o.app.headless) {
        World::Get().frameEndHooks.push_back([opened = false, touched = false]() mutable {
            if (opened || App::drawnFrames() == 0) return;
#ifdef __EMSCRIPTEN__
            // A browser lets sound start only after the player's first tap or key, so the device (an
            // audio context, a few tens of milliseconds of the page's thread to open and some of its
            // time ever after) waits for that. Until then the game's sounds play to no device.
            touched = touched || !Input::pointerEvents().empty() || !Input::keyEvents().empty();
            if (!touched) return;
#else
            (void)touched;
#endif
            opened = true;
            AudioMixer::Init(true);
        });
    }
#ifdef __EMSCRIPTEN__
    // The page shows its loading screen until the game's first frame is drawn.
    World::Get().frameEndHooks.push_back([told = false]() mutable {
        if (told || App::drawnFrames() == 0) return;
        told = true;
        Mark("decant: first frame");
        EM_ASM({
            if (Module.decantFirstFrame) Module.decantFirstFrame();
        });
    });
#endif
    if (!r.o.taps.empty()) {
        World::Get().frameStartHooks.push_back([taps = r.o.taps, frame = 0LL]() mutable {
            for (const auto& t : taps) {
                if (t.frame == frame) Input::QueuePointerDown({t.x, t.y});
                if (t.frame + 1 == frame) Input::QueuePointerUp({t.x, t.y});
            }
            ++frame;
        });
    }

    int code = 0;
    // The tools make nothing in bursts; the game settles once its scene and music are made.
    if (!r.o.board.empty() || r.editor || !r.adPicture.empty()) Platform::SettleMemory();
    if (!r.o.board.empty()) {
        code = Scenes::RunBoardPicture(r.o.board, r.o.pourFrom, r.o.pourTo, r.o.pourAt, r.o.app.screenshot);
    } else if (r.editor) {
        code = Scenes::RunEditor();
    } else if (!r.adPicture.empty()) {
        code = Scenes::RunAdPicture(r.adPicture, r.o.pourAt, r.o.app.screenshot);
    } else if (r.autoplayLevels > 0) {
        code = Scenes::RunAutoplay(r.autoplayLevels, r.o.dev, r.autoplayDaily, r.autoplayReplay);
    } else {
        Scenes::RegisterAll(r.o.dev);
#ifdef __EMSCRIPTEN__
        // The start scene is built in a task of its own, apart from the graphics context's; the
        // page's loop then runs the game for good (App::Run does not return there).
        emscripten_async_call(
            [](void*) {
                Mark("decant: start scene");
                SceneManager::LoadScene(Scenes::kStartScene);
                App::Run();
            },
            nullptr, 0);
        emscripten_exit_with_live_runtime();
#endif
        SceneManager::LoadScene(Scenes::kStartScene);
        code = App::Run();
    }
    World::Get().Reset();
    AudioMixer::Shutdown();
    App::Shutdown();
    Services::Shutdown();
    Prefs::Close();
    EndProcess(code);
}

}  // namespace

int main(int argc, char** argv) {
    Platform::KeepMemoryLow();
    Options o;
    if (auto code = Parse(argc, argv, o)) return *code;
    if (argc > 0 && argv[0] && *argv[0]) o.app.command = argv[0];

    const std::string mode = o.words.empty() ? "" : o.words[0];
    const std::vector<std::string> args(o.words.begin() + (o.words.empty() ? 0 : 1), o.words.end());

    if (mode == "prefs") return PrefsCommand(o, args);
    if (mode == "solve") return LevelCommands::RunSolve(args);
    if (mode == "check-levels") {
        if (!SetUpDataFolder(o)) return 1;
        return LevelCommands::RunCheckLevels(args, Platform::DataPath());
    }
    if (mode == "generate") {
        if (!SetUpDataFolder(o)) return 1;
        std::vector<std::string> genArgs = args;
        if (o.seed) {
            genArgs.push_back("--seed");
            genArgs.push_back(std::to_string(*o.seed));
        }
        return LevelCommands::RunGenerate(genArgs, Platform::DataPath());
    }
    int autoplayLevels = 0;
    bool autoplayDaily = false;
    int autoplayReplay = -1;
    bool editor = false;
    std::string adPicture;
    if (mode == "ad-picture") {
        if (args.size() != 1) return BadArguments("ad-picture needs one of: interstitial, rewarded, banner");
        adPicture = args[0];
    } else if (mode == "autoplay") {
        long long n = 0;
        if (args.empty() || !ParseInt(args[0], n) || n < 1)
            return BadArguments("autoplay needs the number of levels to play (at least 1)");
        autoplayLevels = static_cast<int>(n);
        for (size_t k = 1; k < args.size(); ++k) {
            long long level = 0;
            if (args[k] == "--daily" && autoplayReplay < 0) {
                autoplayDaily = true;
            } else if (args[k] == "--replay" && !autoplayDaily && k + 1 < args.size() &&
                       ParseInt(args[k + 1], level) && level >= 1 && level <= INT_MAX) {
                autoplayReplay = static_cast<int>(level - 1);
                ++k;
            } else {
                return BadArguments("autoplay N takes --daily or --replay L (L a level won before, 1-based)");
            }
        }
    } else if (mode == "editor") {
        std::string error;
        if (!Scenes::ParseEditorArgs(args, error)) return BadArguments(error);
        editor = true;
    } else if (!mode.empty()) {
        return BadArguments("unknown mode '" + mode + "'");
    }
    if (!o.board.empty() && (o.pourFrom < 0 || o.pourTo < 0))
        return BadArguments("--board needs --pour A B (and --at SECONDS)");

    if (!SetUpDataFolder(o)) return 1;
    Mark("decant: main");
    Log::SetFile(Platform::DataPath() + "/decant.log");
    Prefs::OpenInDataFolder();
    Mark("decant: preferences read");
    ArtAssets::UseCache(Platform::DataPath() + "/cache");
#ifdef __EMSCRIPTEN__
    // The game runs on the page's own thread: the pictures a scene asks for are made on a worker
    // while it is built, so building it never holds the page up for long.
    ArtAssets::MakeAhead(true);
#endif
    Random::Seed(o.seed ? *o.seed : static_cast<unsigned long long>(std::time(nullptr)));
    if (o.app.headless) Log::SetQuiet(true);
    if (o.board.empty() && !editor && adPicture.empty()) StartScene::PrepareArt();  // while the window opens

    GameRun run{std::move(o), editor, adPicture, autoplayLevels, autoplayDaily, autoplayReplay};
#ifdef __EMSCRIPTEN__
    // In a browser the rest of the start (the window's graphics context above all) runs in the page's
    // next task: one long task would hold the page up, taps and all, for a quarter of a second.
    if (run.o.board.empty() && !editor && adPicture.empty() && autoplayLevels == 0) {
        emscripten_async_call([](void* plan) { RunGame(*static_cast<GameRun*>(plan)); }, new GameRun(std::move(run)), 0);
        return 0;
    }
#endif
    RunGame(run);
}
