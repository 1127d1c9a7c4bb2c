// Reads the association lists only: nothing is run, and a missing or unreadable list counts as none.
#include "engine/services/SchemeHandlers.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Unset and set-but-empty come back alike as an empty string, so callers need to test only
// empty().
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Order is kept, because the callers search in it: "/a:b::/c" gives "/a" and "/c".
std::vector<std::string> SplitColons(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ':');)
        if (!part.empty() && part[0] == '/') out.push_back(part);  // relative entries are ignored
    return out;
}

// Every list that may name a handler, most specific first.
std::vector<std::string> AssociationLists() {
    const std::string home = Env("HOME");
    std::string configHome = Env("XDG_CONFIG_HOME");
    // When HOME is empty too, the folder stays empty and is skipped below, instead of becoming
    // "/.config" at the root.
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    std::string dataHome = Env("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
    std::string dataDirs = Env("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";

    std::vector<std::string> lists;
    if (!configHome.empty()) lists.push_back(configHome + "/mimeapps.list");
    std::vector<std::string> data = SplitColons(dataDirs);
    // The user's own folder goes ahead of the system ones. With only HOME set, the result is one
    // list under .config and two under each of three data folders, seven in all.
    if (!dataHome.empty()) data.insert(data.begin(), dataHome);
    for (const std::string& dir : data) {
        lists.push_back(dir + "/applications/mimeapps.list");
        lists.push_back(dir + "/applications/mimeinfo.cache");
    }
    return lists;
}

// A file that cannot be opened yields no lines, so the answer is false without a separate check.
bool ListNames(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // Without this, a section line ending in a carriage return would not equal the name
        // compared below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            section = line;
            continue;
        }
        if (section == "[Removed Associations]") continue;
        // The key ends in "=", so "market" does not match a line for "market2". A line shorter
        // than the key compares unequal.
        if (line.compare(0, key.size(), key) != 0) continue;
        // "x-scheme-handler/market=app.desktop;" with at least one application named.
        const std::string value = line.substr(key.size());
        // A value such as ";" names no application, so the search goes on with the next line.
        for (char c : value)
            if (c != ';' && !std::isspace(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

}  // namespace

bool SchemeHandlers::HasHandler(const std::string& scheme) {
    if (scheme.empty()) return false;
    // Characters such as "=" or a line break would alter the key built below, so they are refused.
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    const std::string key = "x-scheme-handler/" + scheme + "=";
    for (const std::string& list : AssociationLists())
        if (ListNames(list, key)) return true;
    return false;
}
