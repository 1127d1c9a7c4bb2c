// The software renderer's pictures against SDL's software renderer's, which drew every headless picture
// before the engine had its own rasteriser (DECANT_SDL_SOFTWARE=1 brings it back), made in the same run:
// a level with its heads-up display and banner, and a pour with a tilted tube. Edges and stretched
// pictures are sampled a little differently, so the two agree within a small tolerance, not to the bit.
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

std::shared_ptr<Texture> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = Texture::FromPixels(1, 1, {0, 0, 0, 0});
    std::string error;
    EXPECT_TRUE(ImageDecoder::DecodeInto(*t, bytes, &error)) << path << ": " << error;
    return t;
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
    const std::string bin = std::getenv("DECANT_BIN") ? std::getenv("DECANT_BIN") : "decant";
    auto shoot = [&](const std::string& env, const std::string& name) {
        const fs::path shot = dir / (name + ".png");
        const std::string cmd = "cd " + kSource.string() + " && SDL_VIDEODRIVER=dummy " + env + " " + bin +
                                " --headless --software --data-dir " + (dir / name).string() + " " +
                                GetParam().args + " --screenshot " + shot.string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return Load(shot);
    };
    auto now = shoot("", "ours");
    auto before = shoot("DECANT_SDL_SOFTWARE=1", "sdl");
    fs::remove_all(dir);
    ASSERT_EQ(now->width(), 1080);
    ASSERT_EQ(now->height(), 1920);
    ASSERT_EQ(before->width(), now->width());
    ASSERT_EQ(before->height(), now->height());
    long long total = 0;
    size_t far = 0, channels = 0;
    const auto& a = now->pixels();
    const auto& b = before->pixels();
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        total += d;
        far += d > 24;
        ++channels;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(channels);
    // Measured when the rasteriser came in: a mean of 0.27 (level) and 0.38 (pour) levels of 255, and
    // 0.14% / 0.22% of channels more than 24 apart (rims of a tilted tube, the stream's ends).
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(far, channels / 200);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SoftwarePictures,
    ::testing::Values(Case{"level", "--frames 150"},
                      // the README's pour picture: a level of eight tubes, tube 4 into tube 7
                      Case{"pour", "--board assets/Levels/0019.txt --pour 4 7 --at 0.9"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
}  // namespace
