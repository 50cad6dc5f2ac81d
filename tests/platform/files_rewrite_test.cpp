// Whole-file rewrites through scratch files: single files and lists kept together under faults.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_rewrite.h"
#include "platform/faults.h"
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
