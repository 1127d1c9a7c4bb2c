// VideoPlayer: plays a video from an address or a file into an Image, at the video's own frame rate on
// the frame clock (unscaled), with its sound through an AudioSource when one is assigned. Decoding runs
// on a worker (VideoStream); a video that cannot be played logs one line and raises errorReceived.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Texture.h"

class AudioSource;
class Image;
class VideoStream;

class VideoPlayer : public Component {
public:
    // ---- design time ----
    std::string url;  // http(s) address or local file path
    Image* targetImage = nullptr;
    AudioSource* audioSource = nullptr;  // optional: without one the video plays silently
    bool isLooping = true;
    int maxSide = 720;  // pictures are scaled down to this
    // Raised once when the video cannot be opened or decoded (after the log line).
    std::function<void(const std::string& reason)> errorReceived;

    VideoPlayer();
    ~VideoPlayer() override;

    // Starts `url` from the beginning (stopping whatever played). Returns at once.
    void Play();
    void Stop();
    bool isPlaying() const { return stream_ != nullptr; }
    // Seconds of video shown so far, and how many pictures were put on screen.
    double time() const { return clock_; }
    int framesShown() const { return framesShown_; }
    // The picture the player draws into (its size follows the video).
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The decoder, for tests that wait on it.
    VideoStream* stream() const { return stream_.get(); }

    void Update() override;
    // Hiding the player stops its decoder; showing it again starts the video over.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::unique_ptr<VideoStream> stream_;
    std::shared_ptr<Texture> texture_;
    double clock_ = 0;
    bool running_ = false;  // the first picture arrived; the clock runs from then
    int framesShown_ = 0;
    bool resumeOnEnable_ = false;
};
