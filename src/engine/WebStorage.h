// The browser build keeps the data folder in IndexedDB: the page mounts it before the game starts,
// and after any frame in which the preference store changed on disk this hands the change back to
// the page to write out. Nothing to do on the desktop, where the files are the storage.
#pragma once

class WebStorage {
public:
    // Called once per frame after the frame ran; cheap when nothing changed.
    static void AfterFrame();
};
