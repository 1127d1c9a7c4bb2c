// The decant binary end to end: modes, options, exit codes, headless pictures and autoplay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/Prefs.h"
#include "harness/LoopbackServer.h"

namespace fs = std::filesystem;

namespace {
// Runs the real binary through a shell and judges it by its exit code, its merged output and the
// files it leaves. Most tests go through Decant, which returns an Outcome whose code stays -1 if
// no process could be opened. The fixture gives each test an empty folder, and passing data() to
// several runs makes them share one store, which is how the tests check what survives between
// starts.
struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the binary with `args` (shell words), stdin from `input`, stderr folded into the output.
Outcome Run(const std::string& bin, const std::string& args, const std::string& input = "") {
    const std::string cmd =
        "printf '%s' '" + input + "' | SDL_VIDEODRIVER=dummy " + bin + " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Outcome Decant(const std::string& args, const std::string& input = "") {
    return Run(std::getenv("DECANT_BIN") ? std::getenv("DECANT_BIN") : "decant", args, input);
}

// The same with environment settings (shell words) before the program.
Outcome DecantWith(const std::string& env, const std::string& args) {
    return Run(env + " " + (std::getenv("DECANT_BIN") ? std::getenv("DECANT_BIN") : "decant"), args);
}

// The SDL-free level tool beside the game.
Outcome DecantLevels(const std::string& args) {
    return Run(std::getenv("DECANT_LEVELS_BIN") ? std::getenv("DECANT_LEVELS_BIN") : "decant-levels", args);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test binaries running side by side out of
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("decant_cli_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could otherwise supply
        // old progress.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // This is pasted into the command as plain shell words, so the temporary path must hold no
    // spaces.
    std::string data() const { return "--data-dir " + dir_.string(); }
    fs::path dir_;
};

// Binary mode keeps the bytes exact for comparing pictures. A file that cannot be opened reads as
// an empty string, so callers check the size before trusting that two results are equal.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST_F(Cli, BadArgumentsPrintUsageAndExitTwo) {
    const char* cases[] = {"--frames",
                           "--frames 0",
                           "--seed -3",
                           "nonsense",
                           "autoplay",
                           "autoplay zero",
                           "prefs",
                           "prefs frobnicate",
                           "--pour 1",
                           "--board x.txt --headless",
                           "--tap",
                           "--tap 1,2",
                           "--tap 5@3",
                           "--tap -1,2@3",
                           "--tap 1,2@x",
                           "--open",
                           "--open lobby",
                           "--date",
                           "--date 2027-02-30",
                           "--date 2027-1-2",
                           "--date tomorrow",
                           "autoplay 1 --replay",
                           "autoplay 1 --replay 0",
                           "autoplay 1 --daily --replay 2",
                           "autoplay 1 --weekly",
                           // Numbers too long for their count wrap round nowhere: they are refused.
                           "--frames 99999999999999999999",
                           "--frames 4294967297",
                           "--seed 99999999999999999999",
                           "autoplay 4294967297",
                           "--tap 1,2@4294967296",
                           "--board x.txt --pour 0 1 --at nan",
                           "--board x.txt --pour 0 1 --at inf"};
    for (const char* c : cases) {
        const Outcome r = Decant(c);
        EXPECT_EQ(r.code, 2) << c << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: decant"), std::string::npos) << c;
    }
}

TEST_F(Cli, HelpAndVersion) {
    EXPECT_EQ(Decant("--help").code, 0);
    const Outcome v = Decant("--version");
    EXPECT_EQ(v.code, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(v.out.rfind("decant ", 0), 0u);
}

// libcurl and SDL_image are opened with their modules by the game's first request and first picture
// written, never by a start that needs neither (the default, with no service addresses set). The dynamic
// loader's own report says what was opened.
TEST_F(Cli, HeavyLibrariesAreOpenedByTheirFirstUseNotByTheStart) {
    LoopbackServer server;
    server.Route("/config", {200, R"({"key":"value"})"});
    const std::string run = "--headless --software --frames 60 " + data();
    const struct {
        const char* what;
        std::string env, args;
        bool network, pictures;  // opened
    } cases[] = {
        {"a start", "", run, false, false},
        {"a start fetching its configuration", "DECANT_REMOTE_CONFIG_URL=" + server.Url("/config"), run, true,
         false},
        {"a start saving a picture", "", run + " --screenshot " + (dir_ / "shot.png").string(), false, true},
    };
    auto opened = [](const Outcome& r, const char* library, const char* module) {
        return r.out.find(library) != std::string::npos || r.out.find(module) != std::string::npos;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = DecantWith("LD_DEBUG=files " + c.env, c.args);
        ASSERT_EQ(r.code, 0) << r.out;
        ASSERT_NE(r.out.find("libSDL2-2.0"), std::string::npos) << "the loader's report is missing";
        EXPECT_EQ(opened(r, "libcurl", "libdecant_http"), c.network);
        EXPECT_EQ(opened(r, "libSDL2_image", "libdecant_image"), c.pictures);
    }
    EXPECT_FALSE(server.received().empty());
    EXPECT_EQ(Slurp(dir_ / "shot.png").substr(1, 3), "PNG");
}

// The browser's schedule on the desktop: the game's shared worker pool cut to one thread. The start,
// three levels and the daily puzzle autoplayed, then a picture of the daily card: everything the game
// hands the pool completes with nothing waiting on another job, and all of it comes out as with a thread
// for every job.
TEST_F(Cli, OnOneSharedWorkerAsInABrowserTheGamePlaysAndDrawsAsWithManyThreads) {
    std::string outcome[2];
    for (int one = 0; one < 2; ++one) {
        const fs::path folder = dir_ / (one ? "one" : "many");
        fs::create_directories(folder);
        const std::string env = std::string("SDL_AUDIODRIVER=dummy") + (one ? " DECANT_SHARED_WORKERS=1" : "");
        const std::string where = " --data-dir " + folder.string();
        const Outcome levels = DecantWith(env, "--headless autoplay 3" + where);
        ASSERT_EQ(levels.code, 0) << levels.out;
        const Outcome daily = DecantWith(env, "--headless autoplay 1 --daily" + where);
        ASSERT_EQ(daily.code, 0) << daily.out;
        EXPECT_NE(daily.out.find("daily puzzle:"), std::string::npos) << daily.out;
        const fs::path shot = folder / "daily.png";
        const Outcome picture =
            DecantWith(env, "--headless --software --seed 7 --date 2027-01-03 --open daily --frames 150" + where +
                                " --screenshot " + shot.string());
        ASSERT_EQ(picture.code, 0) << picture.out;
        outcome[one] = levels.out + daily.out + Slurp(shot);
    }
    EXPECT_TRUE(outcome[0] == outcome[1]) << "one worker played or drew otherwise";
}

TEST_F(Cli, PrefsListAndResetWithConfirmation) {
    // A short autoplay stores progress and drops in the data folder.
    ASSERT_EQ(Decant("--headless autoplay 1 " + data()).code, 0);
    Outcome list = Decant("prefs list " + data());
    EXPECT_EQ(list.code, 0);
    // Each line is key, type and value separated by tabs. The stored level counts from 0, so 1
    // after one win means level 2 is next.
    EXPECT_NE(list.out.find("currentLevel\tint\t1\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("waterDrop\tint\t8\n"), std::string::npos) << list.out;
    // Lines are sorted by key.
    EXPECT_LT(list.out.find("currentLevel"), list.out.find("waterDrop"));

    // Declining exits 1, and the listing after it proves the store was left alone.
    Outcome refused = Decant("prefs reset " + data(), "n\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(Decant("prefs list " + data()).out.find("currentLevel"), std::string::npos);

    EXPECT_EQ(Decant("prefs reset " + data(), "y\n").code, 0);
    // An emptied store still opens but lists nothing, unlike the missing store of the next test,
    // which is an error.
    EXPECT_EQ(Decant("prefs list " + data()).out, "");
    // No answer is piped in here: --yes must skip the question, and resetting an already empty
    // store still succeeds.
    EXPECT_EQ(Decant("prefs reset --yes " + data()).code, 0);
}

// Listing only reads: no store, or a damaged one, is an error, and nothing is created or moved.
TEST_F(Cli, PrefsListReportsWhatItCannotReadAndTouchesNothing) {
    Outcome none = Decant("prefs list " + data());
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.out.find("no preference store"), std::string::npos) << none.out;
    EXPECT_TRUE(fs::is_empty(dir_)) << "listing created a file";
    Outcome noFolder = Decant("prefs list --data-dir " + (dir_ / "absent").string());
    EXPECT_EQ(noFolder.code, 1);
    EXPECT_FALSE(fs::exists(dir_ / "absent"));

    { std::ofstream(dir_ / "prefs.sqlite3") << "not a database, but the player's file"; }
    // The braces above close the stream, so the whole text is on disk before the binary opens the
    // file.
    Outcome damaged = Decant("prefs list " + data());
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.out.find("damaged"), std::string::npos) << damaged.out;
    EXPECT_EQ(Slurp(dir_ / "prefs.sqlite3"), "not a database, but the player's file");
    // A count of one shows that no journal, backup or renamed copy was put beside the damaged
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Asked whether to reset a damaged store, a "no" leaves the file as it is and where it is; a "yes"
// starts again and keeps the damaged file beside the new store.
TEST_F(Cli, PrefsResetOfADamagedStoreMovesNothingUntilAnsweredYes) {
    { std::ofstream(dir_ / "prefs.sqlite3") << "not a database, but the player's file"; }
    Outcome refused = Decant("prefs reset " + data(), "n\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.out.find("cannot be read"), std::string::npos) << refused.out;
    EXPECT_EQ(Slurp(dir_ / "prefs.sqlite3"), "not a database, but the player's file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    EXPECT_EQ(Decant("prefs reset " + data(), "y\n").code, 0);
    Outcome list = Decant("prefs list " + data());
    EXPECT_EQ(list.code, 0) << list.out;
    EXPECT_EQ(list.out, "");
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir_))
        kept = kept || (e.path().filename().string().rfind("prefs.sqlite3.damaged", 0) == 0 &&
                        Slurp(e.path()) == "not a database, but the player's file");
    EXPECT_TRUE(kept) << "the damaged file is kept";
}

// Outside level text never crashes a tool: each refusal exits 1 with a message naming the file.
TEST_F(Cli, DamagedLevelFilesAreRefusedByEveryToolThatReadsThem) {
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    // 1e309 is beyond the largest double, about 1.8e308, and must be refused even under a key
    // named "unread". 400 sevens overflow as well. The last text is 2 << 20 = 2097152 spaces,
    // twice the 1048576 limit its message quotes.
    const Case cases[] = {
        {"overflow.txt", R"({"tube_count":3,"unread":1e309})", "out of range"},
        {"digits.txt", "{\"tube_count\":" + std::string(400, '7') + "}", "out of range"},
        {"large.txt", std::string(2 << 20, ' '), "more than the 1048576"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir_ / c.file;
        { std::ofstream(file, std::ios::binary) << c.text; }
        // Each file goes through both readers, the solver and the board picture, which have to
        // refuse it alike.
        for (const std::string& run :
             {"solve " + file.string(), "--headless --board " + file.string() + " --pour 0 1 --at 0.5 " +
                                            data() + " --screenshot " + (dir_ / "x.png").string()}) {
            const Outcome r = Decant(run);
            // Only the first 400 characters are shown on failure, so output that repeats a huge
            // file cannot flood the report.
            EXPECT_EQ(r.code, 1) << run << "\n" << r.out.substr(0, 400);
            EXPECT_NE(r.out.find(c.message), std::string::npos) << run << "\n" << r.out.substr(0, 400);
            // Only the stem is looked for, "digits" for digits.txt, so the message may leave out
            // the folder and the extension.
            EXPECT_NE(r.out.find(fs::path(c.file).stem().string()), std::string::npos) << run;
        }
    }
}

// decant-levels answers each puzzle-only level command as the game's binary does: the same output, exit
// code and files, for a shipped level, an unsolvable and a damaged one, a folder check and graded levels.
TEST_F(Cli, LevelToolWithoutTheGameAnswersAsTheGameDoes) {
    const std::string assets = std::getenv("DECANT_ASSETS");
    const fs::path unsolvable = dir_ / "stuck.txt";
    // Two full tubes of alternating colours and no spare: not one pour is possible.
    {
        std::ofstream(unsolvable)
            << R"({"tube_count":2,"empty":0,"balls":[{"color_id":0,"pos_x":0,"pos_y":0},{"color_id":1,"pos_x":0,"pos_y":1},{"color_id":0,"pos_x":0,"pos_y":2},{"color_id":1,"pos_x":0,"pos_y":3},{"color_id":1,"pos_x":1,"pos_y":0},{"color_id":0,"pos_x":1,"pos_y":1},{"color_id":1,"pos_x":1,"pos_y":2},{"color_id":0,"pos_x":1,"pos_y":3}]})";
    }
    const fs::path damaged = dir_ / "damaged.txt";
    { std::ofstream(damaged) << R"({"tube_count":3,"unread":1e309})"; }
    const fs::path levels = dir_ / "levels";
    fs::create_directories(levels);
    for (const char* name : {"0002.txt", "0003.txt", "0004.txt"})
        fs::copy_file(assets + "/Levels/" + name, levels / name);
    struct Case {
        std::string args;
        int code;
        std::string files;  // what the run writes, below the run's own data folder
    };
    const Case cases[] = {
        {"solve " + assets + "/Levels/0005.txt", 0, ""},
        {"solve " + unsolvable.string(), 1, ""},
        {"solve " + damaged.string(), 1, ""},
        {"solve", 2, ""},
        {"check-levels " + levels.string() + " --jobs 1", 0, "levels_report.csv"},
        {"--seed 7 generate --graded --from 2 --to 5 --jobs 1", 0, "Levels/0005.txt"},
        {"generate --graded --from 5", 2, ""},
    };
    for (const Case& c : cases) {
        const fs::path game = dir_ / "game", tool = dir_ / "tool";
        const Outcome g = Decant("--data-dir " + game.string() + " " + c.args);
        const Outcome t = DecantLevels("--data-dir " + tool.string() + " " + c.args);
        EXPECT_EQ(g.code, c.code) << c.args << "\n" << g.out.substr(0, 400);
        EXPECT_EQ(t.code, g.code) << c.args << "\n" << t.out.substr(0, 400);
        // The data folders differ by name; the time a run took and how often its progress bar was
        // drawn are its own.
        auto same = [&](std::string out) {
            for (const std::string& from : {game.string(), tool.string()})
                for (size_t at; (at = out.find(from)) != std::string::npos;)
                    out.replace(at, from.size(), "DATA");
            out = std::regex_replace(out, std::regex("\r\\[[# ]*\\] [0-9]+/[0-9]+"), "");
            return std::regex_replace(out, std::regex("[0-9.]+ s on"), "T s on");
        };
        EXPECT_EQ(same(t.out), same(g.out)) << c.args;
        if (!c.files.empty()) {
            ASSERT_TRUE(fs::exists(game / c.files)) << c.args;
            EXPECT_EQ(Slurp(tool / c.files), Slurp(game / c.files)) << c.args;
        }
        fs::remove_all(game);
        fs::remove_all(tool);
    }
    // The plain generator drives a scene of the game: the tool sends it there.
    const Outcome plain = DecantLevels("--data-dir " + (dir_ / "tool").string() + " generate");
    EXPECT_EQ(plain.code, 2);
    EXPECT_NE(plain.out.find("decant generate"), std::string::npos) << plain.out;
}

// With every level won there is nothing to autoplay: it says so and fails at once.
TEST_F(Cli, AutoplayAfterTheLastLevelFailsAtOnceWithAMessage) {
    // One real win creates the store with its usual contents, so only the level has to be changed
    // below.
    ASSERT_EQ(Decant("--headless autoplay 1 " + data()).code, 0);
    const std::string db = (dir_ / "prefs.sqlite3").string();
    ASSERT_TRUE(Prefs::Open(db));
    // This has to lie past the last level's 0-based number; a library that grows beyond 2021
    // levels needs a larger value here.
    Prefs::SetInt("currentLevel", 2021);
    // Closed before the next run, so that the binary does not meet a store this process still
    // holds open.
    Prefs::Close();
    const Outcome r = Decant("--headless autoplay 3 " + data());
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("every level is complete"), std::string::npos) << r.out;
    EXPECT_NE(Decant("prefs list " + data()).out.find("currentLevel\tint\t2021"), std::string::npos)
        << "the stored level is neither clamped nor reset";
}

TEST_F(Cli, HeadlessScreenshotIsRepeatableWithTheSoftwareRenderer) {
    const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
    const std::string common = "--headless --software --seed 7 --frames 90 " + data() + " --screenshot ";
    ASSERT_EQ(Decant(common + a.string()).code, 0);
    // The first run may have stored something, so the store goes and the second run starts from
    // the same state.
    fs::remove(dir_ / "prefs.sqlite3");
    ASSERT_EQ(Decant(common + b.string()).code, 0);
    const std::string pa = Slurp(a), pb = Slurp(b);
    // Without this, two missing pictures would both read as empty and compare equal.
    ASSERT_GT(pa.size(), 1000u);
    // A PNG starts with one non-text byte, so the letters are at positions 1 to 3.
    EXPECT_EQ(pa.substr(1, 3), "PNG");
    EXPECT_EQ(pa, pb);
}

// A landscape picture keeps the asked size: the portrait game sits pillarboxed inside it.
TEST_F(Cli, LandscapePicturesKeepTheirSizeWithThePanelOpen) {
    const fs::path shot = dir_ / "wide.png";
    ASSERT_EQ(Decant("--headless --software --size 2048x1536 --open shop --frames 150 " + data() +
                     " --screenshot " + shot.string())
                  .code,
              0);
    const std::string png = Slurp(shot);
    // The signature takes 8 bytes and the first chunk's length and type 8 more, putting width at
    // 16 to 19 and height at 20 to 23; 24 bytes must exist before they are read.
    ASSERT_GT(png.size(), 24u);
    // PNG numbers are stored high byte first. The casts stop a byte of 0x80 or more from being
    // sign-extended into the other bits; 2048 is 00 00 08 00, so 8 << 8.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 2048u);
    EXPECT_EQ(be32(20), 1536u);
}

TEST_F(Cli, AutoplayWinsTheFirstLevelsThroughRealTaps) {
    const Outcome r = Decant("--headless autoplay 4 --seed 3 " + data());
    ASSERT_EQ(r.code, 0) << r.out;
    for (int level = 1; level <= 4; ++level)
        EXPECT_NE(r.out.find("level " + std::to_string(level) + ": "), std::string::npos) << r.out;
    // Progress survives: the next run starts from level 5.
    const Outcome next = Decant("--headless autoplay 1 --seed 3 " + data());
    ASSERT_EQ(next.code, 0) << next.out;
    EXPECT_NE(next.out.find("level 5: "), std::string::npos) << next.out;
}

TEST_F(Cli, EditorRefusesBadArguments) {
    for (const char* c : {"editor --level", "editor --level 0", "editor --level ../x", "editor --level 1e9",
                          "editor --level 100000", "editor x"}) {
        const Outcome r = Decant(std::string(c) + " --headless " + data());
        EXPECT_EQ(r.code, 2) << c << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: decant"), std::string::npos) << c;
    }
    // The data folder was passed every time, so its missing Levels folder shows the refusal came
    // before anything was created.
    EXPECT_FALSE(fs::exists(dir_ / "Levels"));
}

TEST_F(Cli, EditorPictureShowsTheOpenedLevelAndIsRepeatable) {
    fs::create_directories(dir_ / "Levels");
    // The file names count from 0 while --level counts from 1: level 6 is 0005.txt.
    fs::copy_file(fs::path(std::getenv("DECANT_ASSETS")) / "Levels" / "0005.txt",
                  dir_ / "Levels" / "0005.txt");
    const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
    const std::string common =
        "editor --level 6 --headless --software --size 540x960 --frames 30 " + data() + " --screenshot ";
    ASSERT_EQ(Decant(common + a.string()).code, 0);
    ASSERT_EQ(Decant(common + b.string()).code, 0);
    const std::string pa = Slurp(a);
    ASSERT_GT(pa.size(), 1000u);
    EXPECT_EQ(pa.substr(1, 3), "PNG");
    EXPECT_EQ(pa, Slurp(b));  // the solver's answer is in both pictures, not raced against the frames
    EXPECT_NE(Slurp(dir_ / "decant.log").find("exist"), std::string::npos);
    // Opening never writes: the level is as it was, and nothing else appeared in the folder.
    EXPECT_EQ(Slurp(dir_ / "Levels" / "0005.txt"),
              Slurp(fs::path(std::getenv("DECANT_ASSETS")) / "Levels" / "0005.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "Levels"), fs::directory_iterator{}), 1);
}

namespace {
// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& p) {
    const std::string s = Slurp(p);
    // A missing or cut-off picture gives 0 by 0, which fails the size comparison instead of
    // reading past the end.
    if (s.size() < 24 || s.substr(1, 3) != "PNG") return {0, 0};
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(s[at]) << 24) | (static_cast<unsigned char>(s[at + 1]) << 16) |
               (static_cast<unsigned char>(s[at + 2]) << 8) | static_cast<unsigned char>(s[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}
}  // namespace

TEST_F(Cli, ChosenSizeIsThePictureSizeInEveryMode) {
    // Six colour tubes and two spare ones, so tube 4 can pour into tube 7.
    const std::string board = std::string(DECANT_BUILD_ASSETS) + "/Levels/0019.txt";
    // Tall phones wider and narrower than the game's own 1080 pixels.
    struct Case {
        const char* name;
        std::string args;
        int w, h;
    } cases[] = {
        {"start screen", "--frames 1", 1440, 3200},
        {"a level", "--frames 150", 1440, 3200},
        {"autoplay", "autoplay 1", 720, 1280},
        {"board", "--board " + board + " --pour 4 7 --at 0.5", 1170, 2532},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        fs::remove_all(dir_ / "data");
        const fs::path shot = dir_ / "shot.png";
        fs::remove(shot);
        const Outcome r = Decant("--headless --software --size " + size + " --data-dir " +
                                 (dir_ / "data").string() + " " + c.args + " --screenshot " + shot.string());
        ASSERT_EQ(r.code, 0) << c.name << " " << size << "\n" << r.out;
        EXPECT_EQ(PngSize(shot), std::make_pair(c.w, c.h)) << c.name << " at " << size;
    }
}

TEST_F(Cli, WithoutADisplayTheAdviceNamesTheProgramAsStarted) {
    const std::string bin = std::getenv("DECANT_BIN") ? std::getenv("DECANT_BIN") : "decant";
    // Decant always sets the dummy video driver, and TestEnvironment puts it in the environment
    // too, so this test builds its own command and strips those variables. env then runs the
    // binary and hands its exit code on.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DECANT_SOFTWARE " + bin +
                            " " + data() + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << r.out;
    EXPECT_NE(r.out.find("No display found"), std::string::npos) << r.out;
    // The suggested command runs this very program: xvfb-run gets the path it was started by.
    EXPECT_NE(r.out.find("xvfb-run -a " + bin + ")"), std::string::npos) << r.out;
    // The suggestion is only usable if this is a real path, so a bare command name found through
    // the search path would fail here.
    EXPECT_TRUE(fs::exists(bin)) << bin;
}
