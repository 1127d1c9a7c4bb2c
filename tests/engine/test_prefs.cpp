// Preference store: types and defaults, cross-type reads, listing, durability across a kill, batches
// that commit as one, damaged files moved aside while play goes on with defaults, unwritable stores
// played from, values of the wrong type kept, and read-only listing that touches nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string. Binary mode keeps each byte
// as it is, so the result can be compared exactly with what was written.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, whatever was there before. The stream closes when the function
// returns, so the bytes are flushed before a test opens the store on them.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the store's file through a connection of its own, as a hand edit would.
void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it; on success err stays null and the
    // text is empty.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    // Checked only after the connection is closed, because ASSERT_EQ returns from the function on
    // failure. It leaves just this helper: the calling test is marked failed but runs on.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Runs `body` in a child process that is killed with SIGKILL once it reports (through `ready`) that it
// got where the test wants it. Returns true when the child reported and died by the signal.
bool RunChildUntilKilled(const std::function<void(const std::function<void()>& ready)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        // The callback handed to the body never returns: it writes one byte and then sleeps until
        // the signal comes. Nothing after the call runs in the child, so no destructor there can
        // end a batch or close the store.
        body([&] {
            const char done = '1';
            if (write(fds[1], &done, 1) != 1) _exit(4);
            for (;;) pause();
        });
        // Reached when the body returns without having reported. _exit skips destructors and exit
        // handlers, so the forked copy of the test program does not go on running tests or clean
        // up the parent's folder.
        _exit(3);
    }
    // The parent has to give up its own write end. While it stayed open, the pipe would never
    // reach its end, and a child that died early would cost the full 30 seconds of waiting.
    close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    // A child that exits without reporting also wakes poll, because its end of the pipe closes.
    // The read below then returns 0 instead of 1, so that case counts as not reported.
    const bool signalled = poll(&wait, 1, 30000) == 1;
    char got = 0;
    const bool reported = signalled && read(fds[0], &got, 1) == 1;
    // Sent even when no report came, so that waitpid cannot hang on a child that is stuck.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // Both halves matter: the byte shows that the child got to the wanted point, and the signal
    // shows that it was stopped there and did not exit by itself.
    return reported && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every file in `dir` with its size and modification time, to see that nothing was touched.
std::vector<std::string> Snapshot(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files.push_back(e.path().filename().string() + " " + std::to_string(fs::file_size(e.path())) + " " +
                        std::to_string(fs::last_write_time(e.path()).time_since_epoch().count()));
    // Directory iteration has no fixed order, so the entries are sorted to make two snapshots
    // comparable with ==.
    std::sort(files.begin(), files.end());
    return files;
}

// Gives each test a store of its own in a fresh temporary folder, already open when the test body
// starts. The Prefs functions work on one store shared by the whole process, so a test that needs
// another file, a fork or an outside edit closes this one first.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the XXXXXX inside this string, which is why the
        // buffer must be writable and dir_ is taken from it only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "decant-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / Prefs::kFileName).string();
        ASSERT_TRUE(Prefs::Open(path_));
    }
    // The store is closed before its folder is deleted. Several tests leave the log capture
    // running, and it is stopped here so that it does not carry over into the next test.
    void TearDown() override {
        Prefs::Close();
        Log::StopCapture();
        fs::remove_all(dir_);
    }
    // Makes the reads that follow come from the file and not from anything the open store still
    // holds.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(path_));
    }
    std::vector<fs::path> DamagedCopies() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            // A journal moved along with a damaged store carries the same marker in its name. It
            // is left out so that one damaged store counts as one copy.
            if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos)
                found.push_back(e.path());
        }
        return found;
    }

    fs::path dir_;
    // Kept as a string because tests append "-wal" and "-shm" to it and look for it in log lines.
    std::string path_;
};

// The values are chosen to show loss: the smallest int, a float below the smallest normal one
// (1e-38 against about 1.18e-38), and a string with a zero byte inside. That string needs its
// explicit length of 3, or it would be built as just "a".
TEST_F(PrefsFile, EachTypeReadsBackAfterReopen) {
    Prefs::SetInt("currentLevel", 41);
    Prefs::SetInt("negative", std::numeric_limits<int>::min());
    Prefs::SetFloat("TimeShowAdDefault", 45.5f);
    Prefs::SetFloat("tiny", 1e-38f);
    Prefs::SetString("lastWaterDropAds", "1478");
    Prefs::SetString("withNul", std::string("a\0b", 3));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 41);
    EXPECT_EQ(Prefs::GetInt("negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 45.5f);
    EXPECT_EQ(Prefs::GetFloat("tiny"), 1e-38f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "1478");
    EXPECT_EQ(Prefs::GetString("withNul"), std::string("a\0b", 3));
}

TEST_F(PrefsFile, AbsentKeysReadAsZeroOrEmptyOrTheGivenDefault) {
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 0);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 0.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "");
    EXPECT_EQ(Prefs::GetInt("waterDrop", 7), 7);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault", 45.0f), 45.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds", "x"), "x");
    // Asked after the reads above, so it also shows that reading with a default does not store
    // that default.
    EXPECT_FALSE(Prefs::HasKey("waterDrop"));
}

