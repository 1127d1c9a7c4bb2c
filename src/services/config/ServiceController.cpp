// The services root. The clients' continuations arrive through the main thread's queue; the record they
// produce is still handed over through `isloadDataComplete`, so applying it is always a frame step.
#include "services/config/ServiceController.h"

#include <ctime>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/services/Services.h"
#include "services/ads/AdmobController.h"
#include "services/config/FacebookController.h"
#include "services/config/StoredCrossPromotion.h"
#include "services/promotion/CommunityController.h"

namespace TovrinMobileAds {

namespace {
// Carries the remote configuration from the clients to the parts that use it. OnSingletonAwake
// checks the dependencies and, on status 0, starts a fetch; FetchComplete activates a successful
// one and calls GetData, which parses the text into s3Data or falls back to the packaged record.
// Both loaders only fill s3Data and raise isloadDataComplete; Update later consumes that flag and
// lets SetUpAds distribute the values. A step that fails earlier leaves the flag down, so the
// values already applied stay in force.
constexpr size_t kLoggedTextLength = 4096;

// Formats seconds since the Unix epoch, so 0 gives "1970-01-01 00:00:00 UTC". That is 23
// characters plus the terminator, well within the 40-byte buffer. gmtime_r fills the local tm
// instead of a shared static one.
std::string UtcText(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}
}  // namespace

ServiceController::ServiceController()
    : stored_(std::make_unique<Tovrin::CrossPromotion::StoredCrossPromotion>()) {
    // A non-owning pointer: stored_ keeps the object alive, and the scene may point crossPromotion
    // elsewhere without freeing anything.
    crossPromotion = stored_.get();
}

// Defined here because the header only forward-declares StoredCrossPromotion, and unique_ptr needs
// the complete type to delete it.
ServiceController::~ServiceController() = default;

AdmobController* ServiceController::Admob() const {
    return gameObject() ? gameObject()->GetComponentInChildren<AdmobController>(true) : nullptr;
}

FacebookController* ServiceController::Facebook() const {
    return gameObject() ? gameObject()->GetComponentInChildren<FacebookController>(true) : nullptr;
}

CommunityController* ServiceController::Communnity() const {
    return gameObject() ? gameObject()->GetComponentInChildren<CommunityController>(true) : nullptr;
}

std::string ServiceController::DependencyStatusName(int status) {
    static const char* names[] = {"Available",           "UnavailableDisabled",   "UnavailableInvalid",
                                  "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
                                  "UnavailableUpdating", "UnavailableOther"};
    // The range check comes before the index: 7 gives "UnavailableOther", while 9 or -1 gives the
    // same name with the number in brackets.
    return status >= 0 && status <= 7 ? names[status] : "UnavailableOther (" + std::to_string(status) + ")";
}

void ServiceController::OnSingletonAwake() {
    // The answer can come after this object is gone, so the lambda holds a handle and looks the
    // object up again instead of capturing this.
    const Handle<ServiceController> self(this);
    Services::remoteConfig().CheckDependencies([self](int status) {
        ServiceController* root = self.get();
        if (!root) return;
        root->dependencyStatus = status;
        if (status == 0) {
            Services::analytics().LogAppOpen();
            root->FetchDataAsync();
        } else {
            Log::Error("Could not resolve all remote configuration and analytics dependencies: " +
                       DependencyStatusName(status));
        }
    });
}

void ServiceController::Start() {
    Time::targetFrameRate = 60;
}

void ServiceController::FetchDataAsync() {
    Log::Info("Fetching data...");
    const Handle<ServiceController> self(this);
    Services::remoteConfig().Fetch([self](RemoteConfigClient::TaskState state) {
        if (ServiceController* root = self.get()) root->FetchComplete(static_cast<int>(state));
    });
}

void ServiceController::FetchComplete(int taskState) {
    using State = RemoteConfigClient::TaskState;
    // The task state only chooses a log line; what happens next depends on the client's own fetch
    // status below.
    const auto state = static_cast<State>(taskState);
    if (state == State::Canceled)
        Log::Info("Fetch canceled.");
    else if (state == State::Faulted)
        Log::Info("Fetch encountered an error.");
    else if (state == State::Completed)
        Log::Info("Fetch completed successfully!");

    RemoteConfigClient& client = Services::remoteConfig();
    const RemoteConfigClient::FetchInfo info = client.Info();
    switch (info.lastFetchStatus) {
        case RemoteConfigClient::FetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            return;
        case RemoteConfigClient::FetchStatus::Failure:
            if (info.lastFetchFailureReason == RemoteConfigClient::FailureReason::Throttled)
                Log::Info("Fetch throttled until " + UtcText(info.throttledEndTime));
            else if (info.lastFetchFailureReason == RemoteConfigClient::FailureReason::Error)
                Log::Info("Fetch failed for unknown reason");
            return;
        case RemoteConfigClient::FetchStatus::Success:
            // Activation comes before GetData, which reads the value back through the same client.
            client.Activate();
            GetData();
            return;
        default:
            return;
    }
}

void ServiceController::GetData() {
    try {
        const std::string text = Services::remoteConfig().GetString(remoteConfigString);
        // Shortened: an answer of any size must not become a line of that size in the log.
        Log::Info(text.size() > kLoggedTextLength ? text.substr(0, kLoggedTextLength) + "..." : text);
        // The flag goes up only after the record is in place, since Update reads s3Data as soon as
        // it sees it. If FromJson throws, the assignment never happens and the previous record
        // remains.
        s3Data = FileData::FromJson(text);
        isloadDataComplete = true;
    } catch (const FileData::ParseError& e) {
        // A value that cannot be read: the game's own packaged record stands in.
        Log::Info(e.what());
        LoadJsonLocal(kLocalDataName);
    } catch (const std::exception& e) {
        Log::Warning(std::string("The remote configuration could not be used: ") + e.what());
    }
}

void ServiceController::LoadJsonLocal(const std::string& fileName) {
    const auto text = Resources::LoadText(fileName);
    if (!text) {
        Log::Warning("The packaged configuration \"" + fileName + "\" is missing; nothing applied.");
        return;
    }
    try {
        s3Data = FileData::FromJson(*text);
    } catch (const FileData::ParseError& e) {
        Log::Warning("The packaged configuration \"" + fileName + "\" does not read: " + e.what());
        return;
    }
    isloadDataComplete = true;  // applied in the next frame step, on the main thread
}

void ServiceController::Update() {
    if (duplicate_) return;
    // Reads and clears the flag in one step, so a raised flag is applied once and one raised
    // afterwards waits for the next Update.
    if (isloadDataComplete.exchange(false)) {
        Log::Info("thanh cong roi");
        SetUpAds(s3Data);
    }
}

void ServiceController::SetUpAds(const FileData& model) {
    if (AdmobController* ads = Admob())
        ads->SetAdsData(static_cast<float>(model.timeIntersitialDefault), model.firstTime);
    // Set even when there is no ad controller. A record without this member carries 0, which
    // replaces the initial 9.
    levelAllowADS = model.LevelAllowADS;
    // The last seven arguments are all plain ints, so the compiler won't catch a swap: start and
    // endgame video, menu and endgame icon, setting and endgame banner, then the master switch.
    if (crossPromotion)
        crossPromotion->SetUrl(model.iconUrl, model.bannerUrl, model.videoUrl, model.videoUrlEndGame,
                               model.androidApp, model.iosApp, model.startShowVideo, model.endgameShowVideo,
                               model.menuShowIcon, model.endgameShowIcon, model.settingShowBanner,
                               model.endgameShowBanner, model.enableCrossPromotion);
}

}  // namespace TovrinMobileAds
