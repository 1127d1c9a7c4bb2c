// Desktop social SDK: log lines only.
#include "engine/services/DesktopSocialSdk.h"

#include "engine/Log.h"

// Notes initialisation in a flag and logs each request; ActivateApp does not depend on Init having
// run.
void DesktopSocialSdk::Init() {
    initialized_ = true;
    Log::Info("Social SDK: initialised (desktop, nothing is sent)");
}

void DesktopSocialSdk::ActivateApp() {
    Log::Info("Social SDK: app activated (desktop, nothing is sent)");
}
