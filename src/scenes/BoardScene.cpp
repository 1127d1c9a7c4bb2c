// The board scene and the board picture: the same tubes, pools and play controller as the game scene,
// without panels, services or the level library, so a pour can be looked at frame by frame.
#include "scenes/BoardScene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "art/Backgrounds.h"
#include "art/Palette.h"
#include "audio/SoundManager.h"
#include "engine/App.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "play/GamePlay.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelRules.h"
#include "scenes/TubeStyles.h"
#include "shop/ThemeManager.h"
#include "tubes/Tube.h"

namespace {
constexpr int kBackgroundOrder = -100;
constexpr const char* kDemoLevel = "Levels/0005";

// Dividing the width by 10.8 makes every background 10.8 units wide whatever its resolution: 1080
// pixels give 100 pixels per unit.
Sprite BackgroundSprite(const BackgroundArt& art) {
    Sprite s;
    s.texture = Texture::FromPixels(art.image.width, art.image.height, art.image.rgba, art.name);
    s.pixelsPerUnit = static_cast<float>(art.image.width) / 10.8f;
    return s;
}

// Always returns a level: a missing resource and one that does not parse both fall through to the
// board built by hand.
LevelData DemoLevel() {
    if (auto text = Resources::LoadText(kDemoLevel))
        if (auto parsed = LevelFile::Parse(*text, "0005")) return *parsed.level;
    // Without the packaged levels: three colours, two tubes to sort them in.
    LevelData level;
    level.tubeCount = 3;
    level.empty = 2;
    // Each colour appears exactly four times across the rows, enough to fill one tube, so the
    // board can be sorted. Entries are added tube by tube as colour, then tube and slot: t = 1, s
    // = 2 adds colour 0 at {1, 2}.
    const int colours[3][4] = {{0, 1, 2, 0}, {1, 2, 0, 1}, {2, 0, 1, 2}};
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 4; ++s) level.ballDatas.push_back({colours[t][s], {t, s}});
    return level;
}

// A tap as a player makes it: press, then release a frame later, through the event system.
void Tap(Vec2 world) {
    // Without a camera the world point is used as the pixel. The release is only queued on return,
    // so the caller has to step at least one more frame for it to be handled.
    const Camera* cam = Camera::main();
    const Vec2 px = cam ? cam->WorldToScreen(world) : world;
    Input::QueuePointerDown(px);
    World::Get().StepFrames(1);
    Input::QueuePointerUp(px);
}

// Measured from the tube's idle place rather than where it is now, so a tube that has moved does
// not shift the point.
Vec2 TapPoint(const Tube* t) {
    return t->idlePos + Vec2{0, -2.0f};
}
}  // namespace

// Creates the objects inside a BuildScope and asks for the level only after that scope has closed.
// The tubes therefore do not exist yet on return: callers must let frames run before they look at
// them.
void BuildBoard(const LevelData& level, int levelIndex) {
    GamePlay* play = nullptr;
    {
        BuildScope scope;
        // The cast keeps the division from being a whole-number one, which would turn 2400 by 1080
        // into 2. A screen with no width yet counts as 16:9.
        const float aspect =
            Screen::width() > 0 ? static_cast<float>(Screen::height()) / Screen::width() : 16.0f / 9.0f;

        auto* camObj = GameObject::Create("Main Camera");
        auto* cam = camObj->AddComponent<Camera>();
        // Scales the view's height with the aspect so its width stays 10.8 units: 16:9 gives a
        // size of 9.6, and 2400 by 1080 gives 12.
        cam->orthographicSize = aspect * 9.6f / 1.7777778f;
        cam->backgroundColor = Color::RGB8(30, 40, 60);

        auto* bgObj = GameObject::Create("Background");
        auto* bg = bgObj->AddComponent<SpriteRenderer>();
        bg->sortingOrder = kBackgroundOrder;
        const std::vector<BackgroundArt> backgrounds = Backgrounds::MakeAll();
        std::vector<Sprite> bgSprites;
        for (const BackgroundArt& art : backgrounds) bgSprites.push_back(BackgroundSprite(art));
        if (!bgSprites.empty()) bg->sprite = bgSprites[0];
        // A little taller than any phone's view, so no edge shows.
        bg->size = {10.8f, std::max(19.2f, 10.8f * aspect) + 0.4f};
        bg->coverScreen = true;
        AddEmptySpaceTap(bgObj);

        auto* themeObj = GameObject::Create("ThemeManager");
        auto* theme = themeObj->AddComponent<ThemeManager>();
        // The theme manager gets the renderer created above and the full list of backgrounds, of
        // which the first is already showing.
        theme->bgMesh = bg;
        theme->bgMaterials = bgSprites;
        theme->colors = Palette::Colors();

        auto* soundObj = GameObject::Create("SoundManager");
        auto* sourceObj = GameObject::Create("AudioSource", soundObj);
        auto* sound = soundObj->AddComponent<SoundManager>();
        sound->originAS = sourceObj->AddComponent<AudioSource>();

        auto* board = GameObject::Create("Board");
        board->transform().SetLocalPosition(Vec3(TubeStyles::kBoardOrigin));

        auto* playObj = GameObject::Create("GamePlay");
        play = playObj->AddComponent<GamePlay>();
        play->cameras = {cam};
        play->maxSpace = TubeStyles::kMaxSpace;
        play->tubePools = BuildTubePools(board);
    }
    // The level waits for the first frame: the controller must have woken (it starts with no tubes).
    play->Invoke([play, level, levelIndex] { play->LoadLevel(level, levelIndex); }, 0);
}

