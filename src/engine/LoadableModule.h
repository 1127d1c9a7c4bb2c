// One of the game's own modules: a shared library built beside the game around a heavy platform library
// (ffmpeg, libcurl), opened the first time it is needed rather than mapped in at every launch.
#pragma once
#include <mutex>
#include <string>
#include <vector>

class LoadableModule {
public:
    // `fileName` is the module's file name (no folder), `entryName` the one symbol looked up in it.
    LoadableModule(std::string fileName, std::string entryName);

    // The entry point, opening the module on the first call; any thread. Null when no module could be
    // opened or it lacks the entry, and `error` (when given) then says why. The answer is kept: an open
    // module stays open for the rest of the run, and a missing one is not looked for again.
    void* Entry(std::string* error = nullptr);

    // The folders looked in, in order: the game's own, then the one it was built in (for tests and
    // benchmarks, which run from folders of their own). Never the library path or the working folder.
    static std::vector<std::string> DefaultFolders();

    // Tests: forget the answer, and look only in `folders` from the next Entry on (empty: the default
    // folders again). A module opened before stays mapped.
    void LookOnlyIn(std::vector<std::string> folders);

private:
    const std::string fileName_, entryName_;
    std::mutex mutex_;
    std::vector<std::string> folders_;  // empty: DefaultFolders()
    bool tried_ = false;
    void* entry_ = nullptr;
    std::string error_;
};
