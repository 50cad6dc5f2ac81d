// Two files replaced as one step: a kill at every file call of a commit and of its recovery, each
// call failed in turn, a commit record cut short or damaged, two records in one directory, a record
// of a program still running, and the sweep of scratch files that programs no longer running left.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "platform/faults.h"
#include "platform/file_lock.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {

FileBytes bytes_of(const std::string& s) { return {s.data(), s.size()}; }

const std::string old_a = "old A", old_b = "old B, a little longer";
const std::string new_a = "new A: the first file", new_b = "new B";

int commit_ab() { return commit_pair("a.dat", bytes_of(new_a), "b.dat", bytes_of(new_b)); }

// A directory's host entries (hidden ones too) with their contents.
using Snapshot = std::map<std::string, std::string>;

class CommitTest : public FilesTest {
protected:
    void SetUp() override { put_old(); }
    void put_old(const std::string& first = "A.DAT", const std::string& second = "B.DAT") {
        write_file(c(first), old_a);
        write_file(c(second), old_b);
    }
    Snapshot snapshot() const {
        Snapshot s;
        for (const auto& e : std::filesystem::directory_iterator(c()))
            if (!platform::testing::is_lock_companion(e.path().filename()))
                s[e.path().filename()] = read_file(e.path());
        return s;
    }
    void restore(const Snapshot& s) const {
        for (const auto& e : std::filesystem::directory_iterator(c()))
            if (!s.count(e.path().filename()) && !platform::testing::is_lock_companion(e.path().filename()))
                std::filesystem::remove(e.path());
        for (const auto& [name, bytes] : s) write_file(c(name), bytes);
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& [name, bytes] : snapshot()) out.insert(name);
        return out;
    }
    std::string record() const { return c(".qp-scratch-commit-A.DAT"); }
    // "old" or "new" for a whole pair, else what the two files hold.
    std::string pair(const std::string& first = "A.DAT", const std::string& second = "B.DAT") const {
        std::string a = read_file(c(first)), b = read_file(c(second));
        if (a == old_a && b == old_b) return "old";
        if (a == new_a && b == new_b) return "new";
        return "mixed: " + a + " | " + b;
    }
    // The file calls of a commit, counted on drive A: so that no write here sweeps C: before a test
    // wants it swept.
    long commit_calls() {
        write_file(env.host_dir('A') + "/A.DAT", old_a);
        faults_clear();
        EXPECT_EQ(commit_pair("a:a.dat", bytes_of(new_a), "a:b.dat", bytes_of(new_b)), 0);
        return faults_call_count();
    }
    long calls_of(const std::function<void()>& work) {
        const Snapshot before = snapshot();
        faults_clear();
        work();
        long calls = faults_call_count();
        restore(before);
        return calls;
    }
};

}  // namespace