TEST_F(PrefsFile, ReadsAcrossTypes) {
    struct Case {
        const char* what;
        void (*store)();
        int asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults given to every read: -1, -1.5f, "dflt".
    const Case cases[] = {
        {"int read as float converts", [] { Prefs::SetInt("k", 3); }, 3, 3.0f, "dflt"},
        {"float read as int truncates", [] { Prefs::SetFloat("k", 2.9f); }, 2, 2.9f, "dflt"},
        {"negative float truncates toward zero", [] { Prefs::SetFloat("k", -2.9f); }, -2, -2.9f, "dflt"},
        {"huge float clamps", [] { Prefs::SetFloat("k", 1e20f); }, std::numeric_limits<int>::max(), 1e20f,
         "dflt"},
        {"NaN float reads as default int", [] { Prefs::SetFloat("k", NAN); }, -1, NAN, "dflt"},
        {"numeric string is not a number", [] { Prefs::SetString("k", "12"); }, -1, -1.5f, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same key, so the value of the case before must be gone first.
        Prefs::DeleteAll();
        c.store();
        // A default of -1 cannot be mistaken for a converted value here. 2.9 must give 2 and -2.9
        // must give -2, not -3; 1e20 is beyond int and stops at its maximum; NaN has no int value
        // and yields the -1.
        EXPECT_EQ(Prefs::GetInt("k", -1), c.asInt);
        const float f = Prefs::GetFloat("k", -1.5f);
        // NaN is not equal to itself, so EXPECT_EQ would fail even on a correct read.
        if (std::isnan(c.asFloat)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.asFloat);
        }
        EXPECT_EQ(Prefs::GetString("k", "dflt"), c.asString);
        EXPECT_TRUE(Prefs::HasKey("k"));
    }
}

TEST_F(PrefsFile, OverwriteReplacesValueAndType) {
    Prefs::SetInt("music", 0);
    Prefs::SetInt("music", 2020);
    EXPECT_EQ(Prefs::GetInt("music"), 2020);
    Prefs::SetString("music", "off");
    // The key now holds a string, so the int read falls back to 5. Getting 2020 here would mean
    // that the old number had outlived the change of type.
    EXPECT_EQ(Prefs::GetInt("music", 5), 5);
    EXPECT_EQ(Prefs::GetString("music"), "off");
    ASSERT_EQ(Prefs::List().size(), 1u);
    EXPECT_EQ(Prefs::List()[0].type, "string");
}

TEST_F(PrefsFile, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("b", 2);
    Prefs::SetString("c", "3");
    Prefs::DeleteKey("b");
    // Deleting a key that does not exist must pass quietly and leave the other keys alone.
    Prefs::DeleteKey("never-there");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetFloat("b"), 0.0f);
    Prefs::DeleteAll();
    // Reopening shows that the deletion itself was stored; rows that were only hidden in the
    // running store would come back here.
    Reopen();
    EXPECT_TRUE(Prefs::List().empty());
    EXPECT_FALSE(Prefs::HasKey("a"));
}

TEST_F(PrefsFile, ListIsSortedByKeyWithTypesAndTexts) {
    Prefs::SetString("sfx", "a\tb");
    Prefs::SetInt("currentLevel", -12);
    Prefs::SetFloat("TimeShowAdDefault", 0.1f);
    Prefs::SetInt("CurrentTubeID", 3);
    // The two keys that differ early only in the case of their C tell the orders apart. By bytes,
    // "CurrentTubeID" (C is 0x43) comes first and "currentLevel" (c is 0x63) third; an order that
    // ignored case would put them next to each other.
    const auto list = Prefs::List();
    ASSERT_EQ(list.size(), 4u);
    // Byte order: capitals before lower case.
    EXPECT_EQ(list[0].key, "CurrentTubeID");
    EXPECT_EQ(list[1].key, "TimeShowAdDefault");
    EXPECT_EQ(list[2].key, "currentLevel");
    EXPECT_EQ(list[3].key, "sfx");
    EXPECT_EQ(list[0].type, "int");
    EXPECT_EQ(list[1].type, "float");
    EXPECT_EQ(list[1].value, "0.1");  // the shortest text that reads back as the same float
    EXPECT_EQ(list[2].value, "-12");
    EXPECT_EQ(list[3].type, "string");
    EXPECT_EQ(list[3].value, "a\tb");
}

