// The software renderer's pictures against the ones SDL's software renderer made before the engine drew
// frames itself (tests/fixtures/sdl-software-*.png, halved by averaging 2x2 blocks): a level with its
// heads-up display and banner, and a pour with a tilted tube. Edges and stretched pictures are sampled
// a little differently, so the pictures agree within a small tolerance, not to the bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSource = fs::path(__FILE__).parent_path().parent_path().parent_path();
const fs::path kFixtures = kSource / "tests" / "fixtures";

std::shared_ptr<Texture> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = Texture::FromPixels(1, 1, {0, 0, 0, 0});
    std::string error;
    EXPECT_TRUE(ImageDecoder::DecodeInto(*t, bytes, &error)) << path << ": " << error;
    return t;
}

// Each 2x2 block averaged, as the fixtures were made.
std::vector<int> Halved(const Texture& t) {
    const int w = t.width() / 2, h = t.height() / 2;
    const auto& p = t.pixels();
    std::vector<int> out(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += p[(static_cast<size_t>(y * 2 + dy) * t.width() + x * 2 + dx) * 4 + c];
                out[(static_cast<size_t>(y) * w + x) * 3 + c] = (sum + 2) / 4;
            }
    return out;
}

struct Case {
    const char* name;
    const char* args;
};

class SoftwarePictures : public ::testing::TestWithParam<Case> {};

TEST_P(SoftwarePictures, MatchSdlsSoftwareRendererWithinASmallTolerance) {
    const fs::path dir = fs::temp_directory_path() / ("decant_pictures_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "shot.png";
    const std::string bin = std::getenv("DECANT_BIN") ? std::getenv("DECANT_BIN") : "decant";
    const std::string cmd = "cd " + kSource.string() + " && SDL_VIDEODRIVER=dummy " + bin + " --headless --software --data-dir " +
                            (dir / "data").string() + " " + GetParam().args + " --screenshot " + shot.string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto now = Load(shot);
    auto before = Load(kFixtures / (std::string("sdl-software-") + GetParam().name + ".png"));
    fs::remove_all(dir);
    ASSERT_EQ(now->width(), 1080);
    ASSERT_EQ(now->height(), 1920);
    ASSERT_EQ(before->width(), 540);
    ASSERT_EQ(before->height(), 960);
    const std::vector<int> a = Halved(*now);
    long long total = 0;
    int far = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - before->pixels()[i / 3 * 4 + i % 3]);
        total += d;
        far += d > 16;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(a.size());
    // Measured when the rasteriser came in: a mean of 0.5 (level) and 1.4 (pour) levels of 255, and
    // 0.1% / 0.5% of channels more than 16 apart (the rims of a tilted tube, the stream's ends).
    EXPECT_LT(mean, 3.0);
    EXPECT_LT(far, static_cast<int>(a.size() / 100));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SoftwarePictures,
                         ::testing::Values(Case{"level", "--frames 150"},
                                           Case{"pour", "--board assets/Levels/0012.txt --pour 4 7 --at 0.9"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
}  // namespace
