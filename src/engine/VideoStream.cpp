// The video stream's queue and its worker. The decoding itself is done by the video module, loaded the
// first time any stream opens (see VideoDecoder.h); without the module every video fails with a reason.
#include "engine/VideoStream.h"

#include <algorithm>
#include <mutex>

#include "engine/VideoDecoder.h"
#include "engine/services/Url.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <dlfcn.h>
#endif

namespace {

#ifndef __EMSCRIPTEN__
struct DecoderModule {
    DecantDecodeVideoFn decode = nullptr;
    std::string error;
};

// Loaded once and kept for the rest of the run. Only the game's own folder is searched (then the
// folder it was built in, for tests and benchmarks that run from elsewhere), never the library path
// or the working folder.
const DecoderModule& Module() {
    static const DecoderModule module = [] {
        DecoderModule m;
        std::vector<std::string> places;
        if (char* base = SDL_GetBasePath()) {
            places.push_back(std::string(base) + DECANT_VIDEO_MODULE);
            SDL_free(base);
        }
#ifdef DECANT_MODULE_DIR
        places.push_back(std::string(DECANT_MODULE_DIR) + "/" + DECANT_VIDEO_MODULE);
#endif
        for (const std::string& path : places) {
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                if (m.error.empty()) m.error = dlerror();
                continue;
            }
            m.decode = reinterpret_cast<DecantDecodeVideoFn>(dlsym(handle, DECANT_VIDEO_ENTRY));
            if (m.decode) {
                m.error.clear();
                break;
            }
            m.error = path + " has no video decoder in it";
            dlclose(handle);
        }
        if (!m.decode && m.error.empty()) m.error = "no " DECANT_VIDEO_MODULE " found";
        return m;
    }();
    return module;
}
#endif

}  // namespace

// The stream as the decoder sees it.
class VideoStream::Host final : public VideoDecoderHost {
public:
    explicit Host(VideoStream& s) : s_(s) {}
    const std::string& source() const override { return s_.source_; }
    bool web() const override { return Url::IsWeb(s_.source_); }
    const VideoStream::Options& options() const override { return s_.options_; }
    const std::atomic<bool>& stopping() const override { return s_.stop_; }
    void Describe(double frameRate, int width, int height) override {
        std::lock_guard<std::mutex> lock(s_.mutex_);
        s_.frameRate_ = frameRate;
        s_.width_ = width;
        s_.height_ = height;
    }
    void MarkHasAudio() override { s_.hasAudio_.store(true); }
    bool Push(VideoStream::Frame frame) override { return s_.Push(std::move(frame)); }
    void HandOverAudio(std::vector<float> stereo) override {
        std::lock_guard<std::mutex> lock(s_.mutex_);
        s_.audio_ = std::move(stereo);
        s_.audioReady_ = true;
    }
    void Fail(const std::string& why) override { s_.Fail(why); }
    void Finished() override {
        {
            std::lock_guard<std::mutex> lock(s_.mutex_);
            s_.decoderDone_ = true;
        }
        s_.changed_.notify_all();
    }

private:
    VideoStream& s_;
};

VideoStream::VideoStream(std::string source, Options options)
    : source_(std::move(source)), options_(options) {
    worker_ = std::thread([this] { Run(); });
}

VideoStream::~VideoStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

VideoStream::State VideoStream::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Playing && decoderDone_ && frames_.empty()) return State::Ended;
    return state_;
}

std::string VideoStream::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

double VideoStream::frameRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameRate_;
}

int VideoStream::width() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return width_;
}

int VideoStream::height() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return height_;
}

bool VideoStream::TakeFrameAt(double clock, Frame& out) {
    bool took = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!frames_.empty() && frames_.front().time <= clock) {
            out = std::move(frames_.front());
            frames_.pop_front();
            took = true;
        }
    }
    if (took) changed_.notify_all();
    return took;
}

bool VideoStream::TakeNextFrame(Frame& out) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (frames_.empty()) return false;
        out = std::move(frames_.front());
        frames_.pop_front();
    }
    changed_.notify_all();
    return true;
}

bool VideoStream::TakeAudio(std::vector<float>& stereo) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!audioReady_ || audio_.empty()) return false;
    stereo = std::move(audio_);
    audio_.clear();
    audioReady_ = false;
    return true;
}

bool VideoStream::WaitForFrames(size_t frames, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(
        lock, timeout, [&] { return frames_.size() >= frames || decoderDone_ || state_ == State::Failed; });
}

void VideoStream::Fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Failed;
        error_ = why;
        decoderDone_ = true;
        frames_.clear();
    }
    changed_.notify_all();
}

bool VideoStream::Push(Frame frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(
        lock, [&] { return stop_.load() || frames_.size() < std::max<size_t>(1, options_.bufferedFrames); });
    if (stop_.load()) return false;
    frames_.push_back(std::move(frame));
    state_ = State::Playing;
    lock.unlock();
    changed_.notify_all();
    return true;
}

void VideoStream::Run() {
    Host host(*this);
#ifdef __EMSCRIPTEN__
    host.Fail("video is not available in the browser build");
#else
    // Only web addresses and plain files.
    if (!host.web() && (source_.empty() || source_.find("://") != std::string::npos)) {
        host.Fail("not a video address or file");
        return;
    }
    const DecoderModule& module = Module();
    if (!module.decode) {
        host.Fail("the video decoder cannot be loaded: " + module.error);
        return;
    }
    module.decode(&host);
#endif
}
