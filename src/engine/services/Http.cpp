// The desktop's HTTP: the address is checked here, the transfer itself is made by the network module
// (HttpModule.h), opened by the first request. Without the module every request fails with the reason.
#include "engine/services/Http.h"

#ifndef __EMSCRIPTEN__  // the browser build fetches through the page instead (HttpWeb.cpp)
#include <utility>

#include "engine/LoadableModule.h"
#include "engine/services/HttpModule.h"
#include "engine/services/Url.h"

namespace {
LoadableModule& Module() {
    // Never destroyed: a worker thread may still reach it while the program ends (a last upload).
    static LoadableModule& module = *new LoadableModule(DECANT_HTTP_MODULE, DECANT_HTTP_ENTRY);
    return module;
}
}  // namespace

Http::Response Http::Perform(const Request& request) {
    Response response;
    if (!Url::IsWeb(request.url)) {
        response.error = "unsupported address (only http and https are allowed)";
        return response;
    }
    std::string why;
    const auto perform = reinterpret_cast<DecantHttpPerformFn>(Module().Entry(&why));
    if (!perform) {
        response.error = "the network module cannot be loaded: " + why;
        return response;
    }
    perform(&request, &response);
    return response;
}

void Http::LookForModuleIn(std::vector<std::string> folders) {
    Module().LookOnlyIn(std::move(folders));
}

#endif  // __EMSCRIPTEN__
