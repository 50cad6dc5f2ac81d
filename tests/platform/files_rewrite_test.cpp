// Whole files: rewrites through scratch files (single files and lists kept together under faults),
// what a replace keeps of the old file, reads with a limit and copies.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/faults.h"
#include "platform/printer.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {

FileBytes bytes_of(const std::string& s) { return {s.data(), s.size()}; }

class RewriteTest : public FilesTest {
protected:
    // Every host entry of C:'s root, hidden ones included.
    std::set<std::string> entries() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(c())) out.insert(e.path().filename());
        return out;
    }
};

}  // namespace

TEST_F(RewriteTest, FileRewriteReplacesOrCreatesTheTarget) {
    write_file(c("OLD.DAT"), "old contents");
    EXPECT_TRUE(file_rewrite("old.dat", bytes_of("new")));
    EXPECT_EQ(read_file(c("OLD.DAT")), "new");
    // No bytes: the target is emptied, not left as it was.
    EXPECT_TRUE(file_rewrite("old.dat", bytes_of("")));
    EXPECT_TRUE(std::filesystem::exists(c("OLD.DAT")));
    EXPECT_EQ(read_file(c("OLD.DAT")), "");
    EXPECT_TRUE(file_rewrite("fresh.dat", bytes_of("made")));
    EXPECT_EQ(read_file(c("FRESH.DAT")), "made");
    EXPECT_EQ(entries(), (std::set<std::string>{"FRESH.DAT", "OLD.DAT"}));
}

// A new name only: an existing target (or a link to one) is never touched, and every way the write
// can fail leaves neither the target nor a scratch file.
TEST_F(RewriteTest, FileWriteNewMakesOnlyNewNames) {
    EXPECT_TRUE(file_write_new("made.dat", bytes_of("made")));
    EXPECT_TRUE(file_write_new("empty.dat", bytes_of("")));
    EXPECT_EQ(read_file(c("MADE.DAT")), "made");
    EXPECT_EQ(read_file(c("EMPTY.DAT")), "");
    EXPECT_FALSE(file_write_new("made.dat", bytes_of("again")));
    ASSERT_EQ(::symlink("MADE.DAT", c("LINK.DAT").c_str()), 0);
    EXPECT_FALSE(file_write_new("link.dat", bytes_of("again")));
    EXPECT_EQ(read_file(c("MADE.DAT")), "made");
    const std::set<std::string> before = entries();

    FaultPlan full;
    full.disk_full_after = 2;
    FaultPlan each_call;
    const FaultPlan plans[] = {full, [] { FaultPlan p; p.fail_create = true; return p; }(),
                               [] { FaultPlan p; p.fail_rename = true; return p; }()};
    for (const FaultPlan& plan : plans) {
        faults_set(plan);
        EXPECT_FALSE(file_write_new("new.dat", bytes_of("too long")));
        faults_clear();
        EXPECT_EQ(entries(), before);
    }
    faults_set({});
    ASSERT_TRUE(file_write_new("new.dat", bytes_of("counted")));
    const long calls = faults_call_count();
    faults_clear();
    std::filesystem::remove(c("NEW.DAT"));
    for (long n = 1; n <= calls; ++n) {
        each_call.fail_call = n;
        faults_set(each_call);
        EXPECT_FALSE(file_write_new("new.dat", bytes_of("counted"))) << n;
        faults_clear();
        EXPECT_EQ(entries(), before) << n;
    }
}

