// Packaged text resources. Reads whole files on the calling thread; the level library is a few
// thousand small texts read over several frames, so nothing here caches.
#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace {
std::mutex g_mutex;
std::string g_root;  // empty: the packaged assets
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
    const std::string path = Root() + "/" + name + ".txt";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

std::optional<size_t> Resources::Size(const std::string& name) {
    if (!IsSafeName(name)) return std::nullopt;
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
}

std::string Resources::Root() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_root.empty()) return g_root;
    }
    return Platform::AssetsPath();
}
