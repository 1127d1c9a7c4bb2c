// Hands each commit of the preference store to the page (decantStoreChanged in web/shell.html), which
// copies the store's files into IndexedDB in one transaction, queueing one more copy when one is running.
#include "engine/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/Prefs.h"

namespace {
// Runs on whichever thread committed; the page's copy runs on the main thread, after the commit.
void Committed() {
    MAIN_THREAD_ASYNC_EM_ASM(if (typeof decantStoreChanged == 'function') decantStoreChanged(););
}
}  // namespace

void WebStorage::Start() {
    const std::string path = Prefs::Path();
    if (path.empty()) return;  // the store lives in memory: nothing to keep
    EM_ASM(
        {
            if (typeof decantStoreOpened == 'function') decantStoreOpened(UTF8ToString($0));
        },
        path.c_str());
    Prefs::SetCommitHook(Committed);
}
#else
void WebStorage::Start() {}
#endif
