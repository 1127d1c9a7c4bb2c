// dlopen by full path only, so nothing on the library path or in the working folder can stand in for
// one of the game's modules. The browser build links everything in and has no modules.
#include "engine/LoadableModule.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <dlfcn.h>

#include <utility>

LoadableModule::LoadableModule(std::string fileName, std::string entryName)
    : fileName_(std::move(fileName)), entryName_(std::move(entryName)) {}

std::vector<std::string> LoadableModule::DefaultFolders() {
    std::vector<std::string> folders;
    if (char* base = SDL_GetBasePath()) {
        folders.emplace_back(base);
        SDL_free(base);
    }
#ifdef DECANT_MODULE_DIR
    folders.emplace_back(DECANT_MODULE_DIR "/");
#endif
    return folders;
}

void LoadableModule::LookOnlyIn(std::vector<std::string> folders) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_ = std::move(folders);
    tried_ = false;
    entry_ = nullptr;
    error_.clear();
}

void* LoadableModule::Entry(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tried_) {
        tried_ = true;
        for (std::string folder : folders_.empty() ? DefaultFolders() : folders_) {
            // A bare name would be looked up on the library path, a relative one from the working folder.
            if (folder.empty() || folder.front() != '/') continue;
            if (folder.back() != '/') folder += '/';
            const std::string path = folder + fileName_;
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            // Of several failures the first folder's is told: that is where the module belongs.
            if (!handle) {
                if (error_.empty()) error_ = dlerror();
                continue;
            }
            entry_ = dlsym(handle, entryName_.c_str());
            if (entry_) {
                error_.clear();
                break;
            }
            if (error_.empty()) error_ = path + " has no " + entryName_ + " in it";
            dlclose(handle);
        }
        if (!entry_ && error_.empty()) error_ = "no " + fileName_ + " found";
    }
    if (!entry_ && error) *error = error_;
    return entry_;
}

#endif  // __EMSCRIPTEN__