TEST_F(CommitTest, BothFilesAreReplacedAndNothingIsLeftBeside) {
    EXPECT_EQ(commit_ab(), 0);
    EXPECT_EQ(pair(), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
    // A read-only second file is refused before either is replaced, and keeps its mode.
    put_old();
    ASSERT_EQ(::chmod(c("B.DAT").c_str(), 0444), 0);
    EXPECT_EQ(commit_ab(), 2);
    EXPECT_EQ(last_error(), err_access_denied);
    EXPECT_EQ(pair(), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
    struct stat st {};
    ::stat(c("B.DAT").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Old up to the moment both new contents are whole on disk, new from then on; the recovery leaves
// nothing else behind.
TEST_F(CommitTest, AKillAtEveryFileCallLeavesTheOldOrTheNewPairOnceRecovered) {
    const long calls = commit_calls();
    ASSERT_GT(calls, 10);
    bool seen_new = false;
    for (long k = 1; k <= calls + 1; ++k) {
        SCOPED_TRACE("kill at call " + std::to_string(k));
        put_old();
        EXPECT_EQ(platform::testing::run_killed_at(k, [] { commit_ab(); }), k <= calls);
        EXPECT_TRUE(commit_recover("a.dat"));
        const std::string now = pair();
        if (seen_new) EXPECT_EQ(now, "new");
        else EXPECT_TRUE(now == "old" || now == "new") << now;
        seen_new = now == "new";
        EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
        if (HasFailure()) return;
    }
    EXPECT_TRUE(seen_new);
}

TEST_F(CommitTest, EachFileCallFailedInTurnLeavesTheOldOrTheNewPairOnceRecovered) {
    const long calls = commit_calls();
    for (bool from_then_on : {false, true}) {
        for (long k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE((from_then_on ? "from call " : "call ") + std::to_string(k));
            put_old();
            FaultPlan plan;
            plan.fail_call = k;
            plan.fail_from_then_on = from_then_on;
            faults_set(plan);
            int result = commit_ab();
            faults_clear();
            // A failure replaces nothing, unless every call failed from some point on (the put-back
            // included): the next recovery then finishes the pair new.
            EXPECT_TRUE(commit_recover("a.dat"));
            if (result == 0) EXPECT_EQ(pair(), "new");
            else if (!from_then_on) EXPECT_EQ(pair(), "old");
            else EXPECT_TRUE(pair() == "old" || pair() == "new") << pair();
            EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
            if (HasFailure()) return;
        }
    }
}

// A record cut short or changed in any byte is one whose commit never reached its renames: the
// old pair stays and the record goes; the intact record finishes the pair new.
TEST_F(CommitTest, ACommitRecordCutShortOrDamagedKeepsTheOldPair) {
    const long calls = commit_calls();
    ASSERT_TRUE(platform::testing::run_killed_at(calls - 2, [] { commit_ab(); }));  // at the first rename
    const std::string whole = read_file(record());
    ASSERT_GT(whole.size(), 40u);
    ASSERT_EQ(names().size(), 5u);  // the pair, the record and two scratch files
    auto try_record = [&](const std::string& bytes) {
        write_file(record(), bytes);
        EXPECT_TRUE(commit_recover("a.dat"));
        EXPECT_EQ(pair(), "old");
        EXPECT_FALSE(std::filesystem::exists(record()));
    };
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE("cut to " + std::to_string(n));
        try_record(whole.substr(0, n));
        if (HasFailure()) return;
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i) + " changed");
        for (char flip : {'\x01', '\x80'}) {
            std::string damaged = whole;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            try_record(damaged);
        }
        if (HasFailure()) return;
    }
    try_record(whole + "x");
    write_file(record(), whole);
    EXPECT_TRUE(commit_recover("a.dat"));
    EXPECT_EQ(pair(), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
}

// A recovery killed at any call is finished by the next one, whether it was rolling forward (both
// scratch files whole) or back (the second one never written).
TEST_F(CommitTest, ARecoveryKilledAtAnyCallIsFinishedByTheNext) {
    const long calls = commit_calls();
    const struct {
        long kill_commit_at;
        const char* result;
    } cases[] = {{calls - 2, "new"}, {calls - 1, "new"}, {calls - 5, "old"}, {calls - 9, "old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("commit killed at call " + std::to_string(c.kill_commit_at));
        put_old();
        ASSERT_TRUE(platform::testing::run_killed_at(c.kill_commit_at, [] { commit_ab(); }));
        const Snapshot left = snapshot();
        ASSERT_TRUE(left.count(".qp-scratch-commit-A.DAT"));
        const long recovery_calls = calls_of([] { commit_recover("a.dat"); });
        ASSERT_GT(recovery_calls, 2);
        for (long k = 1; k <= recovery_calls; ++k) {
            SCOPED_TRACE("recovery killed at call " + std::to_string(k));
            restore(left);
            EXPECT_TRUE(platform::testing::run_killed_at(k, [] { commit_recover("a.dat"); }));
            EXPECT_TRUE(commit_recover("a.dat"));
            EXPECT_EQ(pair(), c.result);
            EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT"}));
            if (HasFailure()) return;
        }
    }
}

// Two pairs of one directory left half-way, one to finish and one to undo: the first write in the
// directory deals with both, and a kill in the middle of that leaves each pair to its own next open.
TEST_F(CommitTest, TwoCommitRecordsInOneDirectoryAreBothDealtWith) {
    put_old("C.DAT", "D.DAT");
    const long calls = commit_calls();
    // Each commit's own first write would sweep the other's record away: each is killed on its own
    // and what both left is put together.
    ASSERT_TRUE(platform::testing::run_killed_at(calls - 1, [] { commit_ab(); }));  // between the renames
    Snapshot left = snapshot();
    restore({{"C.DAT", old_a}, {"D.DAT", old_b}});
    ASSERT_TRUE(platform::testing::run_killed_at(calls - 5, [] {  // the second scratch file half made
        static_cast<void>(commit_pair("c.dat", bytes_of(new_a), "d.dat", bytes_of(new_b)));  // killed on the way
    }));
    left.merge(snapshot());
    restore(left);
    ASSERT_EQ(left.size(), 4u + 2 + 1 + 2);  // the pairs, two records, one scratch file of each
    const std::set<std::string> whole = {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"};
    auto write_e = [] { EXPECT_TRUE(file_rewrite("e.dat", bytes_of("e"))); };

    // Until the write gets through: the kills before that hit its sweep of the directory.
    bool killed = true;
    long kills = 0;
    for (long k = 1; killed && k < 100; ++k, ++kills) {
        SCOPED_TRACE("write killed at call " + std::to_string(k));
        restore(left);
        killed = platform::testing::run_killed_at(k, write_e);
        EXPECT_TRUE(commit_recover("A.DAT"));
        EXPECT_TRUE(commit_recover("C.DAT"));
        EXPECT_EQ(pair(), "new");
        EXPECT_EQ(pair("C.DAT", "D.DAT"), "old");
        // Whether the killed write got as far as E.DAT, and its own scratch file, which waits for
        // a later sweep like any other a killed rewrite leaves.
        std::set<std::string> n = names();
        n.insert("E.DAT");
        std::erase_if(n, [&](const std::string& name) { return name[0] == '.' && !left.count(name); });
        EXPECT_EQ(n, whole);
        if (HasFailure()) return;
    }
    EXPECT_GT(kills, 8) << "the write's sweep finishes both records first";
    restore(left);
    write_e();
    EXPECT_EQ(pair(), "new");
    EXPECT_EQ(pair("C.DAT", "D.DAT"), "old");
    EXPECT_EQ(names(), whole);
}

TEST_F(CommitTest, ACommitOfAProgramStillRunningIsLeftToIt) {
    const long calls = commit_calls();
    const int pid = platform::testing::run_stopped_at(calls - 2, [] { commit_ab(); });
    ASSERT_GT(pid, 0);
    const std::set<std::string> held = names();
    EXPECT_EQ(held.size(), 5u);
    EXPECT_FALSE(commit_recover("a.dat"));
    // The stopped program holds the pair's lock: a new commit waits for it, here given up at once.
    platform::set_lock_wait_hook([](platform::LockWait, const std::string&) { return false; });
    EXPECT_EQ(commit_pair("a.dat", bytes_of("x"), "b.dat", bytes_of("y")), 1);
    platform::set_lock_wait_hook({});
    EXPECT_TRUE(file_rewrite("e.dat", bytes_of("a write here sweeps the directory")));
    EXPECT_EQ(pair(), "old");
    std::set<std::string> now = names();
    now.erase("E.DAT");
    EXPECT_EQ(now, held);

    platform::testing::end_child(pid);
    EXPECT_TRUE(commit_recover("a.dat"));
    EXPECT_EQ(pair(), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"A.DAT", "B.DAT", "E.DAT"}));
}

// Only scratch files whose program is gone and that are older than a few seconds go, at the first
// write in their directory; a running program's, a fresh one and names without a pid stay.
TEST_F(CommitTest, StaleScratchFilesOfProgramsNoLongerRunningGoAtTheNextWriteThere) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), self = std::to_string(::getpid());
    auto scratch = [](const std::string& pid, int n) { return ".qp-scratch-" + pid + "-" + std::to_string(n) + "-7"; };
    auto age = [](const std::string& path, int seconds) {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    const std::string stale = scratch(dead, 1), fresh = scratch(dead, 2), own = scratch(self, 3), init = scratch("1", 4);
    for (const std::string& name : {stale, fresh, own, init, std::string(".qp-scratch-junk"), std::string(".other")}) {
        write_file(c(name), "left");
        if (name != fresh) age(c(name), 60);
    }
    write_file(env.host_dir('A') + "/" + stale, "left");
    age(env.host_dir('A') + "/" + stale, 60);
    const std::set<std::string> before = names();

    EXPECT_TRUE(file_rewrite("x.dat", bytes_of("x")));
    std::set<std::string> expected = before;
    expected.erase(stale);
    expected.insert("X.DAT");
    EXPECT_EQ(names(), expected);
    EXPECT_TRUE(std::filesystem::exists(env.host_dir('A') + "/" + stale)) << "another directory waits for a write there";
    EXPECT_TRUE(file_rewrite("a:x.dat", bytes_of("x")));
    EXPECT_FALSE(std::filesystem::exists(env.host_dir('A') + "/" + stale));
}
