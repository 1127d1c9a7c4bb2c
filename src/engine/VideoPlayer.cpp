// The player only polls: it never blocks on the decoder, so a slow or dead address costs nothing but
// an empty panel until the stream fails or its pictures arrive.
#include "engine/VideoPlayer.h"

#include <cmath>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/VideoStream.h"
#include "engine/services/Url.h"

namespace {
// Drives one VideoStream from the frame loop and passes its pictures to a texture and its sound to
// an AudioSource. Play replaces the stream; Update then polls its state, advances the clock, shows
// the newest picture that is due and starts the sound once it is available. Stop, a failure or the
// end of the video drops the stream, and without one Update does nothing.
std::string Described(const std::string& source) {
    if (Url::IsWeb(source)) return Url::ForLog(source);
    const size_t slash = source.find_last_of('/');
    return slash == std::string::npos ? source : source.substr(slash + 1);
}
}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Play() {
    Stop();
    if (url.empty()) {
        Log::Warning("Video could not be played: no address");
        if (errorReceived) errorReceived("no address");
        return;
    }
    VideoStream::Options options;
    options.loop = isLooping;
    options.maxSide = maxSide;
    options.decodeAudio = audioSource != nullptr;
    stream_ = std::make_unique<VideoStream>(url, options);
}

void VideoPlayer::Stop() {
    stream_.reset();
    clock_ = 0;
    running_ = false;
    framesShown_ = 0;
    if (audioSource) audioSource->Stop();
}

void VideoPlayer::Update() {
    if (!stream_) return;
    const VideoStream::State state = stream_->state();
    if (state == VideoStream::State::Failed) {
        // Copied before Stop destroys the stream that holds it. The callback comes last, so it may
        // call Play again without its new stream being stopped here.
        const std::string why = stream_->error();
        Log::Warning("Video could not be played (" + Described(url) + "): " + why);
        Stop();
        if (errorReceived) errorReceived(why);
        return;
    }
    if (state == VideoStream::State::Opening) return;
    // The first update after opening leaves the clock at 0, so time spent opening skips no
    // pictures.
    if (running_) clock_ += Time::unscaledDeltaTime;
    running_ = true;

    VideoStream::Frame frame;
    if (stream_->TakeFrameAt(clock_, frame)) {
        if (!texture_)
            texture_ = Texture::FromPixels(frame.width, frame.height, std::move(frame.rgba), "video");
        else
            texture_->SetPixels(frame.width, frame.height, std::move(frame.rgba));
        if (targetImage && targetImage->sprite.texture != texture_) targetImage->SetTexture(texture_);
        ++framesShown_;
    }
    std::vector<float> sound;
    if (audioSource && stream_->TakeAudio(sound)) {
        auto clip = AudioClip::FromSamples("video", VideoStream::kAudioRate, 2, std::move(sound));
        if (clip && clip->length() > 0) {
            audioSource->clip = clip;
            audioSource->loop = isLooping;
            // The sound arrives once its whole track is decoded: join the pictures where they are.
            const double at = isLooping ? std::fmod(clock_, double(clip->length())) : clock_;
            if (at < clip->length()) {
                audioSource->Play();
                audioSource->SetTime(static_cast<float>(at));
            }
        }
    }
    if (state == VideoStream::State::Ended) {
        // Unlike Stop, this keeps the clock, the picture count and any sound still playing.
        stream_.reset();
        running_ = false;
    }
}

void VideoPlayer::OnEnable() {
    if (resumeOnEnable_) Play();
    resumeOnEnable_ = false;
}

void VideoPlayer::OnDisable() {
    // Must be read before Stop, which clears the stream.
    resumeOnEnable_ = stream_ != nullptr;
    Stop();
}

void VideoPlayer::OnDestroy() {
    stream_.reset();
}