// Three files, the last one new. Every file call of the rewrite fails in turn: the result names the
// file that failed, writes first, then replaces in order, and every target is as it was (the new one
// absent again) with no scratch file left.
TEST_F(RewriteTest, RewriteFilesEachCallFailingLeavesEveryTargetAsItWas) {
    const std::string old_a = "alpha old", old_b = "beta old, longer";
    const std::string new_a = "alpha NEW", new_b = "beta NEW", new_c = "gamma NEW";
    const std::vector<FileRewrite> list = {
        {"a.dat", bytes_of(new_a), bytes_of(old_a)},
        {"b.dat", bytes_of(new_b), bytes_of(old_b)},
        {"c.dat", bytes_of(new_c), std::nullopt},
    };
    auto reset = [&] {
        write_file(c("A.DAT"), old_a);
        write_file(c("B.DAT"), old_b);
        std::filesystem::remove(c("C.DAT"));
    };
    auto no_scratch = [&](const std::string& what) {
        for (const std::string& name : entries()) EXPECT_TRUE(name == "A.DAT" || name == "B.DAT" || name == "C.DAT") << what << name;
    };

    reset();
    faults_set({});
    ASSERT_EQ(rewrite_files(list), 0);
    const long calls = faults_call_count();
    faults_clear();
    EXPECT_EQ(read_file(c("A.DAT")), new_a);
    EXPECT_EQ(read_file(c("B.DAT")), new_b);
    EXPECT_EQ(read_file(c("C.DAT")), new_c);
    no_scratch("clean run ");

    // create, write, commit, close of each scratch file; then the three replaces.
    const std::vector<int> expected = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 2, 3};
    ASSERT_EQ(calls, static_cast<long>(expected.size()));
    for (long k = 1; k <= calls; ++k) {
        const std::string what = "call " + std::to_string(k) + " failing: ";
        reset();
        FaultPlan plan;
        plan.fail_call = k;
        faults_set(plan);
        EXPECT_EQ(rewrite_files(list), expected[static_cast<std::size_t>(k - 1)]) << what;
        faults_clear();
        EXPECT_EQ(read_file(c("A.DAT")), old_a) << what;
        EXPECT_EQ(read_file(c("B.DAT")), old_b) << what;
        EXPECT_FALSE(std::filesystem::exists(c("C.DAT"))) << what;
        no_scratch(what);
    }

    // The named faults: no scratch file can be made; no replace succeeds; the disk fills in the
    // second file.
    struct Case {
        const char* what;
        FaultPlan plan;
        int result;
    };
    FaultPlan full;
    full.disk_full_after = static_cast<long>(new_a.size() + 3);
    const Case cases[] = {
        {"fail_create ", [] { FaultPlan p; p.fail_create = true; return p; }(), 1},
        {"fail_rename ", [] { FaultPlan p; p.fail_rename = true; return p; }(), 1},
        {"disk full in b ", full, 2},
    };
    for (const Case& cs : cases) {
        reset();
        faults_set(cs.plan);
        EXPECT_EQ(rewrite_files(list), cs.result) << cs.what;
        faults_clear();
        EXPECT_EQ(read_file(c("A.DAT")), old_a) << cs.what;
        EXPECT_EQ(read_file(c("B.DAT")), old_b) << cs.what;
        EXPECT_FALSE(std::filesystem::exists(c("C.DAT"))) << cs.what;
        no_scratch(cs.what);
    }
}

namespace {

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The three ways a whole file is replaced, each writing "new" over C:\T.DAT.
struct Replacer {
    const char* what;
    std::function<bool()> run;
};
std::vector<Replacer> replacers() {
    static const std::string bytes = "new";
    return {
        {"file_rewrite", [] { return file_rewrite("t.dat", bytes_of(bytes)); }},
        {"rewrite_files", [] { return rewrite_files({{"t.dat", bytes_of(bytes), bytes_of("old")}}) == 0; }},
        {"file_copy", [] { return file_copy("SRC.DAT", "T.DAT") == CopyResult::ok; }},
        {"file_replace", [] {
             int h = file_create("SCR.DAT");
             bool ok = h >= 0 && file_write(h, bytes.data(), bytes.size()) == 3 && file_close(h) == 0;
             return ok && file_replace("SCR.DAT", "T.DAT") == 0;
         }},
    };
}

}  // namespace