TEST_F(PrefsFile, KeysAreDataNeverSql) {
    // Pasted into a statement as text, the quote would end the key at "x" and the rest would run
    // as SQL. That is why the test also asks whether a key "x" exists.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    Prefs::SetInt(hostile, 9);
    // In a LIKE pattern "_" matches any single character, so the lookup of "_" below would find
    // this one-character key if keys were compared as patterns.
    Prefs::SetString("%", "percent");
    EXPECT_EQ(Prefs::GetInt(hostile), 9);
    EXPECT_FALSE(Prefs::HasKey("x"));
    EXPECT_FALSE(Prefs::HasKey("_"));  // no pattern matching either
    Reopen();
    EXPECT_EQ(Prefs::GetInt(hostile), 9);
    EXPECT_EQ(Prefs::List().size(), 2u);
}

// A child process writes, tells us the writes returned, and is killed before it can close anything.
TEST_F(PrefsFile, CommittedWritesSurviveKill) {
    // The parent closes its store before the fork, since an SQLite connection must not be carried
    // into a child process. The child opens one of its own.
    Prefs::Close();
    ASSERT_TRUE(RunChildUntilKilled([&](const std::function<void()>& ready) {
        // A failed expectation in the child would not reach the parent's test result. The child
        // exits instead, the report never comes, and RunChildUntilKilled returns false.
        if (!Prefs::Open(path_)) _exit(5);
        for (int i = 0; i < 50; ++i) Prefs::SetInt("level" + std::to_string(i), i * 10);
        Prefs::SetFloat("TimeShowAdDefault", 30.0f);
        Prefs::SetString("lastWaterDropAds", "812");
        ready();
    })) << "the child never reported its writes, or was not killed";
    // The writes sit in the journal, not yet copied into the main file: reopening must replay them.
    EXPECT_GT(fs::file_size(path_ + "-wal"), 0u);

    ASSERT_TRUE(Prefs::Open(path_));
    // The default of -1 keeps a lost key apart from level0, whose stored value is 0.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Prefs::GetInt("level" + std::to_string(i), -1), i * 10);
    EXPECT_EQ(Prefs::GetFloat("TimeShowAdDefault"), 30.0f);
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), "812");
}

// A purchase and its price in one batch: a kill before the batch ends keeps neither, after it both.
TEST_F(PrefsFile, ABatchIsKeptWholeOrNotAtAllAcrossAKill) {
    Prefs::SetInt("waterDrop", 1500);
    for (const bool finishBatch : {false, true}) {
        SCOPED_TRACE(finishBatch ? "killed after the batch" : "killed inside the batch");
        Prefs::Close();
        const bool killed = RunChildUntilKilled([&](const std::function<void()>& ready) {
            if (!Prefs::Open(path_)) _exit(3);
            // Made with new so that leaving a scope does not end it: only the delete below does.
            // In the pass that is killed inside the batch it is deliberately never deleted.
            auto* batch = new Prefs::Batch;
            Prefs::SetInt("waterDrop", Prefs::GetInt("waterDrop") - 1000);
            {
                Prefs::Batch inner;  // joins the outer batch: its end commits nothing yet
                Prefs::SetInt("tube_flask", 2021);
            }
            // Reads inside the batch must already see its writes: 1500 - 1000 = 500, and the flask
            // written by the inner batch.
            if (Prefs::GetInt("waterDrop") != 500 || Prefs::GetInt("tube_flask") != 2021) _exit(5);
            if (finishBatch) delete batch;
            ready();
        });
        ASSERT_TRUE(killed) << "the child never reported its writes";
        ASSERT_TRUE(Prefs::Open(path_));
        // With the batch finished, both changes are there (500 and 2021). Without it, the price is
        // not paid and the flask is absent, which reads as 0. A mix of the two would be a purchase
        // kept by half.
        EXPECT_EQ(Prefs::GetInt("waterDrop"), finishBatch ? 500 : 1500);
        EXPECT_EQ(Prefs::GetInt("tube_flask"), finishBatch ? 2021 : 0);
        // Puts the starting state back for the second pass: 1500 drops and no flask.
        Prefs::DeleteKey("tube_flask");
        Prefs::SetInt("waterDrop", 1500);
    }
}

