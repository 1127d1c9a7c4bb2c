// Desktop reachability from the environment.
#include "engine/services/DesktopReachability.h"

#include <cstdlib>
#include <string>

// Sets the starting offline flag from the environment, read once at construction; SetOffline can
// replace it later.
DesktopReachability::DesktopReachability() {
    const char* env = std::getenv("DECANT_OFFLINE");
    offline_ = env && *env && std::string(env) != "0";
}
