// Saving a level file all at once: a temporary file beside it, renamed over it. A save cut short
// (its temporary left behind, or one that cannot be written) never leaves a damaged level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/TestFiles.h"
#include "puzzle/LevelFile.h"

namespace fs = std::filesystem;

// A link planted where the save writes its temporary file (to a file outside the data folder, or to
// one not there yet) is never written through: the save goes to a fresh file of its own.
TEST(LevelFileSave, APlantedLinkAtTheTemporaryNameIsNeverFollowed) {
    const std::string text = LevelFile::Write(LevelData{3, 0, {{1, {0, 3}}, {2, {1, 3}}}});
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "to a file" : "to nothing yet");
        const fs::path dir = testfiles::FreshFolder("decant_save_", "link");
        const fs::path outside = testfiles::FreshFolder("decant_save_", "outside") / "victim";
        if (targetExists) std::ofstream(outside) << "precious";
        fs::create_directories(dir / "Levels");
        const fs::path file = dir / "Levels" / "0004.txt";
        fs::create_symlink(outside, dir / "Levels" / "0004.txt.saving");
        std::string error;
        EXPECT_TRUE(LevelFile::SaveText(file.string(), text, &error)) << error;
        EXPECT_EQ(testfiles::ReadAll(file), text);
        EXPECT_FALSE(fs::is_symlink(file));
        if (targetExists) {
            EXPECT_EQ(testfiles::ReadAll(outside), "precious");
        } else {
            EXPECT_FALSE(fs::exists(outside));
        }
        fs::remove_all(dir);
        fs::remove_all(outside.parent_path());
    }
}

TEST(LevelFileSave, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    struct Case {
        const char* name;
        bool oldLevel;  // a level file is there already
        bool leftover;  // an earlier save was killed after writing part of its temporary
        bool blocked;   // the temporary's name is taken by a folder: the save must fail
    };
    const Case cases[] = {
        {"new file", false, false, false},
        {"replacing", true, false, false},
        {"after a killed save", true, true, false},
        {"cannot write", true, false, true},
    };
    const std::string old = R"({"tube_count":3,"empty":2,"balls":[]})";
    const std::string text = LevelFile::Write(LevelData{3, 0, {{1, {0, 3}}, {2, {1, 3}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testfiles::FreshFolder("decant_save_", c.name[0] == 'n' ? "new" : "old");
        const fs::path file = dir / "0004.txt";
        const fs::path temporary = dir / "0004.txt.saving";
        if (c.oldLevel) std::ofstream(file, std::ios::binary) << old;
        if (c.leftover) std::ofstream(temporary, std::ios::binary) << R"({"tube_count":3,"em)";
        if (c.blocked) fs::create_directories(temporary);
        std::string error;
        const bool saved = LevelFile::SaveText(file.string(), text, &error);
        EXPECT_EQ(saved, !c.blocked);
        if (c.blocked) {
            EXPECT_NE(error.find("0004.txt"), std::string::npos) << error;
            EXPECT_EQ(testfiles::ReadAll(file), old);
        } else {
            EXPECT_EQ(testfiles::ReadAll(file), text);
            EXPECT_FALSE(fs::exists(temporary));
        }
        fs::remove_all(dir);
    }
}