// DOS refuses to write a read-only file: no way of replacing one changes it.
TEST_F(RewriteTest, ReadOnlyTargetIsRefusedByEveryReplace) {
    write_file(c("SRC.DAT"), "new");
    for (const Replacer& r : replacers()) {
        write_file(c("T.DAT"), "old");
        ASSERT_EQ(::chmod(c("T.DAT").c_str(), 0444), 0);
        EXPECT_FALSE(r.run()) << r.what;
        EXPECT_EQ(last_error(), err_access_denied) << r.what;
        EXPECT_EQ(read_file(c("T.DAT")), "old") << r.what;
        EXPECT_EQ(mode_of(c("T.DAT")), 0444u) << r.what;
        ::unlink(c("SCR.DAT").c_str());
        EXPECT_EQ(entries(), (std::set<std::string>{"SRC.DAT", "T.DAT"})) << r.what;
        ::chmod(c("T.DAT").c_str(), 0644);
    }
}

// The new file keeps the old one's permission bits, and its owner and group where that can be
// kept (running as root); a new target gets what a create gives.
TEST_F(RewriteTest, ReplacedFileKeepsPermissionsAndOwner) {
    write_file(c("SRC.DAT"), "new");
    const bool root = ::geteuid() == 0;
    for (const Replacer& r : replacers()) {
        for (mode_t mode : {0600u, 0640u, 0664u, 0751u}) {
            write_file(c("T.DAT"), "old");
            ASSERT_EQ(::chmod(c("T.DAT").c_str(), mode), 0);
            if (root) {
                ASSERT_EQ(::chown(c("T.DAT").c_str(), 4321, 4322), 0);
            }
            EXPECT_TRUE(r.run()) << r.what << " " << std::oct << mode;
            EXPECT_EQ(read_file(c("T.DAT")), "new") << r.what;
            EXPECT_EQ(mode_of(c("T.DAT")), mode) << r.what;
            if (root) {
                struct stat st {};
                ::stat(c("T.DAT").c_str(), &st);
                EXPECT_EQ(st.st_uid, 4321u) << r.what;
                EXPECT_EQ(st.st_gid, 4322u) << r.what;
            }
        }
    }
    ::unlink(c("T.DAT").c_str());
    mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(file_rewrite("t.dat", bytes_of("fresh")));
    EXPECT_EQ(mode_of(c("T.DAT")), 0666u & ~mask);
}

// The scratch file is the layer's own: a user's files with scratch-like DOS names (QPCOPY.$$$,
// QP3.$$W), or a scratch file a killed run left, are never touched, and none is left or listed.
TEST_F(RewriteTest, ScratchFilesNeverMeetAUsersFile) {
    for (const char* user : {"QPCOPY.$$$", "QP3.$$W", "T.$DA", ".qp-scratch-1-0-0"}) write_file(c(user), "user");
    write_file(c("SRC.DAT"), "new");
    for (const Replacer& r : replacers()) EXPECT_TRUE(r.run()) << r.what;
    for (const char* user : {"QPCOPY.$$$", "QP3.$$W", "T.$DA", ".qp-scratch-1-0-0"})
        EXPECT_EQ(read_file(c(user)), "user") << user;
    EXPECT_EQ(entries(), (std::set<std::string>{".qp-scratch-1-0-0", "QP3.$$W", "QPCOPY.$$$", "SRC.DAT", "T.$DA", "T.DAT"}));
    FindData f;
    for (int r = find_first("*.*", attr_directory, f); r == 0; r = find_next(f)) {
        EXPECT_NE(f.name[0], '.') << f.name;
    }
    // Nor can a DOS name reach one, in any letter case.
    for (const char* name : {".qp-scratch-1-0-0", ".QP-SCRATCH-1-0-0"}) {
        EXPECT_FALSE(file_exists(name)) << name;
        EXPECT_LT(file_open(name, open_read), 0) << name;
        EXPECT_LT(file_create(name), 0) << name;
        EXPECT_EQ(last_error(), err_access_denied) << name;
        EXPECT_NE(file_delete(name), 0) << name;
    }
    EXPECT_EQ(read_file(c(".qp-scratch-1-0-0")), "user");
}

