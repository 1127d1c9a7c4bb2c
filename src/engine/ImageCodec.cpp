// Where the picture codec comes from: the picture module on the desktop, the code linked in in the
// browser build.
#include "engine/ImageCodec.h"

#include <utility>

#ifndef __EMSCRIPTEN__
#include "engine/LoadableModule.h"

namespace {
LoadableModule& Module() {
    // Never destroyed: a worker thread may still reach it while the program ends.
    static LoadableModule& module = *new LoadableModule(DECANT_IMAGE_MODULE, DECANT_IMAGE_ENTRY);
    return module;
}
}  // namespace

const ImageCodec* ImageCodec::Load(std::string* error) {
    std::string why;
    const auto entry = reinterpret_cast<DecantImageCodecFn>(Module().Entry(&why));
    if (!entry) {
        if (error) *error = "the picture module cannot be loaded: " + why;
        return nullptr;
    }
    return entry();
}

void ImageCodec::LookForModuleIn(std::vector<std::string> folders) {
    Module().LookOnlyIn(std::move(folders));
}

#else

const ImageCodec* ImageCodec::Load(std::string*) {
    return DecantImageCodec();
}

void ImageCodec::LookForModuleIn(std::vector<std::string>) {}

#endif
