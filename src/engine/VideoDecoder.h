// The video decoder lives in a module of its own (libdecant_video.so, built with ffmpeg beside the game)
// that is loaded the first time a video is opened. ffmpeg and the hundred libraries it brings cost tens
// of megabytes and tens of milliseconds at every launch, and most sessions never show a video.
//
// The module and the game meet only through this header: the stream hands the decoder a host, and the
// decoder calls back through its virtual functions, so the module needs no symbol of the game.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "engine/VideoStream.h"

class VideoDecoderHost {
public:
    virtual ~VideoDecoderHost() = default;
    virtual const std::string& source() const = 0;
    virtual bool web() const = 0;  // an http(s) address; otherwise a plain file path
    virtual const VideoStream::Options& options() const = 0;
    // Raised when the stream is closing; the decoder stops at the next packet or network wait.
    virtual const std::atomic<bool>& stopping() const = 0;

    // The output picture size and the frame rate, once the video is open.
    virtual void Describe(double frameRate, int width, int height) = 0;
    virtual void MarkHasAudio() = 0;
    // Waits for room in the queue; false when the stream is closing.
    virtual bool Push(VideoStream::Frame frame) = 0;
    virtual void HandOverAudio(std::vector<float> stereo) = 0;
    virtual void Fail(const std::string& why) = 0;
    // No more pictures will come.
    virtual void Finished() = 0;
};

// The module's one entry point: decodes the host's video on the calling thread until it ends, fails or
// is stopped, and returns once Fail or Finished has been called.
extern "C" {
using DecantDecodeVideoFn = void (*)(VideoDecoderHost* host);
}
#define DECANT_VIDEO_ENTRY "DecantDecodeVideo"
#define DECANT_VIDEO_MODULE "libdecant_video.so"
