// The video stream's queue and its worker. The decoding itself is done by the video module, loaded the
// first time any stream opens (see VideoDecoder.h); without the module every video fails with a reason.
#include "engine/VideoStream.h"

#include <algorithm>
#include <mutex>

#include "engine/LoadableModule.h"
#include "engine/VideoDecoder.h"
#include "engine/services/Url.h"

namespace {

#ifndef __EMSCRIPTEN__
// Opened by the first stream and kept for the rest of the run.
LoadableModule& Module() {
    // Never destroyed: a worker thread may still reach it while the program ends.
    static LoadableModule& module = *new LoadableModule(DECANT_VIDEO_MODULE, DECANT_VIDEO_ENTRY);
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
    // Called on the worker while other threads may read the size and rate through the getters, so
    // all three change under one lock.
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
    // Leaves state_ alone: frames may still be queued, and state() reports Ended only once they
    // have been taken.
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
        // Set under the mutex although it is atomic: otherwise Push could test it, find it false
        // and go to sleep just after the notify, and the join below would hang.
        stop_.store(true);
    }
    changed_.notify_all();
    // The worker uses this object through Host, so it must be finished before any member is
    // destroyed.
    if (worker_.joinable()) worker_.join();
}

VideoStream::State VideoStream::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ended is worked out here and never stored. A failed stream keeps Failed, although its queue
    // is empty and decoderDone_ is set too.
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
        // With frames at 0.00, 0.04 and 0.08 and a clock of 0.05, the loop takes 0.00, overwrites
        // it with 0.04 and leaves 0.08 queued. When nothing is due, `out` is left untouched.
        while (!frames_.empty() && frames_.front().time <= clock) {
            out = std::move(frames_.front());
            frames_.pop_front();
            took = true;
        }
    }
    // Taking frames made room, so a Push waiting on a full queue can go on.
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
    // Makes the next call return false, so the track is handed out once.
    audioReady_ = false;
    return true;
}

bool VideoStream::WaitForFrames(size_t frames, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // False on a timeout. Push stops at bufferedFrames, so asking for more than that can only end
    // by the decoder finishing, a failure or the timeout.
    return changed_.wait_for(
        lock, timeout, [&] { return frames_.size() >= frames || decoderDone_ || state_ == State::Failed; });
}

void VideoStream::Fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Failed;
        error_ = why;
        decoderDone_ = true;
        // Pictures decoded before the failure are dropped, so none is shown after it.
        frames_.clear();
    }
    changed_.notify_all();
}

bool VideoStream::Push(Frame frame) {
    // Blocks the worker while the queue is full. The limit is at least 1, since with
    // bufferedFrames at 0 no size would be below it and the wait would last until the stream
    // closes.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(
        lock, [&] { return stop_.load() || frames_.size() < std::max<size_t>(1, options_.bufferedFrames); });
    if (stop_.load()) return false;
    frames_.push_back(std::move(frame));
    state_ = State::Playing;
    lock.unlock();
    // Wakes every waiter, because Push and WaitForFrames share this condition variable and wait
    // for different things.
    changed_.notify_all();
    return true;
}

void VideoStream::Run() {
    // Lives on the worker's stack, which outlasts the decode call below.
    Host host(*this);
#ifdef __EMSCRIPTEN__
    host.Fail("video is not available in the browser build");
#else
    // Only web addresses and plain files.
    if (!host.web() && (source_.empty() || source_.find("://") != std::string::npos)) {
        host.Fail("not a video address or file");
        return;
    }
    std::string why;
    const auto decode = reinterpret_cast<DecantDecodeVideoFn>(Module().Entry(&why));
    if (!decode) {
        host.Fail("the video decoder cannot be loaded: " + why);
        return;
    }
    // Keeps this worker busy until the video ends, fails or is stopped.
    decode(&host);
#endif
}
