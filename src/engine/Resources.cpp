// Packaged text resources. Reads whole files on the calling thread; the level library is a few
// thousand small texts read over several frames, so nothing here caches, except a folder shipped as
// one pack: that is read once, at its first use, and kept.
#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/ResourcePack.h"

namespace {
std::mutex g_mutex;
std::string g_root;  // empty: the packaged assets
// Each folder asked for so far under the current root: its pack when the folder ships as one
// ("<root>/<folder>.pack" with no folder beside it), or nullptr when its files are read one by one
// (a damaged pack reads as an empty folder).
std::map<std::string, std::shared_ptr<const ResourcePack>> g_packs;

std::shared_ptr<const ResourcePack> PackOf(const std::string& root, const std::string& folder) {
    const std::string dir = root + "/" + folder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (auto it = g_packs.find(dir); it != g_packs.end()) return it->second;
    }
    std::shared_ptr<const ResourcePack> pack;
    std::error_code ec;
    const std::string file = dir + ".pack";
    if (!std::filesystem::is_directory(dir, ec) && std::filesystem::is_regular_file(file, ec)) {
        std::string error;
        if (std::optional<ResourcePack> read = ResourcePack::Read(file, error))
            pack = std::make_shared<const ResourcePack>(std::move(*read));
        else {
            Log::Error("The resource pack " + file + " cannot be used (" + error + "); the texts of " +
                       folder + " are missing.");
            pack = std::make_shared<const ResourcePack>();
        }
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_packs.emplace(dir, std::move(pack)).first->second;
}

// `name` as a folder and the text's name in it ("Levels/0001": "Levels" and "0001"); no folder for a
// name at the top of the root.
std::pair<std::string, std::string> Split(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {"", name};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

// The pack that holds `name`'s folder, when that folder ships as one.
std::shared_ptr<const ResourcePack> PackFor(const std::string& name, std::string& stem) {
    auto [folder, text] = Split(name);
    stem = std::move(text);
    return folder.empty() ? nullptr : PackOf(Resources::Root(), folder);
}
}  // namespace

bool Resources::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    // A drive or scheme prefix ("C:", "file:") would also leave the folder on some systems.
    if (name.find(':') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    if (!IsSafeName(name)) {
        std::string shown;
        for (unsigned char c : name) shown += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
        Log::Warning("Refused resource name \"" + shown +
                     "\": resource names are relative to the assets folder and may not contain \"..\".");
        return std::nullopt;
    }
    std::string text;
    std::string stem;
    if (const auto pack = PackFor(name, stem)) {
        std::optional<std::string> packed = pack->Find(stem);
        if (!packed) return std::nullopt;
        text = std::move(*packed);
    } else {
        const std::string path = Root() + "/" + name + ".txt";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
    }
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

std::optional<size_t> Resources::Size(const std::string& name) {
    if (!IsSafeName(name)) return std::nullopt;
    std::string stem;
    if (const auto pack = PackFor(name, stem)) {
        return pack->SizeOf(stem);
    }
    const std::string path = Root() + "/" + name + ".txt";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<size_t>(size);
}

std::vector<std::string> Resources::Names(const std::string& folder) {
    std::vector<std::string> names;
    if (!IsSafeName(folder)) return names;
    if (const auto pack = PackOf(Root(), folder)) return pack->Names();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Root() + "/" + folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        std::error_code typeError;
        if (path.extension() == ".txt" && it->is_regular_file(typeError))
            names.push_back(path.stem().string());
    }
    return names;
}

void Resources::SetRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = dir;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_packs.clear();
}

std::string Resources::Root() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_root.empty()) return g_root;
    }
    return Platform::AssetsPath();
}