// One host file under two names (a hard link, a case twin's other spelling) is never copied onto
// itself; a rename over a hard link leaves the other name with the old contents.
TEST_F(RewriteTest, CopyOntoItselfIsRefusedBeforeAnythingIsWritten) {
    write_file(c("A.DAT"), "contents");
    ASSERT_EQ(::link(c("A.DAT").c_str(), c("B.DAT").c_str()), 0);
    for (const char* target : {"B.DAT", "a.dat"}) {
        EXPECT_EQ(file_copy("A.DAT", target), CopyResult::target_failed) << target;
        EXPECT_EQ(last_error(), err_access_denied) << target;
        EXPECT_EQ(read_file(c("A.DAT")), "contents") << target;
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"A.DAT", "B.DAT"}));
    ASSERT_TRUE(file_rewrite("A.DAT", bytes_of("new")));
    EXPECT_EQ(read_file(c("A.DAT")), "new");
    EXPECT_EQ(read_file(c("B.DAT")), "contents");
}

// Forcing a batch: one file call; a name that is missing fails the batch (the others are forced
// all the same), devices are nothing to force, and the fault plan can make it fail.
TEST_F(RewriteTest, FilesCommitForcesABatchAndReportsWhatIsMissing) {
    write_file(c("A.DAT"), "a");
    ::mkdir(c("sub").c_str(), 0777);
    write_file(c("sub/b.dat"), "b");
    faults_clear();
    EXPECT_EQ(files_commit({"A.DAT", "SUB\\B.DAT", "NUL"}), 0);
    EXPECT_EQ(faults_call_count(), 1);
    EXPECT_EQ(files_commit({"A.DAT", "GONE.DAT"}), -1);
    EXPECT_EQ(last_error(), err_file_not_found);
    FaultPlan plan;
    plan.fail_commit = true;
    faults_set(plan);
    EXPECT_EQ(files_commit({"A.DAT"}), -1);
    EXPECT_EQ(last_error(), err_general_failure);
    faults_clear();
}

// A file made and then not handed out (the handle table full) is not left behind.
TEST_F(RewriteTest, NoFileIsLeftWhenNoHandleCanBeHadForIt) {
    write_file(c("OPEN.DAT"), "x");
    std::vector<int> handles;
    for (int h; (h = file_open("OPEN.DAT", open_read)) >= 0;) handles.push_back(h);
    ASSERT_EQ(last_error(), err_too_many_open_files);
    EXPECT_LT(file_create("NEW.DAT"), 0);
    EXPECT_EQ(last_error(), err_too_many_open_files);
    EXPECT_FALSE(file_rewrite("T.DAT", bytes_of("x")));
    for (int h : handles) EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"OPEN.DAT"}));
}

// Whole-file reads: up to the limit, a longer file told apart (with its first bytes), the access
// asked for.
TEST_F(RewriteTest, WholeFileReadKeepsToItsLimit) {
    write_file(c("FIVE.DAT"), "12345");
    struct Case {
        std::size_t limit;
        WholeRead result;
        const char* bytes;
    } cases[] = {{6, WholeRead::ok, "12345"}, {5, WholeRead::ok, "12345"}, {4, WholeRead::too_long, "1234"},
                 {0, WholeRead::too_long, ""}, {whole_file_unlimited, WholeRead::ok, "12345"}};
    for (const Case& k : cases) {
        std::vector<uint8_t> out{'x'};
        EXPECT_EQ(file_read_whole("five.dat", k.limit, out), k.result) << k.limit;
        EXPECT_EQ(std::string(out.begin(), out.end()), k.bytes) << k.limit;
    }
    std::vector<uint8_t> out{'x'};
    EXPECT_EQ(file_read_whole("none.dat", 10, out), WholeRead::cannot_open);
    EXPECT_EQ(last_error(), err_file_not_found);
    ASSERT_EQ(::chmod(c("FIVE.DAT").c_str(), 0444), 0);
    EXPECT_EQ(file_read_whole("five.dat", 10, out, open_read_write), WholeRead::cannot_open);
    EXPECT_EQ(std::string(out.begin(), out.end()), "x") << "left alone on failure";
    std::string big(200000, 'b');
    write_file(c("BIG.DAT"), big);
    EXPECT_EQ(file_read_whole("big.dat", whole_file_unlimited, out), WholeRead::ok);
    EXPECT_EQ(out.size(), big.size());
}

