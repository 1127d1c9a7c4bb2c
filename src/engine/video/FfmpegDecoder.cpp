// ffmpeg behind the video stream: libavformat reads the container (only web addresses and plain files,
// only ordinary video containers, so a hostile file cannot pull in other files or protocols),
// libavcodec decodes, libswscale makes RGBA and libswresample makes the mixer's stereo floats.
#include "engine/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// libavformat's demuxer names; a container read by a demuxer outside this list fails to open.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,ogg";
constexpr int kMaxSourceSide = 8192;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// libavformat polls this while it blocks on input, and a nonzero answer makes the call give up, so
// a stop need not wait for a network timeout. The pointer must be the host's atomic stop flag.
int Interrupted(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

// avformat_close_input also closes the file or connection behind the context. It nulls the pointer
// it is given, here only the closer's own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Gives an opened decoder, or null with the reason in `error`. Serves both tracks: the caller
// reports the reason for the picture and drops it for the sound.
std::unique_ptr<AVCodecContext, CodecCloser> OpenDecoder(AVStream* stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "no decoder for this video's format";
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        error = "out of memory";
        return nullptr;
    }
    int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (rc >= 0) {
        ctx->thread_count = 1;  // the stream is its own thread
        rc = avcodec_open2(ctx.get(), codec, nullptr);
    }
    if (rc < 0) {
        error = "cannot open the decoder: " + AvError(rc);
        return nullptr;
    }
    return ctx;
}

}  // namespace