TEST_F(PrefsFile, WritesAfterABatchAreTheirOwnAgain) {
    {
        Prefs::Batch batch;
        Prefs::SetInt("a", 1);
    }
    // Written after the batch has gone out of scope, so nothing is left to commit it later. It
    // must be on file by itself when the store is reopened.
    Prefs::SetInt("b", 2);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetInt("b"), 2);
}

TEST_F(PrefsFile, DamagedFileIsMovedAsideAndPlayGoesOnWithWhatCouldBeRead) {
    // Builds a store with enough rows to span several pages, then lets `damage` spoil the file.
    auto makeStore = [&] {
        Prefs::Open(path_);
        // The store may still hold rows from the case before; each damaged file starts from the
        // same set of rows.
        Prefs::DeleteAll();
        // 300 values of 100 bytes make 30,000 bytes, more than seven pages of 4096, so the table
        // cannot fit in one page and damage to a single page can leave other rows readable.
        for (int i = 0; i < 300; ++i) Prefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
        Prefs::SetInt("currentLevel", 77);
        Prefs::Close();  // copies the journal into the file and removes it
    };
    // Overwrites bytes in place and keeps the file's length, so the store is spoilt but not cut
    // short. The offset must lie inside the file, or std::string::replace throws.
    auto patch = [&](size_t offset, const std::string& bytes) {
        std::string file = ReadAll(path_);
        file.replace(offset, bytes.size(), bytes);
        WriteAll(path_, file);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool staleJournal = false;
        bool somethingReads = false;  // rows outside the damaged page still read
    };
    const Case cases[] = {
        {"garbage bytes",
         [&] {
             std::string junk;
             // A fixed formula gives the same junk in every run. It starts with byte 7, so the
             // file does not begin with the text that opens every SQLite database.
             for (int i = 0; i < 8192; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
             WriteAll(path_, junk);
             WriteAll(path_ + "-wal", "stale journal of the damaged file");
         },
         true},
        {"short text file", [&] { WriteAll(path_, "hello"); }},
        {"corrupt table root",
         [&] {
             makeStore();
             // SQLite counts pages from 1, so with 4096-byte pages this offset lies in page 2, 8
             // bytes past its start. With the table's root spoilt the way to all its rows is lost,
             // and the case expects that nothing is read.
             patch(4096 + 8, std::string(3000, '\xff'));
         }},
        {"corrupt leaf page",
         [&] {
             makeStore();
             // Offset 4 * 4096 is the start of page 5. Only the rows on that page are lost, so
             // this is the one case that expects some values to come over.
             patch(4 * 4096 + 8, std::string(3000, '\xff'));
         },
         false, true},
        {"another program's database",
         [&] {
             makeStore();
             // SQLite keeps the application id in bytes 68 to 71 of the file header. The rows
             // themselves are intact here, yet none may be taken over, because the file is marked
             // as belonging to something else.
             patch(68, std::string("\x12\x34\x56\x78", 4));  // application id
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Close();
        // Copies from earlier cases are removed so that the count of exactly one below speaks for
        // this case alone.
        for (const auto& d : DamagedCopies()) fs::remove(d);
        fs::remove(path_ + "-wal");
        c.damage();
        // Read before Open, which moves the file away. The copy is later compared with these bytes
        // to show that it was moved without being altered.
        const std::string damagedBytes = ReadAll(path_);

        Log::StartCapture();
        EXPECT_TRUE(Prefs::Open(path_));
        Log::StopCapture();

        const auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), damagedBytes);
        EXPECT_TRUE(Log::Contains(path_ + " is damaged"));
        EXPECT_TRUE(Log::Contains("moved it to " + copies[0].string()));
        EXPECT_TRUE(Log::Contains("To recover"));
        // The journal belonged to the damaged file and went with it.
        if (c.staleJournal) {
            EXPECT_EQ(ReadAll(copies[0].string() + "-wal"), "stale journal of the damaged file");
        }

        EXPECT_TRUE(Prefs::IsOpen());
        // Whatever still read came over unchanged; nothing else did.
        const auto kept = Prefs::List();
        // It is not fixed which rows survive, so each survivor is checked against the value
        // written for its key: 77 for the level, a hundred v's for the others.
        for (const PrefEntry& e : kept)
            EXPECT_EQ(e.value, e.key == "currentLevel" ? "77" : std::string(100, 'v')) << e.key;
        if (c.somethingReads) {
            EXPECT_FALSE(kept.empty());
            EXPECT_TRUE(Log::Contains("kept the " + std::to_string(kept.size()) +
                                      " values that could still be read"));
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(Log::Contains("nothing in it could be read"));
        }
        Prefs::SetInt("currentLevel", 5);
        Reopen();
        EXPECT_EQ(Prefs::GetInt("currentLevel"), 5);
    }
}

// A store from a newer version of the game: played from as it is, never written, moved or repaired.
TEST_F(PrefsFile, ANewerVersionsStoreIsPlayedFromAndKeptUntouched) {
    Prefs::SetInt("currentLevel", 77);
    Prefs::SetInt("waterDrop", 1234);
    Prefs::Close();
    Sql(path_, "PRAGMA user_version = 2");
    // Taken after the outside edit and with the store closed, so later differences can come only
    // from Prefs.
    const auto before = Snapshot(dir_);
    Log::StartCapture();
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 77);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 1234);
    EXPECT_NE(Prefs::SaveProblem().find("newer version of the game"), std::string::npos)
        << Prefs::SaveProblem();
    EXPECT_TRUE(Log::Contains("Progress cannot be saved"));
    // Tried both as a single write and inside a batch, since neither way may reach the file.
    Prefs::SetInt("currentLevel", 78);
    {
        Prefs::Batch batch;
        Prefs::SetInt("waterDrop", 1);
    }
    Prefs::Close();
    // Compared after Close because closing an SQLite database can itself write, by copying the
    // journal into the main file.
    EXPECT_EQ(Snapshot(dir_), before) << "nothing created, moved or rewritten";
    EXPECT_TRUE(DamagedCopies().empty());
    std::string error;
    ASSERT_TRUE(Prefs::OpenReadOnly(path_, &error)) << error;  // `prefs list` reads it too
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 77);
}