// Nothing is built here; the demo level is read each time the registered builder runs.
void RegisterBoardScene(int sceneNumber) {
    SceneManager::Register(sceneNumber, "board", [] { BuildBoard(DemoLevel()); });
}

// Returns 0 on success, 2 for arguments that do not fit and 1 when the level, the board, the pour
// or the picture fails. Everything that can be checked from the level and the arguments is checked
// before the world is touched.
int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath) {
    const LevelParseResult parsed = LevelFile::ReadFile(levelFile);
    if (!parsed) {
        std::fprintf(stderr, "decant: %s\n", parsed.error.c_str());
        return 1;
    }
    const LevelData& level = *parsed.level;
    const std::vector<std::string> problems = LevelRules::PlacementProblems(level);
    if (!problems.empty()) {
        std::fprintf(stderr, "decant: %s cannot be laid out as a board: %s\n", levelFile.c_str(),
                     LevelRules::Describe(problems).c_str());
        return 1;
    }
    // Widened before adding, so two large counts from a file cannot overflow. Five tubes plus two
    // empty ones give 7, so 0 to 6 are accepted.
    const long long count = static_cast<long long>(level.tubeCount) + level.empty;
    if (giver < 0 || giver >= count || receiver < 0 || receiver >= count) {
        std::fprintf(stderr, "decant: --pour %d %d: the level has tubes 0 to %lld\n", giver, receiver,
                     count - 1);
        return 2;
    }
    if (giver == receiver) {
        std::fprintf(stderr, "decant: --pour %d %d: a tube cannot pour into itself\n", giver, receiver);
        return 2;
    }
    if (atSeconds < 0) {
        std::fprintf(stderr, "decant: --at %g: the moment must not lie before the pour\n", atSeconds);
        return 2;
    }

    // Pictures are taken on the fixed clock, so the same command draws the same frame every time.
    Time::fixedClock = true;
    World& world = World::Get();
    BuildBoard(level);
    // The level is loaded by a deferred call, so frames have to pass before the tubes can be
    // counted.
    world.StepFrames(2);
    GamePlay* play = GamePlay::instance();
    // giver and receiver were checked against count, so this match is what makes them valid
    // indices into the tubes.
    if (!play || static_cast<long long>(play->tubes.size()) != count) {
        std::fprintf(stderr, "decant: the board did not come up with %lld tubes\n", count);
        return 1;
    }
    Tube* from = play->tubes[giver];
    Tube* to = play->tubes[receiver];
    Tap(TapPoint(from));
    // Twenty frames at 60 a second are about 0.33 s, which leaves a margin over the lift; the step
    // also handles the release that Tap queued.
    world.StepFrames(20);  // the lift takes 0.25 s
    if (play->giver != from) {
        std::fprintf(stderr, "decant: tube %d holds no water to pour\n", giver);
        return 1;
    }

    const Vec2 px = Camera::main() ? Camera::main()->WorldToScreen(TapPoint(to)) : TapPoint(to);
    Input::QueuePointerDown(px);
    world.StepFrames(1);  // the pour starts in this frame
    Input::QueuePointerUp(px);
    // Asked right after the frame that handled the press: a giver that is not busy by now has not
    // started pouring.
    if (!from->busy()) {
        std::fprintf(stderr, "decant: tube %d cannot pour into tube %d (no room, or another colour on top)\n",
                     giver, receiver);
        return 1;
    }
    // The last frame is held back for the step that draws the picture: 0.5 s is 30 frames, 29
    // stepped here and the 30th below.
    const int frames = static_cast<int>(std::lround(atSeconds * 60.0f));
    if (frames > 1) world.StepFrames(frames - 1);
    if (screenshotPath.empty()) {
        // With no picture to take, the frame held back is stepped here so the pour still reaches
        // the same moment.
        world.StepFrames(frames > 0 ? 1 : 0);
        return 0;
    }
    std::error_code ec;
    // An older picture is removed first, so that finding the file afterwards proves this run wrote
    // it. The error code keeps a failed removal from throwing.
    std::filesystem::remove(screenshotPath, ec);
    App::RequestScreenshot(screenshotPath);
    world.StepFrames(1);
    if (!std::filesystem::exists(screenshotPath)) {
        std::fprintf(stderr, "decant: the picture could not be written to %s\n", screenshotPath.c_str());
        return 1;
    }
    return 0;
}