// A file compared with bytes as it is read: the same bytes, a difference at either end or in a
// later read piece, fewer or more bytes; a missing file, and each of its reads failing.
TEST_F(RewriteTest, FileCompareTellsTheSameBytesFromAnyDifference) {
    const std::string big(150000, 'b');
    write_file(c("BIG.DAT"), big);
    write_file(c("EMPTY.DAT"), "");
    const std::string middle_off = big.substr(0, 70000) + "x" + big.substr(70001);
    const struct {
        const char* file;
        std::string bytes;
        bool same;
    } cases[] = {{"big.dat", big, true},
                 {"big.dat", "x" + big.substr(1), false},
                 {"big.dat", big.substr(0, big.size() - 1) + "x", false},
                 {"big.dat", middle_off, false},
                 {"big.dat", big.substr(0, big.size() - 1), false},
                 {"big.dat", big.substr(0, 65536), false},
                 {"big.dat", big + "b", false},
                 {"empty.dat", "", true},
                 {"empty.dat", "x", false}};
    for (const auto& k : cases) {
        bool same = !k.same;
        EXPECT_EQ(file_compare(k.file, bytes_of(k.bytes), same), WholeRead::ok) << k.file << " " << k.bytes.size();
        EXPECT_EQ(same, k.same) << k.file << " " << k.bytes.size();
    }
    bool same = true;
    EXPECT_EQ(file_compare("none.dat", bytes_of(""), same), WholeRead::cannot_open);
    EXPECT_EQ(last_error(), err_file_not_found);
    // The open is the first file call, the reads the four after it (three pieces, then the end).
    for (long call = 2; call <= 5; ++call) {
        FaultPlan plan;
        plan.fail_call = call;
        faults_set(plan);
        EXPECT_EQ(file_compare("big.dat", bytes_of(big), same), WholeRead::read_error) << call;
    }
    faults_set({});
}

// A copy under every file call failing in turn: the target is its old contents or the whole new
// one, and no scratch file is left; a device target is written directly.
TEST_F(RewriteTest, FileCopyEachCallFailingLeavesTheOldOrTheNewTarget) {
    const std::string data(40000, 'd');
    write_file(c("SRC.DAT"), data);
    write_file(c("T.DAT"), "old");
    faults_set({});
    ASSERT_EQ(file_copy("SRC.DAT", "T.DAT"), CopyResult::ok);
    const long calls = faults_call_count();
    for (long k = 1; k <= calls; ++k) {
        write_file(c("T.DAT"), "old");
        FaultPlan plan;
        plan.fail_call = k;
        faults_set(plan);
        CopyResult r = file_copy("SRC.DAT", "T.DAT");
        faults_clear();
        const std::string now = read_file(c("T.DAT"));
        EXPECT_EQ(now, r == CopyResult::ok ? data : "old") << "call " << k;
        EXPECT_EQ(entries(), (std::set<std::string>{"SRC.DAT", "T.DAT"})) << "call " << k;
    }
    EXPECT_EQ(file_copy("SRC.DAT", "PRN"), CopyResult::ok);
    platform::printer_close();
    EXPECT_EQ(env.printed(), data);
    EXPECT_EQ(file_copy("MISSING.DAT", "T.DAT"), CopyResult::source_failed);
    EXPECT_EQ(file_copy("SRC.DAT", "NODIR\\T.DAT"), CopyResult::target_failed);
    EXPECT_EQ(last_error(), err_path_not_found);
}