// A column added beside ours, or one row of a type this game does not know, is no reason to give up a
// store: everything else reads, the odd row reads as its default (said once) and is put right, with a
// copy kept, only when the game writes that key again.
TEST_F(PrefsFile, AnExtraColumnOrAnUnknownRowIsReadAndOnlyThatValueRepaired) {
    Prefs::SetInt("currentLevel", 77);
    Prefs::SetInt("waterDrop", 1234);
    Prefs::Close();
    // The table's own check refuses the type 'bool', so checks are switched off for this
    // connection to get the odd row in. The setting is not stored in the file, and Prefs opens it
    // with checks in force.
    Sql(path_,
        "ALTER TABLE prefs ADD COLUMN note TEXT;"
        "PRAGMA ignore_check_constraints = 1;"
        "INSERT INTO prefs(key, type, value) VALUES('music', 'bool', 1);");
    Log::StartCapture();
    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_TRUE(Log::Contains("found CHECK constraint failed in prefs"));
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 77);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 1234);
    // The row holds 1, but under a type that is not int, so the caller's 5 comes back. The empty
    // SaveProblem below shows that one such row does not stop saving.
    EXPECT_EQ(Prefs::GetInt("music", 5), 5);
    EXPECT_EQ(Prefs::SaveProblem(), "");
    // This write replaces the odd row and is what calls for the ".before-repair-" copy looked for
    // below. The level written next is an ordinary value.
    Prefs::SetInt("music", 2020);
    Prefs::SetInt("currentLevel", 78);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("music"), 2020);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 78);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 1234);
    bool copied = false;
    for (const auto& e : fs::directory_iterator(dir_))
        copied = copied || e.path().filename().string().find(".before-repair-") != std::string::npos;
    EXPECT_TRUE(copied);
    EXPECT_TRUE(DamagedCopies().empty());
}

// Two copies of the game starting at once on a new data folder: both keep what they write.
TEST_F(PrefsFile, TwoGamesCreatingTheStoreAtOnceBothKeepTheirWrites) {
    Prefs::Close();
    // Which process gets ahead depends on timing, so the start is repeated, each time in a folder
    // that does not exist yet and has to be created by the games themselves.
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const fs::path folder = dir_ / ("new" + std::to_string(trial));
        const std::string path = (folder / Prefs::kFileName).string();
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                close(go[1]);
                char c;
                // Nothing is ever written to this pipe. The read returns 0 once all write ends are
                // closed, which is why each child closes its own copy first and the parent's close
                // releases both at about the same moment.
                if (read(go[0], &c, 1) != 0) _exit(5);  // both start when the pipe closes
                Prefs::Open(path);
                Prefs::SetInt("game" + std::to_string(i), i + 1);
                // The exit status is the child's only way to report. Reading the value back is not
                // enough, since a store held only in memory would pass that too; SaveProblem must
                // also be empty.
                _exit(Prefs::SaveProblem().empty() && Prefs::GetInt("game" + std::to_string(i)) == i + 1 ? 0
                                                                                                         : 6);
            }
        }
        close(go[0]);
        close(go[1]);
        // Both children are waited for before the store is opened, so the parent sees the final
        // state of both writes.
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game could not save";
        }
        ASSERT_TRUE(Prefs::Open(path));
        EXPECT_EQ(Prefs::GetInt("game0"), 1);
        EXPECT_EQ(Prefs::GetInt("game1"), 2);
        Prefs::Close();
    }
    ASSERT_TRUE(Prefs::Open(path_));
}

