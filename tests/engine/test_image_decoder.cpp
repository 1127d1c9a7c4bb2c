// Downloaded pictures: real ones decode to their size and colours; junk, empty, truncated and
// oversized ones are refused and leave the target picture as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/Texture.h"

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

TEST(ImageDecoder, APictureTakesItsSizeAndColours) {
    auto t = Texture::FromPixels(1, 1, {0, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(ImageDecoder::DecodeInto(*t, Bytes(TwoPixelBmp()), &error)) << error;
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 1);
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(t->pixels(), expected);
}

TEST(ImageDecoder, BadPicturesAreRefusedAndLeaveTheTargetAlone) {
    const std::string bmp = TwoPixelBmp();
    const std::string cases[] = {
        "",
        "<html>404</html>",
        bmp.substr(0, 20),
        PngHeader(100000, 10),  // refused before anything is allocated
        PngHeader(10, 5000),
        std::string(5000, '\xff'),
    };
    for (const std::string& bytes : cases) {
        auto t = Texture::FromPixels(1, 1, {9, 9, 9, 9});
        std::string error;
        EXPECT_FALSE(ImageDecoder::DecodeInto(*t, Bytes(bytes), &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t->width(), 1);
        EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{9, 9, 9, 9}));
    }
}

}  // namespace
