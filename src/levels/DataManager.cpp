// Level library loading and the progress store. The library is read in random batches over several
// frames so the progress bar moves; progress and the balance live only in the preference store.
#include "levels/DataManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Extension.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "levels/DailyPuzzle.h"
#include "levels/LevelPlayer.h"
#include "levels/LevelProgress.h"
#include "levels/StarRule.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelRules.h"

namespace {
constexpr const char* kCurrentLevelKey = "currentLevel";
constexpr const char* kWaterDropKey = "waterDrop";
constexpr int kStartScene = 0;
// The daily puzzle is no level of the library: the play controller gets this number for it.
constexpr int kDailyLevel = -1;
constexpr const char* kDailyLabel = "DAILY";

std::string BestPoursKey(int level) {
    return "bestPours" + std::to_string(level);
}

// The most level numbers the library reads: far beyond any shipped library, so a stray file named with
// a huge number cannot make the load walk millions of missing levels.
constexpr int kMostLevels = 100000;

// One past the highest level number among the library's files; the numbers below it that have no file
// are gaps, passed over like unreadable levels. Only names the game itself would ask for count.
int LibraryEnd() {
    int end = 0;
    for (const std::string& stem : Resources::Names("Levels")) {
        if (stem.empty() || stem.size() > 6 || stem.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int n = std::stoi(stem);
        if (n < kMostLevels && Extension::ConvertToStt(n, 4) == stem) end = std::max(end, n + 1);
    }
    return end;
}

// One level resource as the library meets it: missing, refused without being read (far too large,
// unreadable), or its text.
struct LevelResource {
    bool present = false;
    std::string text;
    std::string refused;
};

LevelResource ReadLevel(int n) {
    const std::string number = Extension::ConvertToStt(n, 4);
    const std::string name = "Levels/" + number;
    LevelResource r;
    const std::optional<size_t> size = Resources::Size(name);
    if (!size) return r;
    r.present = true;
    r.refused = LevelFile::TooLarge(*size, number);
    if (!r.refused.empty()) return r;
    std::optional<std::string> text = Resources::LoadText(name);
    if (text)
        r.text = std::move(*text);
    else
        r.refused = "level " + number + ": the file cannot be read";
    return r;
}

// Levels read ahead by PrefetchLibrary, taken (moved out) by the next library load.
std::mutex g_prefetchLock;
// A level as the load takes it: missing, or parsed with what makes it unplayable (empty when it plays).
struct ReadLevelResult {
    bool missing = false;
    LevelParseResult parsed;
    std::string unplayable;
};
std::vector<ReadLevelResult> g_prefetched;
size_t g_prefetchTaken = 0;
std::string g_prefetchRoot;  // where they were read from: a library read elsewhere is not taken

// Level n read and parsed (a refused resource is an error without a level).
ReadLevelResult ReadAndParse(int n) {
    const LevelResource resource = ReadLevel(n);
    ReadLevelResult r;
    if (!resource.present) {
        r.missing = true;
        return r;
    }
    if (resource.refused.empty())
        r.parsed = LevelFile::Parse(resource.text, Extension::ConvertToStt(n, 4));
    else
        r.parsed.error = resource.refused;
    if (r.parsed.level) r.unplayable = LevelRules::Describe(LevelRules::Problems(*r.parsed.level));
    return r;
}

// Level n of the library as the load meets it: from the read-ahead when it holds n, else read now;
// nothing past the last level. `end` is the library's end once known (-1 before it was looked up).
std::optional<ReadLevelResult> NextLevel(int n, int& end) {
    {
        std::lock_guard<std::mutex> lock(g_prefetchLock);
        if (!g_prefetched.empty() && g_prefetchRoot != Resources::Root()) g_prefetched.clear();
        if (static_cast<size_t>(n) < g_prefetched.size()) {
            g_prefetchTaken = static_cast<size_t>(n) + 1;
            return std::move(g_prefetched[static_cast<size_t>(n)]);
        }
        if (!g_prefetched.empty() && g_prefetchTaken == g_prefetched.size()) {
            g_prefetched.clear();  // the read-ahead covered the whole library
            g_prefetchTaken = 0;
            return std::nullopt;
        }
    }
    if (end < 0) end = LibraryEnd();
    if (n >= end) return std::nullopt;
    return ReadAndParse(n);
}

// "level 0004" or "levels 0004 to 0009", for a run of missing levels.
std::string LevelRun(int first, int last) {
    if (first == last) return "level " + Extension::ConvertToStt(first, 4) + " is missing; it is skipped";
    return "levels " + Extension::ConvertToStt(first, 4) + " to " + Extension::ConvertToStt(last, 4) +
           " are missing; they are skipped";
}
}  // namespace

void DataManager::PrefetchLibrary() {
    const std::string root = Resources::Root();
    std::vector<ReadLevelResult> levels;
    const int end = LibraryEnd();
    for (int n = 0; n < end; ++n) levels.push_back(ReadAndParse(n));
    std::lock_guard<std::mutex> lock(g_prefetchLock);
    g_prefetched = std::move(levels);
    g_prefetchTaken = 0;
    g_prefetchRoot = root;
}

// ---- stored progress -----------------------------------------------------------------------

int DataManager::StoredCurrentLevel() {
    const int stored = Prefs::GetInt(kCurrentLevelKey, 0);
    if (stored >= 0) return stored;
    // The game never writes a negative level; a damaged or hand-edited store starts over at level 1.
    Log::Info("currentLevel " + std::to_string(stored) + " is negative; starting again from level 0");
    Prefs::SetInt(kCurrentLevelKey, 0);
    return 0;
}

void DataManager::setCurrentLevel(int value) {
    Prefs::SetInt(kCurrentLevelKey, value);
}

int DataManager::waterDrop() const {
    const int stored = Prefs::GetInt(kWaterDropKey, 0);
    if (stored >= 0) return stored;
    // A negative balance would refuse every later payment; read it as an empty purse instead.
    Log::Info("waterDrop " + std::to_string(stored) + " is negative; the balance reads as 0");
    Prefs::SetInt(kWaterDropKey, 0);
    return 0;
}

bool DataManager::AddWaterDrop(int amount) {
    const int64_t sum = static_cast<int64_t>(waterDrop()) + amount;
    if (sum < 0 || sum > INT32_MAX) return false;
    Prefs::SetInt(kWaterDropKey, static_cast<int>(sum));
    if (onWaterDropChanged.HasSubscribers()) onWaterDropChanged.Invoke();
    return true;
}

// ---- levels --------------------------------------------------------------------------------

bool DataManager::isBroken(int level) const {
    return level >= 0 && level < static_cast<int>(_broken.size()) && _broken[level];
}

int DataManager::playableFrom(int level) const {
    const int count = static_cast<int>(_levelDatas.size());
    while (level < count && isBroken(level)) ++level;
    return level;
}

int DataManager::progressLevel() const {
    return playableFrom(StoredCurrentLevel());
}

int DataManager::currentLevel() const {
    return playableFrom(_replaying ? *_replaying : StoredCurrentLevel());
}

void DataManager::LoadCurrentLevel() {
    if (_daily) {
        if (LevelPlayer* player = LevelPlayer::current()) {
            player->LoadLevel(_daily->level, kDailyLevel);
            player->ShowLevelLine(kDailyLabel);
        }
        return;
    }
    const int count = static_cast<int>(_levelDatas.size());
    int c = currentLevel();
    if (c >= count && _replaying) {
        // Played again past the last level: back to where the stored progress stands.
        _replaying.reset();
        c = currentLevel();
    }
    if (c >= count) {
        if (_loaded) showComplete();
        return;
    }
    const int stored = StoredCurrentLevel();
    if (!_replaying && c != stored && _reportedPassOver != stored) {
        // Passed over for this run only: the stored progress moves when a level is won, never here,
        // so a library that cannot be read today costs the player nothing tomorrow.
        _reportedPassOver = stored;
        Log::Info("level " + std::to_string(stored) + " cannot be played; moving on to level " +
                  std::to_string(c));
    }
    if (LevelPlayer* player = LevelPlayer::current()) player->LoadLevel(_levelDatas[c], c);
}

void DataManager::showComplete() {
    const int count = static_cast<int>(_levelDatas.size());
    if (LevelPlayer* player = LevelPlayer::current())
        player->ClearBoard(count > 0 ? "ALL LEVELS DONE" : "NO LEVELS");
    if (showCompletePanel) showCompletePanel(count);
}

bool DataManager::ReplayLevel(int level) {
    const int count = static_cast<int>(_levelDatas.size());
    if (!_loaded || level < 0 || level >= count || isBroken(level)) return false;
    const int progress = playableFrom(StoredCurrentLevel());
    if (level > progress) return false;  // not reached yet
    _daily.reset();
    if (level == progress) {
        _replaying.reset();  // the current level is simply played
    } else {
        _replaying = level;
        Log::Info("playing level " + std::to_string(level) + " again");
    }
    LoadCurrentLevel();
    return true;
}

void DataManager::PrepareDaily(int64_t day) {
    const int difficulty = DailyPuzzle::DifficultyLevel(StoredCurrentLevel());
    if (day < 0 || (_preparedDaily.valid() && _preparedDay == day && _preparedDifficulty == difficulty))
        return;
    const int player = StoredCurrentLevel();
    // Urgent: the player is reading the card and about to play it.
    _preparedDaily = WorkerPool::Shared().Start<LevelData>(
        [day, player] { return DailyPuzzle::Generate(day, player); }, WorkerPool::Priority::High);
    _preparedDay = day;
    _preparedDifficulty = difficulty;
}

bool DataManager::DailyReady(int64_t day) {
    PrepareDaily(day);
    return _preparedDaily.valid() && _preparedDay == day && _preparedDaily.ready();
}

bool DataManager::PlayDaily(int64_t day) {
    if (!_loaded || day < 0) return false;
    PrepareDaily(day);
    _daily = Daily{day, _preparedDaily.Get()};
    Log::Info("playing the daily puzzle of day " + std::to_string(day));
    LoadCurrentLevel();
    return true;
}

DataManager::PlayKind DataManager::playKind() const {
    if (_daily) return PlayKind::Daily;
    return _replaying ? PlayKind::Replay : PlayKind::Progress;
}

void DataManager::FinishCurrentLevel() {
    if (_daily) {
        _daily.reset();  // the stored progress stays; "next" goes back to it
        return;
    }
    const int c = currentLevel();
    Log::Info("level cu " + std::to_string(c));
    if (_replaying) {
        // A level played again moves on in memory; once that catches up with the stored progress,
        // play is the player's own again and the next win moves it.
        _replaying = c + 1;
        if (playableFrom(c + 1) >= playableFrom(StoredCurrentLevel())) _replaying.reset();
    } else if (c < INT_MAX) {
        setCurrentLevel(c + 1);
    }
    Log::Info("level moi " + std::to_string(currentLevel()));
}

DataManager::WinRecord DataManager::RecordWin(int level, int pours, int fewestPours, int collected) {
    WinRecord r;
    r.kind = playKind();
    r.stars = StarRule::ForWin(pours, fewestPours);
    collected = std::max(0, collected);
    if (r.kind == PlayKind::Daily) {
        const int64_t day = _daily->day;
        if (DailyPuzzle::RecordWin(day)) {
            r.dailyBonus = std::max(0, dailyBonus);
            r.paid =
                static_cast<int>(std::min<int64_t>(static_cast<int64_t>(collected) + r.dailyBonus, INT_MAX));
        }
        r.streak = DailyPuzzle::StreakOn(day);
        FinishCurrentLevel();
    } else {
        r.previousStars = LevelProgress::Stars(level);
        FinishCurrentLevel();
        RecordPours(level, pours);
        r.starsRaised = LevelProgress::RecordStars(level, r.stars);
        r.paid = r.kind == PlayKind::Progress || r.starsRaised ? collected : 0;
    }
    LevelProgress::CountWin(fewestPours >= 1 && pours <= fewestPours);
    if (!AddWaterDrop(r.paid)) r.paid = 0;
    return r;
}

int DataManager::BestPours(int level) {
    const int stored = Prefs::GetInt(BestPoursKey(level), 0);
    return stored > 0 ? stored : -1;  // a win takes at least one pour: 0 or less was never written
}

void DataManager::RecordPours(int level, int pours) {
    if (level < 0 || pours < 1) return;
    const int best = BestPours(level);
    if (best < 0 || pours < best) Prefs::SetInt(BestPoursKey(level), pours);
}

void DataManager::click(bool increase) {
    const int c = currentLevel();
    const int count = static_cast<int>(_levelDatas.size());
    int next = c;
    if (_replaying) return;  // the developer steps the stored progress, not a level played again
    if (increase) {
        if (c < count) next = c + 1;
    } else if (c >= 1) {
        next = c - 1;
        while (next > 0 && isBroken(next)) --next;
        if (isBroken(next)) next = c;
    }
    if (next == c) return;
    setCurrentLevel(next);
    LoadCurrentLevel();
}

// ---- loading -------------------------------------------------------------------------------

void DataManager::Start() {
    if (!_services.get()) {
        // Opened without the start scene: its services are missing, so go back through it.
        SceneManager::LoadScene(kStartScene);
        return;
    }
    StartCoroutine(loadAllData());
}

Routine DataManager::loadAllData() {
    _loading = true;
    _loaded = false;
    if (loadingSlider) loadingSlider->maxValue = static_cast<float>(kLibrarySize);
    if (LevelPlayer* player = LevelPlayer::current()) player->ShowLevelLine("Loading The Levels");
    _levelDatas.clear();
    _broken.clear();
    int n = 0;
    int end = -1;
    // The first of a run of missing levels not reported yet: a run is one line, however long.
    std::optional<int> missingFrom;
    std::optional<ReadLevelResult> next = NextLevel(n, end);
    while (next) {
        const int r = Random::Range(1, 4);
        const int batch = r * r * 100;
        for (int i = 0; i < batch && next; ++i) {
            const std::string name = Extension::ConvertToStt(n, 4);
            LevelParseResult parsed = std::move(next->parsed);
            const std::string unplayable = std::move(next->unplayable);
            if (next->missing) {
                if (!missingFrom) missingFrom = n;
            } else if (missingFrom) {
                Log::Error(LevelRun(*missingFrom, n - 1));
                missingFrom.reset();
            }
            if (!next->missing && parsed.level && unplayable.empty()) {
                _levelDatas.push_back(std::move(*parsed.level));
                _broken.push_back(false);
            } else {
                // Keep its number taken, so every later level keeps its own; play passes over it.
                // A shipped level that is missing or cannot be read or played is a real fault of the
                // build: say so as an error (a run of missing levels once, above).
                if (!next->missing && !parsed.level)
                    Log::Error(parsed.error + "; level " + name + " is skipped");
                else if (!next->missing)
                    Log::Error("level " + name + " cannot be played (" + unplayable + "); it is skipped");
                _levelDatas.emplace_back();
                _broken.push_back(true);
            }
            ++n;
            next = NextLevel(n, end);
        }
        if (loadingSlider) loadingSlider->SetValue(static_cast<float>(n + 1));
        co_await NextFrame();
    }
    if (missingFrom) Log::Error(LevelRun(*missingFrom, n - 1));
    // A build (or a folder) without any level is a fault to name, not a player who finished them all.
    if (n == 0) Log::Error("the level library has no levels (" + Resources::Root() + "/Levels); nothing can be played");
    co_await Wait(Random::Range(0.2f, 0.5f));
    _loading = false;
    _loaded = true;
    finishLoadEvt.Invoke();
    LoadCurrentLevel();
}
