// Level text layout: byte-exact writing, tolerant reading by key, and clear refusals of broken texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Extension.h"
#include "puzzle/LevelFile.h"

namespace {

// Three colour tubes and two empty ones, written tube by tube and slot by slot.
const std::string kGenerated =
    "{\"tube_count\":3,\"empty\":2,\"balls\":["
    "{\"color_id\":1,\"pos_x\":0,\"pos_y\":0},{\"color_id\":0,\"pos_x\":0,\"pos_y\":1},"
    "{\"color_id\":2,\"pos_x\":0,\"pos_y\":2},{\"color_id\":0,\"pos_x\":0,\"pos_y\":3},"
    "{\"color_id\":2,\"pos_x\":1,\"pos_y\":0},{\"color_id\":1,\"pos_x\":1,\"pos_y\":1},"
    "{\"color_id\":0,\"pos_x\":1,\"pos_y\":2},{\"color_id\":2,\"pos_x\":1,\"pos_y\":3},"
    "{\"color_id\":0,\"pos_x\":2,\"pos_y\":0},{\"color_id\":1,\"pos_x\":2,\"pos_y\":1},"
    "{\"color_id\":2,\"pos_x\":2,\"pos_y\":2},{\"color_id\":1,\"pos_x\":2,\"pos_y\":3}]}";

// The expected value of several tests here. The two balls differ in colour, tube and slot, so
// swapped members would show in a comparison.
LevelData Small() {
    LevelData level;
    level.tubeCount = 2;
    level.empty = 1;
    level.ballDatas = {{5, {0, 3}}, {12, {1, 2}}};
    return level;
}

// Binary mode keeps line breaks as they are on disk, which the byte comparisons rely on.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder that lives as long as the test's scope, removed even when an ASSERT returns early.
class TempDir {
public:
    TempDir() {
        // The running test's name keeps the tests of this binary apart. It also means a TempDir
        // can only be made inside a test, since current_test_info() is null elsewhere.
        path_ = std::filesystem::temp_directory_path() /
                ("decant_levelfile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left under the same name, so each test starts with
        // an empty folder.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

// Compares whole strings, so key order, spacing and number format are all fixed here; a change to
// any of them in the writer fails this test.
TEST(LevelFile, WritesTheCompactLayoutExactly) {
    EXPECT_EQ(LevelFile::Write(Small()),
              "{\"tube_count\":2,\"empty\":1,\"balls\":[{\"color_id\":5,\"pos_x\":0,\"pos_y\":3},"
              "{\"color_id\":12,\"pos_x\":1,\"pos_y\":2}]}");
    // A level without balls still writes all three members, with an empty array.
    EXPECT_EQ(LevelFile::Write(LevelData{}), "{\"tube_count\":0,\"empty\":0,\"balls\":[]}");
    LevelData negative = Small();
    negative.ballDatas[0].colorID = -3;
    // The comma in the fragment closes the number, so -3 must be written whole and with its sign.
    EXPECT_NE(LevelFile::Write(negative).find("\"color_id\":-3,"), std::string::npos);
}

// Parses a full level, checks the order of its balls, then writes it back and expects the very
// same text.
TEST(LevelFile, RoundTripIsByteForByte) {
    const LevelParseResult r = LevelFile::Parse(kGenerated, "0002");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.level->tubeCount, 3);
    EXPECT_EQ(r.level->empty, 2);
    // ASSERT rather than EXPECT, because the loop below indexes twelve balls.
    ASSERT_EQ(r.level->ballDatas.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        // Balls keep the order of the text, four slots to a tube: ball 5 is tube 5 / 4 = 1, slot 5
        // % 4 = 1.
        EXPECT_EQ(r.level->ballDatas[i].startPosition.x, static_cast<int>(i / 4));
        EXPECT_EQ(r.level->ballDatas[i].startPosition.y, static_cast<int>(i % 4));
    }
    EXPECT_EQ(LevelFile::Write(*r.level), kGenerated);
}

TEST(LevelFile, ReadsMembersByKeyInAnyOrderAndIgnoresUnknownOnes) {
    const LevelData expected = Small();
    // In turn: members in another order, unknown members (a nested array among them) on the level
    // and on a ball, and whitespace wherever JSON allows it. The balls themselves stay in the same
    // order, since the comparison depends on it.
    const std::vector<std::string> texts = {
        "{\"balls\":[{\"pos_y\":3,\"pos_x\":0,\"color_id\":5},{\"color_id\":12,\"pos_y\":2,\"pos_x\":1}],"
        "\"empty\":1,\"tube_count\":2}",
        "{\"name\":\"x\",\"tube_count\":2,\"extra\":[1,2,{\"a\":null}],\"empty\":1,\"balls\":["
        "{\"color_id\":5,\"pos_x\":0,\"pos_y\":3,\"alpha\":0.5},{\"color_id\":12,\"pos_x\":1,\"pos_y\":2}]}",
        " {\n  \"tube_count\" : 2,\t\"empty\": 1,\r\n \"balls\": [ {\"color_id\":5,\"pos_x\":0,\"pos_y\":3}, "
        "{\"color_id\":12,\"pos_x\":1,\"pos_y\":2} ] }\n",
    };
    for (const auto& text : texts) {
        const LevelParseResult r = LevelFile::Parse(text, "0001");
        ASSERT_TRUE(r) << text << "\n" << r.error;
        EXPECT_EQ(*r.level, expected) << text;
    }
}

// An absent member is no error and reads as zero, or as no balls for the array. A member that is
// present with the wrong type is refused, as the next test shows.
TEST(LevelFile, MissingMembersReadAsZeroOrNoUnits) {
    struct Case {
        std::string text;
        LevelData expected;
    };
    // The last case applies the same rule inside a ball: one with only a colour lands at 0, 0, and
    // an empty object still counts as a ball of zeros.
    const std::vector<Case> cases = {
        {"{\"tube_count\":4,\"empty\":2}", {4, 2, {}}},
        {"{\"tube_count\":4,\"balls\":[]}", {4, 0, {}}},
        {"{}", {0, 0, {}}},
        {"{\"tube_count\":1,\"balls\":[{\"color_id\":3},{\"pos_x\":0,\"pos_y\":2},{}]}",
         {1, 0, {{3, {0, 0}}, {0, {0, 2}}, {0, {0, 0}}}}},
    };
    for (const auto& c : cases) {
        const LevelParseResult r = LevelFile::Parse(c.text, "0009");
        ASSERT_TRUE(r) << c.text << "\n" << r.error;
        EXPECT_EQ(*r.level, c.expected) << c.text;
    }
}

TEST(LevelFile, RefusesBrokenTextsWithAMessageNamingTheLevel) {
    struct Case {
        std::string text;
        std::string fragment;  // besides the level name
    };
    // From texts that are not JSON at all, through a wrong outermost value and wrong level
    // members, to faults in a single ball. Balls are numbered from zero, so the 7 in second place
    // is ball 1. A fraction is judged by how the number is written: 1.0 is refused although its
    // value is whole.
    const std::vector<Case> cases = {
        {"", "not valid JSON"},
        {"{\"tube_count\":3,", "not valid JSON"},
        {"{\"tube_count\":3}x", "not valid JSON"},
        {"tube_count=3", "not valid JSON"},
        {"[3,2,[]]", "an array, expected a level object"},
        {"\"level\"", "a string, expected a level object"},
        {"{\"tube_count\":\"3\",\"empty\":2}", "\"tube_count\" is a string, expected an integer"},
        {"{\"tube_count\":3,\"empty\":2.5}", "\"empty\" is a number with a fraction, expected an integer"},
        {"{\"tube_count\":3,\"empty\":true}", "\"empty\" is a boolean"},
        {"{\"tube_count\":null}", "\"tube_count\" is null"},
        {"{\"tube_count\":10000000000}", "\"tube_count\" is 10000000000, out of the integer range"},
        {"{\"tube_count\":-10000000000}", "out of the integer range"},
        {"{\"tube_count\":3,\"balls\":{}}", "\"balls\" is an object, expected an array"},
        {"{\"tube_count\":3,\"balls\":\"none\"}", "\"balls\" is a string, expected an array"},
        {"{\"balls\":[{\"color_id\":1},7]}", "ball 1 is a number, expected an object"},
        {"{\"balls\":[{\"color_id\":\"red\",\"pos_x\":0,\"pos_y\":0}]}",
         "ball 0: \"color_id\" is a string, expected an integer"},
        {"{\"balls\":[{\"color_id\":1,\"pos_x\":[0],\"pos_y\":0}]}", "ball 0: \"pos_x\" is an array"},
        {"{\"balls\":[{\"color_id\":1,\"pos_x\":0,\"pos_y\":1.0}]}",
         "ball 0: \"pos_y\" is a number with a fraction"},
    };
    for (const auto& c : cases) {
        const LevelParseResult r = LevelFile::Parse(c.text, "0042");
        // A refusal carries no level at all, not a partly filled one.
        EXPECT_FALSE(r.level.has_value()) << c.text;
        EXPECT_NE(r.error.find("level 0042"), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    }
}

TEST(LevelFile, FilesAreWrittenWithoutBomOrLineBreakAndReplaced) {
    TempDir dir;
    const auto file = dir.path() / LevelFile::FileName(7);
    EXPECT_EQ(file.filename(), "0007.txt");
    LevelData big = Small();
    // Grows the two balls to forty, so the first file is far longer than the one that replaces it.
    big.ballDatas.resize(40, BallData{1, {1, 1}});
    std::string error;
    ASSERT_TRUE(LevelFile::WriteFile(file.string(), big, &error)) << error;
    ASSERT_TRUE(LevelFile::WriteFile(file.string(), Small(), &error)) << error;  // shorter: no leftovers
    const std::string text = ReadAll(file);
    // Equal to the written text byte for byte, so a tail of the longer level, a byte order mark or
    // a closing line break would each fail.
    EXPECT_EQ(text, LevelFile::Write(Small()));
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');

    const LevelParseResult back = LevelFile::ReadFile(file.string());
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.level, Small());
}

// The level's name in the message comes from the file name without its extension: 0123.txt is
// reported as level 0123.
TEST(LevelFile, ReadingAMissingOrBrokenFileNamesTheLevel) {
    TempDir dir;
    const LevelParseResult missing = LevelFile::ReadFile((dir.path() / "0123.txt").string());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("level 0123"), std::string::npos) << missing.error;

    const auto broken = dir.path() / "0124.txt";
    // The unnamed stream closes at the end of this statement, so the text is on disk before it is
    // read.
    std::ofstream(broken) << "{\"tube_count\":[]}";
    const LevelParseResult r = LevelFile::ReadFile(broken.string());
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("level 0124: \"tube_count\" is an array"), std::string::npos) << r.error;

    std::string error;
    // The parent folders do not exist, and the write reports that as an error instead of creating
    // them.
    EXPECT_FALSE(LevelFile::WriteFile((dir.path() / "no" / "such" / "0001.txt").string(), Small(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(LevelFile, LevelNamesArePaddedToFourDigitsAndNeverCut) {
    // The length is a least number of digits and leaves the sign out: -7 at length 4 becomes
    // -0007, five characters. Longer numbers such as 12345 pass whole, and length 0 adds no
    // padding.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {7, 4, "0007"}, {2020, 4, "2020"}, {12345, 4, "12345"}, {-7, 4, "-0007"},
        {0, 4, "0000"}, {5, 0, "5"},       {10000, 4, "10000"}, {-1, 4, "-0001"},
    };
    for (const auto& [number, length, expected] : cases)
        EXPECT_EQ(Extension::ConvertToStt(number, length), expected) << number << "," << length;
    // File names follow the same rule, so level 10000 gets a fifth digit rather than sharing a
    // name with another level.
    EXPECT_EQ(LevelFile::FileName(10000), "10000.txt");
}