TEST_F(PrefsFile, EmptyFileIsAFreshStoreNotDamage) {
    Prefs::Close();
    // SQLite takes a file of zero bytes as an empty database, so there is nothing to rescue. The
    // five bytes of "hello" in the damage test are treated differently.
    WriteAll(path_, "");
    Log::StartCapture();
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_FALSE(Log::Contains("damaged"));
    EXPECT_TRUE(DamagedCopies().empty());
    Prefs::SetInt("a", 1);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsFile, UnusablePathFallsBackToMemoryWithAnError) {
    Prefs::Close();
    // A plain file stands where a folder is needed, so the path cannot be created by any user,
    // root included.
    WriteAll(dir_ / "plainfile", "x");
    const std::string impossible = (dir_ / "plainfile" / "sub" / Prefs::kFileName).string();
    Log::StartCapture();
    EXPECT_FALSE(Prefs::Open(impossible));
    EXPECT_TRUE(Log::Contains("Could not open the preferences file " + impossible));
    EXPECT_FALSE(Prefs::IsOpen());
    // Open returned false, yet writes and reads must still work for this run, so the game can be
    // played without a file.
    Prefs::SetInt("still", 1);
    EXPECT_EQ(Prefs::GetInt("still"), 1);
}

TEST(PrefsMemory, WithoutOpenTheStoreLivesInMemoryUntilClose) {
    // The store is shared by the process, so whatever an earlier test left is dropped first. This
    // test uses no fixture and has no file at all.
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), "");
    Prefs::SetInt("waterDrop", 120);
    Prefs::SetString("s", "t");
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 120);
    EXPECT_EQ(Prefs::List().size(), 2u);
    Prefs::Close();
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 0);
    EXPECT_TRUE(Prefs::List().empty());
}

// ---- batches -------------------------------------------------------------------------------

// A kill at any moment keeps a batch whole or not at all: here inside it, after every write returned,
// and just after it ended.
TEST_F(PrefsFile, ABatchSurvivesAKillWholeOrNotAtAll) {
    struct Case {
        const char* what;
        bool killInside;
    };
    for (const Case c : {Case{"killed inside the batch", true}, Case{"killed after it ended", false}}) {
        SCOPED_TRACE(c.what);
        // The database is removed together with its -wal and -shm files; a journal left behind
        // would belong to a file that no longer exists.
        Prefs::Close();
        fs::remove(path_);
        fs::remove(path_ + "-wal");
        fs::remove(path_ + "-shm");
        ASSERT_TRUE(RunChildUntilKilled([&](const std::function<void()>& ready) {
            if (!Prefs::Open(path_)) _exit(5);
            // These two are stored before the batch begins and form the state to fall back to: 821
            // and 100.
            Prefs::SetInt("currentLevel", 821);
            Prefs::SetInt("waterDrop", 100);
            {
                Prefs::Batch win;
                Prefs::SetInt("currentLevel", 822);
                Prefs::SetInt("waterDrop", 148);
                if (Prefs::GetInt("waterDrop") != 148) _exit(6);  // the batch reads its own writes
                // ready() does not return, so in this case the closing brace below is never
                // reached and the batch never ends. The second call is reached only when the batch
                // has ended.
                if (c.killInside) ready();
            }
            ready();
        }));
        ASSERT_TRUE(Prefs::Open(path_));
        const int level = Prefs::GetInt("currentLevel"), drops = Prefs::GetInt("waterDrop");
        if (c.killInside) {
            EXPECT_EQ(level, 821);
            EXPECT_EQ(drops, 100);
        } else {
            EXPECT_EQ(level, 822);
            EXPECT_EQ(drops, 148);
        }
    }
}

