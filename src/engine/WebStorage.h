// The browser build keeps the data folder in IndexedDB: the page mounts it before the game starts,
// and every change the preference store commits is handed to the page at once to write out (a win is
// in the browser's storage a few milliseconds after it is stored). Nothing to do on the desktop.
#pragma once

class WebStorage {
public:
    // Hooks the preference store's commits up to the page; call once the store is open.
    static void Start();
};