// Runs the whole decode on the calling thread. It ends with Fail, with Finished (also after a stop
// between reads), or with neither when Push refuses a picture.
extern "C" __attribute__((visibility("default"))) void DecantDecodeVideo(VideoDecoderHost* host) {
    // ffmpeg's running commentary on damaged files would only bury the player's one line.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    VideoDecoderHost& h = *host;
    const VideoStream::Options& options = h.options();
    const std::string& source = h.source();
    const bool web = h.web();
    auto Fail = [&h](const std::string& why) { h.Fail(why); };
    auto Push = [&h](VideoStream::Frame f) { return h.Push(std::move(f)); };
    auto stopped = [&h] { return h.stopping().load(); };

    // ---- open: only web addresses and plain files, only ordinary containers ----
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        Fail("out of memory");
        return;
    }
    // Set before the open, which can already block on the network; that is why the context is
    // allocated by hand.
    raw->interrupt_callback.callback = &Interrupted;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&h.stopping());
    AVDictionary* opts = nullptr;
    // https runs over tls and tcp, so these must be listed too, although no source names them
    // itself.
    av_dict_set(&opts, "protocol_whitelist", web ? "http,https,tcp,tls" : "file", 0);
    av_dict_set(&opts, "format_whitelist", kFormats, 0);
    if (web) {
        // rw_timeout counts microseconds: 15000 ms becomes "15000000". The value is widened first
        // so the product does not overflow an int.
        const std::string micros = std::to_string(static_cast<long long>(options.networkTimeoutMs) * 1000);
        av_dict_set(&opts, "rw_timeout", micros.c_str(), 0);
        av_dict_set(&opts, "reconnect", "0", 0);
    }
    // The prefix keeps a file name with a colon from being read as a protocol: "http:a.mp4" on
    // disk becomes "file:http:a.mp4".
    const std::string target = web ? source : "file:" + source;
    int rc = avformat_open_input(&raw, target.c_str(), nullptr, &opts);
    // The open leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&opts);
    if (rc < 0) {  // raw is freed by a failed open
        Fail(stopped() ? "stopped" : "cannot open the video: " + AvError(rc));
        return;
    }
    // Ownership starts only here: a failed open has already freed the context, and an earlier
    // owner would free it again.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if ((rc = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        Fail("cannot read the video's streams: " + AvError(rc));
        return;
    }
    const int videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        Fail("no picture in the video");
        return;
    }
    AVStream* videoStream = format->streams[videoIndex];
    std::string why;
    auto video = OpenDecoder(videoStream, why);
    if (!video) {
        Fail(why);
        return;
    }
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxSourceSide ||
        video->height > kMaxSourceSide) {
        Fail("video size " + std::to_string(video->width) + "x" + std::to_string(video->height) +
             " is out of bounds");
        return;
    }
    // The output size: the source's, scaled down so neither side exceeds maxSide (and kept even).
    const int maxSide = std::max(16, options.maxSide);
    // Never enlarges. With maxSide 1000, a 1080x1920 source shrinks by about 0.52 to 562x1000;
    // clearing the lowest bit rounds an odd side down, and the floor of 2 keeps a very thin
    // picture from reaching 0.
    const double shrink = std::min(1.0, double(maxSide) / std::max(video->width, video->height));
    const int outW = std::max(2, int(std::lround(video->width * shrink)) & ~1);
    const int outH = std::max(2, int(std::lround(video->height * shrink)) & ~1);
    AVRational rate = av_guess_frame_rate(format.get(), videoStream, nullptr);
    // An unknown rate comes back with a zero numerator, and 25 stands in for it.
    const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    h.Describe(std::clamp(fps, 1.0, 240.0), outW, outH);
    const double frameSeconds = 1.0 / std::clamp(fps, 1.0, 240.0);
    // Seconds per timestamp tick: with a time base of 1/90000, timestamp 180000 is 2 seconds.
    const double videoBase = av_q2d(videoStream->time_base);

    // ---- the sound track, when there is one and it can be decoded ----
    int audioIndex = -1;
    std::unique_ptr<AVCodecContext, CodecCloser> audio;
    std::unique_ptr<SwrContext, ResampleCloser> resample;
    if (options.decodeAudio) {
        audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) audio = OpenDecoder(format->streams[audioIndex], why);
        if (audio) {
            SwrContext* swr = nullptr;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, VideoStream::kAudioRate,
                                    &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0,
                                    nullptr) >= 0 &&
                swr_init(swr) >= 0) {
                resample.reset(swr);
                h.MarkHasAudio();
            } else {
                // swr_free accepts null, so this branch covers a failed allocation and a failed
                // init. The decoder goes too: from here on, `audio` being set means `resample` is
                // ready, which deliverSound relies on.
                swr_free(&swr);
                audio.reset();
            }
        }
        if (!audio) audioIndex = -1;
    }
    // Counted in floats, two per stereo sample. Doubling after the cast keeps the limit even, so
    // the cut never splits a left and right pair.
    const size_t maxAudioSamples =
        size_t(std::max(0.0f, options.maxAudioSeconds) * VideoStream::kAudioRate) * 2;
    std::vector<float> sound;

    std::unique_ptr<SwsContext, ScaleCloser> scale;
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    if (!frame || !packet) {
        Fail("out of memory");
        return;
    }

    double firstTime = NAN;  // the stream's first picture time, so playback starts at 0
    double loopOffset = 0;   // added to every time after a loop
    // One frame before zero, so a first picture at 0 counts as later, and one without a timestamp
    // also lands on 0.
    double lastTime = -frameSeconds;
    bool firstPass = true;
    // Tells a file that never gave a picture (a failure) from one cut off partway (treated as its
    // end).
    int64_t pictures = 0;

    auto deliverPicture = [&]() -> bool {
        double t =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp * videoBase : NAN;
        if (std::isnan(firstTime) && !std::isnan(t)) firstTime = t;
        // At 25 fps, pictures stamped 1.40 and 1.44 come out at 0 and 0.04; one without a stamp
        // follows the last by 0.04.
        t = std::isnan(t) ? lastTime + frameSeconds : t - firstTime + loopOffset;
        if (t <= lastTime) t = lastTime + frameSeconds;  // never go back in time
        lastTime = t;
        // The call returns the same context, or frees it and makes another when the picture's size
        // or format changes. The pointer must be released first, or reset would free a context
        // still in use or already freed.
        scale.reset(sws_getCachedContext(scale.release(), frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), outW, outH,
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scale) {
            Fail("cannot convert the video's pictures");
            return false;
        }
        VideoStream::Frame out;
        out.width = outW;
        out.height = outH;
        out.time = t;
        out.rgba.resize(size_t(outW) * outH * 4);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {outW * 4, 0, 0, 0};
        sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        ++pictures;
        return Push(std::move(out));
    };

    auto deliverSound = [&] {
        if (!firstPass || sound.size() >= maxAudioSamples) return;
        // An upper bound that includes samples the resampler still holds. If room is 1200 and 1115
        // arrive, the buffer grows by 2400 floats and is cut back to 2230.
        const int room = swr_get_out_samples(resample.get(), frame->nb_samples);
        if (room <= 0) return;
        const size_t at = sound.size();
        sound.resize(at + size_t(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
        const int got = swr_convert(resample.get(), out, room,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        // A failed conversion returns a negative count, taken as 0, which restores the former
        // length.
        sound.resize(at + size_t(std::max(0, got)) * 2);
        if (sound.size() > maxAudioSamples) sound.resize(maxAudioSamples);
    };

    // Drains every frame a decoder has ready; false when the stream must end (stopped or failed).
    auto drain = [&](AVCodecContext* ctx, bool isVideo) -> bool {
        while (true) {
            const int got = avcodec_receive_frame(ctx, frame.get());
            // Either the decoder wants another packet or its flush is complete; neither is an
            // error.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) {
                if (isVideo) {
                    Fail("cannot decode the video: " + AvError(got));
                    return false;
                }
                return true;  // a broken sound track only costs the sound
            }
            // The comma expression yields true, so sound can never end the stream.
            const bool ok = isVideo ? deliverPicture() : (deliverSound(), true);
            av_frame_unref(frame.get());
            if (!ok) return false;
        }
    };

    while (!stopped()) {
        rc = av_read_frame(format.get(), packet.get());
        if (rc < 0) {
            // A stop during the read surfaces as a read error; checking first keeps it from being
            // reported as a failure.
            if (stopped()) break;
            if (rc != AVERROR_EOF && pictures == 0) {
                Fail("cannot read the video: " + AvError(rc));
                return;
            }
            // End of the stream (or a cut-off one after some pictures): flush the decoders.
            avcodec_send_packet(video.get(), nullptr);
            // The null packet makes the decoder give up pictures it held back for reordering;
            // without this the last ones would be lost.
            if (!drain(video.get(), true)) return;
            if (audio && firstPass) {
                avcodec_send_packet(audio.get(), nullptr);
                drain(audio.get(), false);
            }
            if (pictures == 0) {
                Fail("the video has no pictures");
                return;
            }
            // Sound is handed over whole, once, after the first pass; later passes decode pictures
            // only.
            if (firstPass && !sound.empty()) h.HandOverAudio(std::move(sound));
            firstPass = false;
            if (!options.loop || rc != AVERROR_EOF ||
                av_seek_frame(format.get(), videoIndex,
                              videoStream->start_time != AV_NOPTS_VALUE ? videoStream->start_time : 0,
                              AVSEEK_FLAG_BACKWARD) < 0)
                break;
            // After a null packet the decoder takes no input until it is flushed, so this must
            // come before the next pass's first packet.
            avcodec_flush_buffers(video.get());
            // If the last picture was at 9.96 at 25 fps, the next pass starts at 10.00. Clearing
            // firstTime makes that pass measure from its own first picture.
            loopOffset = lastTime + frameSeconds;
            firstTime = NAN;
            continue;
        }
        if (packet->stream_index == videoIndex) {
            rc = avcodec_send_packet(video.get(), packet.get());
            av_packet_unref(packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                Fail("cannot decode the video: " + AvError(rc));
                return;
            }
            if (!drain(video.get(), true)) return;
        } else if (audio && packet->stream_index == audioIndex && firstPass) {
            // A sound packet the decoder refuses is skipped, while a refused picture packet ends
            // the video.
            if (avcodec_send_packet(audio.get(), packet.get()) >= 0) drain(audio.get(), false);
            av_packet_unref(packet.get());
        } else {
            // Packets of other streams, and sound after the first pass, still own buffers that
            // must be released before the next read.
            av_packet_unref(packet.get());
        }
    }
    h.Finished();
}
