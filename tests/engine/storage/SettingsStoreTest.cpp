/*
 * Checks what a settings store must keep on disk: typed values across a reopen, a fresh start when
 * the file is unreadable, and a whole value when the writer is killed. A store is opened by
 * folder, and a later instance on the same folder reads what an earlier one wrote. In the kill
 * case a forked child writes and reports each finished round through a pipe, so the parent knows
 * how much must be there.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"
#include "tests/engine/storage/TempDir.h"

namespace engine {
namespace {

using testing::TempDir;

TEST(SettingsStore, TypedValuesSurviveReopenAndDefaultsApply) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        EXPECT_TRUE(store.IsPersistent());
        // Nothing is written yet: without a default argument a missing key gives 0 or an empty
        // string.
        EXPECT_EQ(store.GetInt("OrvellaResVersion"), 0);
        EXPECT_EQ(store.GetInt("player_first_login", 1), 1);
        EXPECT_EQ(store.GetString("APPShow"), "");
        EXPECT_TRUE(store.SetInt("OrvellaResVersion", 7));
        EXPECT_TRUE(store.SetString("APPShow", "3,7,12"));
        EXPECT_TRUE(store.SetFloat("volume", 0.25f));
        // The explicit length keeps the zero byte in the middle; built from the bare literal the
        // string would end after "a".
        EXPECT_TRUE(store.SetString("name", std::string("a\0b", 3)));
        EXPECT_TRUE(store.SetInt("replaced", 1));
        EXPECT_TRUE(store.SetInt("replaced", 2));
    }
    SettingsStore store(dir.path());
    EXPECT_EQ(store.GetInt("OrvellaResVersion"), 7);
    EXPECT_EQ(store.GetString("APPShow"), "3,7,12");
    EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.25f);
    EXPECT_EQ(store.GetString("name"), std::string("a\0b", 3));
    EXPECT_EQ(store.GetInt("replaced"), 2);
    // A key read with another type than it was written with answers the default.
    EXPECT_EQ(store.GetInt("APPShow", -5), -5);
    EXPECT_EQ(store.GetString("OrvellaResVersion", "x"), "x");
    EXPECT_TRUE(store.DeleteKey("APPShow"));
    EXPECT_FALSE(store.HasKey("APPShow"));
    EXPECT_TRUE(store.HasKey("volume"));
}

TEST(SettingsStore, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    {
        // The stream closes with this block, so the junk is fully written before the store opens
        // the file.
        std::ofstream junk(dir.path() / SettingsStore::DEFAULT_FILE_NAME, std::ios::binary);
        junk << "this is not an SQLite database, just bytes left by something else......";
    }
    SettingsStore store(dir.path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.db.corrupt"));
    EXPECT_TRUE(store.SetInt("k", 3));
    // A second instance reads the value while the first is still open, so the write cannot be
    // waiting for the first one's destructor.
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("k"), 3);
}

// A child process rewrites one large value over and over and is killed mid-way; the parent must
// find a readable store whose value is one complete generation, never a mix.
TEST(SettingsStore, KillDuringWriteLeavesACompleteValue) {
    TempDir dir;
    constexpr size_t VALUE_SIZE = 256 * 1024;
    {
        // Seeds the value and closes the store before the fork, so the child does not inherit an
        // open one.
        SettingsStore store(dir.path());
        ASSERT_TRUE(store.SetString("blob", std::string(VALUE_SIZE, 'a')));
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        SettingsStore store(dir.path());
        for (int i = 0;; ++i) {
            // Cycles through 'b' to 'u' and so never repeats the seed 'a'; round 20 is 'b' again.
            // Neighbouring rounds differ, which makes a mix of two visible.
            char c = static_cast<char>('b' + i % 20);
            store.SetString("blob", std::string(VALUE_SIZE, c));
            store.SetInt("generation", i);
            // One byte is sent after both writes, so each byte stands for a finished round. If the
            // pipe fails, _exit leaves without running the exit handlers copied from the parent.
            if (::write(pipeFds[1], &c, 1) != 1) {
                ::_exit(1);
            }
        }
    }
    ::close(pipeFds[1]);
    char c = 0;
    for (int i = 0; i < 5; ++i) {
        // Five bytes mean rounds 0 to 4 are done. The parent closed its own write end above, so a
        // child that dies early gives 0 here instead of a read that blocks forever.
        ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    // True only if a signal ended the child; leaving through _exit(1) would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));

    SettingsStore store(dir.path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.db.corrupt"));
    std::string blob = store.GetString("blob");
    ASSERT_EQ(blob.size(), VALUE_SIZE);
    EXPECT_EQ(blob.find_first_not_of(blob[0]), std::string::npos);
    // Round 4 was reported, so at least 4 must be stored; the child may have got further before
    // the kill.
    EXPECT_GE(store.GetInt("generation", -1), 4);
    EXPECT_TRUE(store.SetString("blob", "after"));
    EXPECT_EQ(store.GetString("blob"), "after");
}

}  // namespace
}  // namespace engine