// Nothing of a batch reaches the file before the outermost one ends; a nested one joins it.
TEST_F(PrefsFile, NestedBatchesCommitWithTheOutermost) {
    // Looks at the file through a second connection, which sees only committed data. It gives -1
    // when the key has no row, so "not yet committed" differs from any value used here.
    auto onFile = [&](const std::string& key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        const int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        // The statement must be finalized before the connection is closed, as sqlite3_close
        // refuses while one is still open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    };
    {
        Prefs::Batch outer;
        Prefs::SetInt("currentLevel", 3);
        {
            Prefs::Batch inner;
            Prefs::SetInt("waterDrop", 40);
        }
        EXPECT_EQ(onFile("waterDrop"), -1) << "the inner batch must not commit the outer one's writes";
        EXPECT_EQ(Prefs::GetInt("waterDrop"), 40);
        EXPECT_TRUE(outer.ok());
    }
    EXPECT_EQ(onFile("currentLevel"), 3);
    EXPECT_EQ(onFile("waterDrop"), 40);
}

// One refused write takes the whole batch with it, and play goes on storing afterwards.
TEST_F(PrefsFile, AFailedWriteInABatchKeepsNoneOfIt) {
    Prefs::SetInt("waterDrop", 10);
    Prefs::Close();
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
    // open. Dropping the rest of the batch is therefore up to Prefs, and that is what is tested.
    Sql(path_,
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END;");
    Reopen();
    Log::StartCapture();
    {
        Prefs::Batch batch;
        Prefs::SetInt("currentLevel", 5);
        Prefs::SetInt("refused", 1);
        // A write that would succeed by itself, placed after the refused one. It must be lost as
        // well, so waterDrop stays at 10 and does not become 58.
        Prefs::SetInt("waterDrop", 58);
        EXPECT_FALSE(batch.ok());
    }
    EXPECT_FALSE(Prefs::HasKey("currentLevel"));
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 10);
    EXPECT_TRUE(Log::Contains("Progress cannot be saved"));
    Prefs::SetInt("currentLevel", 6);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 6);
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 10);
}

// ---- stores that cannot be written ---------------------------------------------------------

// A read-only folder (the permission bits of a user who may not write; root drops to nobody): the
// stored progress is played with, writes are refused, and the player is told once, with the reason.
TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsReadAndToldOnce) {
    Prefs::SetInt("currentLevel", 822);
    Prefs::SetInt("waterDrop", 4100);
    Prefs::Close();
    // mkdtemp makes a folder that only its owner may enter. Group and others get read and search
    // rights here, so that the "nobody" user can reach the file without being able to write in the
    // folder.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            // The group is changed before the user, because after setuid the process no longer has
            // the right to change its group. Exit code 10 tells the parent to skip the test.
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
        }
        Log::StartCapture();
        // Collects each mismatch as text, since the child's expectations would not count in the
        // parent. An empty report means that everything held.
        std::string report;
        if (!Prefs::Open(path_)) report += "not opened;";
        if (Prefs::GetInt("currentLevel") != 822) report += "level lost;";
        if (Prefs::GetInt("waterDrop") != 4100) report += "drops lost;";
        Prefs::SetInt("currentLevel", 823);
        {
            Prefs::Batch win;
            Prefs::SetInt("waterDrop", 4148);
        }
        if (Prefs::GetInt("currentLevel") != 822) report += "a refused write changed the level;";
        // Two writes are refused, one by itself and one in a batch, but the message may appear
        // only once.
        int told = 0;
        for (const auto& line : Log::Captured())
            if (line.find("Progress cannot be saved") != std::string::npos) ++told;
        if (told != 1) report += "told " + std::to_string(told) + " times;";
        if (Prefs::SaveProblem().find("not writable") == std::string::npos &&
            Prefs::SaveProblem().find("read-only") == std::string::npos)
            report += "reason: " + Prefs::SaveProblem() + ";";
        if (write(fds[1], report.data(), report.size()) < 0) _exit(11);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[256];
    // Reads until the child's end closes, and does so before waitpid, so a long report cannot
    // block the child on a full pipe.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The rights are given back before any check can leave the test, so that TearDown is able to
    // delete the folder.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status)) << report;
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(report, "");
    EXPECT_TRUE(DamagedCopies().empty()) << "an unwritable store is not damage";
}

// ---- values of the wrong type --------------------------------------------------------------

