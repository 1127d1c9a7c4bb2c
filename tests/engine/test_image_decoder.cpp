// Downloaded pictures: real PNGs and JPEGs decode to their size and colours; junk, empty, truncated,
// other formats and pictures whose header names an oversized picture are refused before decoding and
// leave the target picture as it was; decoding on a worker answers on the main thread, later.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ImageCodec.h"
#include "engine/ImageDecoder.h"
#include "engine/MainThread.h"
#include "engine/Texture.h"
#include "harness/TestFiles.h"
#include "harness/TestPictures.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A 2x1 24-bit BMP: a red pixel, then a blue one.
std::string TwoPixelBmp() {
    std::string b(54 + 8, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 1, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, 8, 4);
    const unsigned char px[6] = {0, 0, 255, 255, 0, 0};  // B G R: red, blue
    for (int i = 0; i < 6; ++i) b[54 + i] = char(px[i]);
    return b;
}

// A PNG signature and header claiming a picture of w x h (no data behind it).
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xff);
    b += std::string("\x08\x06\0\0\0", 5);
    b += std::string(4, '\0');
    return b;
}

// A real JPEG whose start-of-frame is made to name another size: the data behind it no longer fits,
// which a JPEG reader shrugs off (it fills in grey), so only the header check stops it.
std::string JpegClaiming(uint16_t w, uint16_t h) {
    std::string b = testpictures::Jpeg(8, 8, 10, 200, 30);
    for (size_t at = 2; at + 9 < b.size();) {
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        const size_t length =
            (size_t(static_cast<unsigned char>(b[at + 2])) << 8) | static_cast<unsigned char>(b[at + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            b[at + 5] = char(h >> 8);
            b[at + 6] = char(h & 0xff);
            b[at + 7] = char(w >> 8);
            b[at + 8] = char(w & 0xff);
            return b;
        }
        at += 2 + length;
    }
    return {};
}

TEST(ImageDecoder, PngAndJpegTakeTheirSizeAndColours) {
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
    } cases[] = {
        {"png", testpictures::Png(3, 2, 255, 0, 0), 3, 2},
        {"jpeg", testpictures::Jpeg(16, 8, 255, 0, 0), 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        const auto header = ImageDecoder::ReadHeader(Bytes(c.bytes));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, c.w);
        EXPECT_EQ(header->height, c.h);
        auto t = Texture::FromPixels(1, 1, {0, 0, 0, 0});
        std::string error;
        ASSERT_TRUE(ImageDecoder::DecodeInto(*t, Bytes(c.bytes), &error)) << error;
        ASSERT_EQ(t->width(), c.w);
        ASSERT_EQ(t->height(), c.h);
        EXPECT_GT(t->pixels()[0], 240);  // red, give or take the JPEG's rounding
        EXPECT_LT(t->pixels()[1], 16);
        EXPECT_EQ(t->pixels()[3], 255);
    }
}

TEST(ImageDecoder, BadPicturesAreRefusedAndLeaveTheTargetAlone) {
    const std::string png = testpictures::Png(4, 4, 1, 2, 3);
    const std::string gif = std::string("GIF89a\xff\xff\xff\xff\xf0\0\0", 13) + std::string(22, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;  // a part of the reason given
    } cases[] = {
        {"nothing", "", "no picture data"},
        {"a web page", "<html>404</html>", "not a PNG or JPEG"},
        {"a cut PNG", png.substr(0, 40), "not a picture"},
        {"a BMP", TwoPixelBmp(), "not a PNG or JPEG"},
        {"a GIF claiming 65535x65535", gif, "not a PNG or JPEG"},
        {"an SVG", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60000" height="60000"/>)",
         "not a PNG or JPEG"},
        {"a PNG claiming 100000 wide", PngHeader(100000, 10), "out of bounds"},
        {"a PNG claiming 5000 high", PngHeader(10, 5000), "out of bounds"},
        {"a JPEG claiming 30000x30000", JpegClaiming(30000, 30000), "out of bounds"},
        {"a JPEG claiming 5000x10", JpegClaiming(5000, 10), "out of bounds"},
        {"a JPEG claiming 0 high", JpegClaiming(10, 0), "out of bounds"},
        {"bytes of 0xff", std::string(5000, '\xff'), "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = Texture::FromPixels(1, 1, {9, 9, 9, 9});
        std::string error;
        EXPECT_FALSE(ImageDecoder::DecodeInto(*t, Bytes(c.bytes), &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(t->width(), 1);
        EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{9, 9, 9, 9}));
    }
}

// Pictures are decoded by the picture module: without it every picture, on the calling thread or a
// worker, is refused with the reason and leaves the target alone; found again, it decodes at once.
TEST(ImageDecoder, WithoutThePictureModuleEveryPictureFailsWithTheReason) {
    const std::filesystem::path empty = testfiles::FreshFolder("decant_codec_", "nomodule");
    const std::vector<uint8_t> png = Bytes(testpictures::Png(3, 2, 255, 0, 0));
    auto missingModule = [](const std::string& error) {
        return error.find("the picture module cannot be loaded") != std::string::npos &&
               error.find("libdecant_image.so") != std::string::npos;
    };
    ImageCodec::LookForModuleIn({empty.string()});
    auto t = Texture::FromPixels(1, 1, {9, 9, 9, 9});
    std::string error;
    EXPECT_FALSE(ImageDecoder::DecodeInto(*t, png, &error));
    EXPECT_TRUE(missingModule(error)) << error;
    EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{9, 9, 9, 9}));
    MainThread::Clear();
    std::string later;
    bool answered = false;
    ImageDecoder::DecodeLater(png, [&](std::optional<ImageDecoder::Pixels> p, const std::string& e) {
        EXPECT_FALSE(p.has_value());
        later = e;
        answered = true;
    });
    ASSERT_TRUE(ImageDecoder::WaitUntilIdle(std::chrono::seconds(20)));
    MainThread::Drain();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(missingModule(later)) << later;

    ImageCodec::LookForModuleIn({});
    EXPECT_TRUE(ImageDecoder::DecodeInto(*t, png, &error)) << error;
    EXPECT_EQ(t->width(), 3);
    std::filesystem::remove_all(empty);
}

TEST(ImageDecoder, DecodingLaterAnswersOnTheMainThreadInALaterDrain) {
    MainThread::Clear();
    std::optional<ImageDecoder::Pixels> got;
    std::string why = "unanswered";
    int answers = 0;
    ImageDecoder::DecodeLater(Bytes(testpictures::Png(5, 3, 0, 0, 255)),
                              [&](std::optional<ImageDecoder::Pixels> p, const std::string& e) {
                                  got = std::move(p);
                                  why = e;
                                  ++answers;
                              });
    ImageDecoder::DecodeLater(Bytes("junk"),
                              [&](std::optional<ImageDecoder::Pixels> p, const std::string& e) {
                                  EXPECT_FALSE(p.has_value());
                                  EXPECT_FALSE(e.empty());
                                  ++answers;
                              });
    EXPECT_EQ(answers, 0) << "never within the call";
    for (int i = 0; i < 500 && answers < 2; ++i) {
        MainThread::WaitForWork(std::chrono::milliseconds(10));
        MainThread::Drain();
    }
    ASSERT_EQ(answers, 2);
    ASSERT_TRUE(got.has_value()) << why;
    EXPECT_EQ(got->width, 5);
    EXPECT_EQ(got->height, 3);
    EXPECT_EQ(got->rgba.size(), 5u * 3 * 4);
    EXPECT_EQ(got->rgba[2], 255);
}

}  // namespace
