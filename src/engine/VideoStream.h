// A video decoded on a worker thread (by the video module, loaded on first use: VideoDecoder.h):
// frames (RGBA, at most a bounded size) wait in a short queue for the main thread, stamped with their
// time in seconds; the sound track, when there is one, is handed over whole once the first pass has been
// decoded. The main thread never waits on the decoder.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VideoStream {
public:
    struct Options {
        bool loop = true;           // start over at the end, times running on
        int maxSide = 720;          // larger pictures are scaled down to this
        size_t bufferedFrames = 4;  // the decoder waits when this many are queued (720p: 3.7 MB each)
        bool decodeAudio = true;
        float maxAudioSeconds = 90;  // a longer sound track is cut here
        long networkTimeoutMs = 15000;
    };
    struct Frame {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        double time = 0;  // seconds from the start of playback (growing across loops)
    };
    enum class State { Opening, Playing, Ended, Failed };

    // `source` is an http(s) address (streamed) or a path to a local file. Starts decoding at once.
    VideoStream(std::string source, Options options);
    // Stops the decoder (also in the middle of a network read) and waits for it.
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Playing once the first frame is queued; Ended when a stream that does not loop is used up.
    State state() const;
    // Why it failed (empty otherwise).
    std::string error() const;
    // Known once playing.
    double frameRate() const;
    int width() const;
    int height() const;

    // The newest frame due at `clock` seconds, dropping the older ones; false when none is due yet.
    bool TakeFrameAt(double clock, Frame& out);
    // The oldest queued frame, whatever its time (tools and tests that read every frame).
    bool TakeNextFrame(Frame& out);
    // The whole sound track as 44.1 kHz interleaved stereo, once it is decoded; handed out once.
    bool TakeAudio(std::vector<float>& stereo);
    bool hasAudio() const { return hasAudio_.load(); }

    // Blocks until `frames` are queued or the stream ended or failed (tools and tests only).
    bool WaitForFrames(size_t frames, std::chrono::milliseconds timeout) const;

    static constexpr int kAudioRate = 44100;

private:
    class Host;  // what the decoder module sees of the stream
    void Run();
    void Fail(const std::string& why);
    bool Push(Frame frame);  // false when stopping

    const std::string source_;
    const Options options_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Frame> frames_;
    State state_ = State::Opening;
    bool decoderDone_ = false;  // no more frames will come
    std::string error_;
    double frameRate_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<float> audio_;
    bool audioReady_ = false;
    std::atomic<bool> hasAudio_{false};
    std::atomic<bool> stop_{false};
    std::thread worker_;  // last: started when everything else exists
};