TEST_F(PrefsFile, AValueOfTheWrongTypeIsReportedAndKeptBeforeItIsReplaced) {
    struct Case {
        const char* what;
        const char* edit;   // SQL run on the file
        const char* found;  // what the log line says was found
        const char* typeofValue;
    };
    // Each case changes the stored 48 by hand in a different way, and names the wording expected
    // in the log and the SQLite type that the kept copy must still show.
    const Case cases[] = {
        {"text under an int", "UPDATE prefs SET value = 'twelve' WHERE key = 'k'", "the text \"twelve\"",
         "text"},
        {"stored as a string", "UPDATE prefs SET type = 'string', value = '12' WHERE key = 'k'",
         "the text \"12\" (stored as string)", "text"},
        {"a blob", "UPDATE prefs SET value = x'0102ff' WHERE key = 'k'", "a blob of 3 bytes (0102ff)",
         "blob"},
        {"NULL", "UPDATE prefs SET value = NULL WHERE key = 'k'", "NULL", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Close();
        // The folder is emptied, including the copies made by the case before, so the counts below
        // start from zero.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        ASSERT_TRUE(Prefs::Open(path_));
        Prefs::SetInt("k", 48);
        Prefs::Close();
        Sql(path_, c.edit);
        ASSERT_TRUE(Prefs::Open(path_));
        Log::StartCapture();
        EXPECT_EQ(Prefs::GetInt("k", 0), 0);
        // The second, identical read must not add a second log line.
        EXPECT_EQ(Prefs::GetInt("k", 0), 0);
        int lines = 0;
        for (const auto& line : Log::Captured())
            if (line.find("\"k\" holds " + std::string(c.found)) != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << "one line naming the key and what was found";

        auto copies = [&] {
            std::vector<fs::path> found;
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.path().filename().string().find(".before-repair-") != std::string::npos)
                    found.push_back(e.path());
            return found;
        };
        EXPECT_TRUE(copies().empty()) << "reading alone copies nothing";
        Prefs::SetInt("other", 1);
        EXPECT_TRUE(copies().empty()) << "only replacing that value calls for a copy";
        {
            Prefs::Batch win;  // as a win replaces it: the copy is taken beside the batch under way
            Prefs::SetInt("k", 60);
        }
        const auto kept = copies();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(Log::Contains("kept a copy of the store at " + kept[0].string()));
        // The copy holds the value as it was found.
        sqlite3* db = nullptr;
        // The copy is opened with plain SQLite and read-only, so the check sees the raw stored
        // type without going through the conversions in Prefs.
        ASSERT_EQ(sqlite3_open_v2(kept[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = 'k'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), c.typeofValue);
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_EQ(Prefs::GetInt("k"), 60);
        // The value under the key is an int again by now, so replacing 60 with 61 calls for no
        // further copy.
        Prefs::SetInt("k", 61);
        EXPECT_EQ(copies().size(), 1u) << "one copy is enough";
        Log::StopCapture();
    }
}

// ---- reading only --------------------------------------------------------------------------

TEST_F(PrefsFile, ReadOnlyOpeningNeverTouchesAFile) {
    Prefs::SetInt("currentLevel", 12);
    Prefs::SetString("lastWaterDropAds", "1478");
    Prefs::Close();
    const auto before = Snapshot(dir_);
    std::string error;
    ASSERT_TRUE(Prefs::OpenReadOnly(path_, &error)) << error;
    const auto list = Prefs::List();
    ASSERT_EQ(list.size(), 2u);
    // The keys are listed in byte order, so currentLevel comes before lastWaterDropAds.
    EXPECT_EQ(list[0].value, "12");
    Prefs::Close();
    EXPECT_EQ(Snapshot(dir_), before) << "nothing created, moved or rewritten";

    // Damaged or missing: refused with a reason, and the file stays where it is.
    WriteAll(path_, "hello, not a store");
    const auto damaged = Snapshot(dir_);
    EXPECT_FALSE(Prefs::OpenReadOnly(path_, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(dir_), damaged);
    EXPECT_TRUE(DamagedCopies().empty());
    fs::remove(path_);
    EXPECT_FALSE(Prefs::OpenReadOnly(path_, &error));
    EXPECT_NE(error.find("no preference store"), std::string::npos) << error;
    // A plain SQLite open would create a missing file; asking for a list must not leave an empty
    // store behind.
    EXPECT_FALSE(fs::exists(path_));
}

// After a kill the newest progress sits in the journal; reading only still sees it.
TEST_F(PrefsFile, ReadOnlyOpeningReadsWhatAKilledGameLeftInTheJournal) {
    Prefs::Close();
    ASSERT_TRUE(RunChildUntilKilled([&](const std::function<void()>& ready) {
        if (!Prefs::Open(path_)) _exit(5);
        Prefs::SetInt("currentLevel", 77);
        ready();
    }));
    std::string error;
    ASSERT_TRUE(Prefs::OpenReadOnly(path_, &error)) << error;
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 77);
    // The write is dropped without an error to the caller. The next read must still give the 77
    // from the journal.
    Prefs::SetInt("currentLevel", 78);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 77) << "a read-only store takes no writes";
    Prefs::Close();
    EXPECT_TRUE(DamagedCopies().empty());
}

}  // namespace
