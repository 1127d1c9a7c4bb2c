// Watches the preference store's files and asks the page to write the data folder back to IndexedDB
// after a commit (the page's decantSync queues one more write when one is already running).
#include "engine/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "engine/Prefs.h"

namespace {
long long Stamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec + st.st_size;
}
long long g_seen = -2;
}  // namespace

void WebStorage::AfterFrame() {
    const std::string path = Prefs::Path();
    if (path.empty()) return;
    const long long now = Stamp(path) ^ (Stamp(path + "-journal") << 1);
    if (now == g_seen) return;
    const bool first = g_seen == -2;
    g_seen = now;
    if (first) return;  // the store as it was read at start needs no writing back
    EM_ASM(if (typeof decantSync == 'function') decantSync(););
}
#else
void WebStorage::AfterFrame() {}
#endif
