// Service registry: one slot per service, filled lazily with the desktop implementation.
#include "engine/services/Services.h"

#include <mutex>
#include <utility>

#include "engine/services/DesktopAnalytics.h"
#include "engine/services/DesktopAttribution.h"
#include "engine/services/DesktopDownloader.h"
#include "engine/services/DesktopReachability.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "engine/services/DesktopSocialSdk.h"
#include "engine/services/DesktopUrlOpener.h"
#include "engine/services/DesktopVibrator.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/services/WebAdNetwork.h"
#include "engine/services/WebVibrator.h"

namespace {

// One lock serves every slot. It is recursive because Get builds a service while holding it: a
// constructor that asks for another service locks again on the same thread, which a plain mutex
// does not allow.
std::recursive_mutex g_mutex;

// Pairs an interface with the implementation built when nothing else was installed. A null
// `service` means "not made yet", the state at start, after Set(nullptr) and after Shutdown.
template <class Interface, class Desktop>
struct Slot {
    std::unique_ptr<Interface> service;

    // The lock covers the lookup and the creation, not the use of the result: the reference
    // dangles once Set replaces or clears this slot, so ask again rather than keep it. If the
    // constructor throws, the slot stays empty and the next call tries again.
    Interface& Get() {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        if (!service) service = std::make_unique<Desktop>();
        return *service;
    }
    void Set(std::unique_ptr<Interface> replacement) {
        std::unique_ptr<Interface> old;
        {
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            // Moving the old service out first keeps the next assignment from destroying it under
            // the lock, where joining a worker that is itself waiting for g_mutex would never end.
            old = std::move(service);
            service = std::move(replacement);
        }
        // `old` is destroyed here, outside the lock: it may join a worker thread.
    }
};

// A browser has no advert network and its own vibrator; everything else is shared with the desktop.
#ifdef __EMSCRIPTEN__
Slot<Vibrator, WebVibrator> g_vibrator;
Slot<AdNetwork, WebAdNetwork> g_adNetwork;
#else
Slot<Vibrator, DesktopVibrator> g_vibrator;
Slot<AdNetwork, TestAdNetwork> g_adNetwork;
#endif
Slot<UrlOpener, DesktopUrlOpener> g_urlOpener;
Slot<Analytics, DesktopAnalytics> g_analytics;
Slot<Attribution, DesktopAttribution> g_attribution;
Slot<RemoteConfigClient, DesktopRemoteConfigClient> g_remoteConfig;
Slot<Downloader, DesktopDownloader> g_downloader;
Slot<Reachability, DesktopReachability> g_reachability;
Slot<SocialSdk, DesktopSocialSdk> g_socialSdk;

}  // namespace

Vibrator& Services::vibrator() {
    return g_vibrator.Get();
}
// Takes ownership: a test that reads its double later needs a raw pointer taken beforehand, good
// until the next SetVibrator or Shutdown. The other setters work alike.
void Services::SetVibrator(std::unique_ptr<Vibrator> service) {
    g_vibrator.Set(std::move(service));
}

UrlOpener& Services::urlOpener() {
    return g_urlOpener.Get();
}
void Services::SetUrlOpener(std::unique_ptr<UrlOpener> service) {
    g_urlOpener.Set(std::move(service));
}

Analytics& Services::analytics() {
    return g_analytics.Get();
}
void Services::SetAnalytics(std::unique_ptr<Analytics> service) {
    g_analytics.Set(std::move(service));
}

Attribution& Services::attribution() {
    return g_attribution.Get();
}
void Services::SetAttribution(std::unique_ptr<Attribution> service) {
    g_attribution.Set(std::move(service));
}

RemoteConfigClient& Services::remoteConfig() {
    return g_remoteConfig.Get();
}
void Services::SetRemoteConfig(std::unique_ptr<RemoteConfigClient> service) {
    g_remoteConfig.Set(std::move(service));
}

Downloader& Services::downloader() {
    return g_downloader.Get();
}
void Services::SetDownloader(std::unique_ptr<Downloader> service) {
    g_downloader.Set(std::move(service));
}

AdNetwork& Services::adNetwork() {
    return g_adNetwork.Get();
}
void Services::SetAdNetwork(std::unique_ptr<AdNetwork> service) {
    g_adNetwork.Set(std::move(service));
}

SocialSdk& Services::socialSdk() {
    return g_socialSdk.Get();
}
void Services::SetSocialSdk(std::unique_ptr<SocialSdk> service) {
    g_socialSdk.Set(std::move(service));
}

Reachability& Services::reachability() {
    return g_reachability.Get();
}
void Services::SetReachability(std::unique_ptr<Reachability> service) {
    g_reachability.Set(std::move(service));
}

// Cleared slots remain usable: a later accessor call builds a new desktop service, and a second
// Shutdown finds only empty slots and does nothing.
void Services::Shutdown() {
    // Users of the network go first, so nothing they post back refers to a service already gone.
    g_adNetwork.Set(nullptr);
    g_downloader.Set(nullptr);
    g_remoteConfig.Set(nullptr);
    g_attribution.Set(nullptr);
    g_analytics.Set(nullptr);
    g_urlOpener.Set(nullptr);
    g_vibrator.Set(nullptr);
    g_socialSdk.Set(nullptr);
    // Last, so that a service destroyed above can still ask for reachability without Get building
    // a new one.
    g_reachability.Set(nullptr);
}
