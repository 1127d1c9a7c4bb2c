// The log file in the data folder stays bounded: past its limit it becomes the ".1" file and a new one
// starts, so this run's lines and the run before are kept, never more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "harness/TestFiles.h"

namespace fs = std::filesystem;

TEST(LogFile, ALongRunRotatesTheFileAndKeepsTheNewestLines) {
    const fs::path dir = testfiles::FreshFolder("decant_log_", "rotate");
    const fs::path file = dir / "decant.log";
    // An earlier run already past the limit: rotated at once.
    std::ofstream(file) << std::string(5000, 'x') << '\n';
    Log::SetQuiet(true);
    Log::SetFile(file.string(), 1000);
    EXPECT_EQ(testfiles::ReadAll(fs::path(file.string() + ".1")).size(), 5001u);
    for (int i = 0; i < 200; ++i) Log::Info("line " + std::to_string(i) + std::string(40, '.'));
    Log::SetFile("");
    Log::SetQuiet(false);
    const std::string now = testfiles::ReadAll(file),
                      before = testfiles::ReadAll(fs::path(file.string() + ".1"));
    EXPECT_LE(now.size(), 1100u);
    EXPECT_LE(before.size(), 1100u);
    EXPECT_NE(now.find("line 199"), std::string::npos);
    EXPECT_EQ(before.find(std::string(5000, 'x')), std::string::npos) << "only two files are ever kept";
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
    fs::remove_all(dir);
}
