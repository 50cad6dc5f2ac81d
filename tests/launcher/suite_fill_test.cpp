// The fill of a suite directory from a complete one (launcher/suite_fill.sh): the quillpad command
// fills a user's suite directory from the installation with it, and every build fills the demo
// suite directory build/demo from the build's suite directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/harness/host_files.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;

bool is_program(const fs::path& p) { return ::access(p.c_str(), X_OK) == 0; }

// The names of the files below dir, relative to it.
std::set<std::string> files_below(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory()) names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

// Every build fills the demo: whatever was done in it, each program of the build is there as a
// link to the build's own, and each data file of the build's suite directory is there or was
// given to the demo once (then the user moved or deleted it).
TEST(DemoSuiteDirectory, HoldsTheBuildsProgramsAndWasGivenEveryDataFile) {
    const fs::path shipped = QP_SUITE_DIR, demo = QP_DEMO_DIR;
    const std::string given = harness::read_file(demo / ".installed-files");
    int programs = 0;
    for (const std::string& name : files_below(shipped)) {
        if (is_program(shipped / name)) {
            ++programs;
            EXPECT_TRUE(fs::is_symlink(demo / name)) << name;
            EXPECT_EQ(fs::read_symlink(demo / name), shipped / name);
        } else {
            EXPECT_NE(given.find(name + "\n"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(programs, 6);  // qpstart, qpmain, qp, drvdesk, qpcmd, qpcheck
}

class SuiteFill : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"suite-fill"};
    fs::path from = scratch.path() / "shipped", to = scratch.path() / "demo";

    void SetUp() override {
        fs::create_directories(from / "SAMPLES");
        harness::write_file(from / "qpmain", "#!/bin/sh\n");
        ::chmod((from / "qpmain").c_str(), 0755);
        harness::write_file(from / "QP3.SYS", "settings");
        harness::write_file(from / "SAMPLES/RECEIPT.FRM", "form");
        fs::last_write_time(from / "SAMPLES/RECEIPT.FRM", fs::file_time_type::clock::now() - std::chrono::hours(1000));
    }
    // The fill as the build runs it (replace) or as the quillpad command does; a directory of
    // stand-in commands put first on the path can fail a step.
    int fill(bool replace, const std::string& commands = "") {
        std::string line = "sh -c '. \"$0\" && suite_fill \"$1\" \"$2\"" + std::string(replace ? " replace" : "") +
                           "' " + harness::shell_quote(std::string(QP_SOURCE_DIR) + "/launcher/suite_fill.sh") + " " +
                           harness::shell_quote(from.string()) + " " + harness::shell_quote(to.string()) +
                           " 2>/dev/null";
        if (!commands.empty()) line = "PATH=" + harness::shell_quote(commands) + ":\"$PATH\" " + line;
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void expect_whole() {
        EXPECT_EQ(fs::read_symlink(to / "qpmain"), from / "qpmain");
        EXPECT_EQ(harness::read_file(to / "QP3.SYS"), "settings");
        EXPECT_EQ(harness::read_file(to / "SAMPLES/RECEIPT.FRM"), "form");
        EXPECT_EQ(fs::last_write_time(to / "SAMPLES/RECEIPT.FRM"), fs::last_write_time(from / "SAMPLES/RECEIPT.FRM"));
    }
};

// Deleting the demo to start again: the next build makes it whole again.
TEST_F(SuiteFill, AMissingDirectoryIsMadeWhole) {
    ASSERT_EQ(fill(true), 0);
    expect_whole();
    harness::write_file(to / "QP3.SYS", "changed");
    fs::remove_all(to);
    ASSERT_EQ(fill(true), 0);
    expect_whole();
}

// What was done in the directory stays: a changed file, a form moved away; a program's link comes
// back, and with replace (the build's demo) an old copy of a program is linked anew too.
TEST_F(SuiteFill, KeepsWhatWasDoneAndLinksThePrograms) {
    for (bool replace : {true, false}) {
        fs::remove_all(to);
        ASSERT_EQ(fill(replace), 0);
        harness::write_file(to / "QP3.SYS", "changed");
        fs::remove(to / "SAMPLES/RECEIPT.FRM");
        fs::remove(to / "qpmain");
        harness::write_file(to / "qpmain", "an old copy");
        harness::write_file(from / "NEW.DRV", "driver");
        ASSERT_EQ(fill(replace), 0);
        EXPECT_EQ(harness::read_file(to / "QP3.SYS"), "changed");
        EXPECT_FALSE(fs::exists(to / "SAMPLES/RECEIPT.FRM"));
        EXPECT_EQ(fs::is_symlink(to / "qpmain"), replace);
        EXPECT_EQ(harness::read_file(to / "NEW.DRV"), "driver") << "a file the suite directory gained comes";
        fs::remove(from / "NEW.DRV");
    }
}

// The forms designer is the user's to replace: a qp of the user's own stays, also where the build
// links its programs anew (the demo); a link is refreshed.
TEST_F(SuiteFill, AFormsDesignerOfTheUsersOwnStays) {
    harness::write_file(from / "qp", "#!/bin/sh\n");
    ::chmod((from / "qp").c_str(), 0755);
    for (bool replace : {true, false}) {
        fs::remove_all(to);
        ASSERT_EQ(fill(replace), 0);
        EXPECT_EQ(fs::read_symlink(to / "qp"), from / "qp");
        fs::remove(to / "qp");
        harness::write_file(to / "qp", "the user's designer");
        ASSERT_EQ(fill(replace), 0);
        EXPECT_FALSE(fs::is_symlink(to / "qp")) << replace;
        EXPECT_EQ(harness::read_file(to / "qp"), "the user's designer") << replace;
    }
}

// A copy that fails or is killed half-way leaves nothing under the name, and the next fill copies
// the file whole (a part-copy under the name would count as the user's file and stay for good).
TEST_F(SuiteFill, ACopyCutShortNeverStandsUnderItsName) {
    const fs::path commands = scratch.path() / "bin";
    fs::create_directories(commands);
    struct Case {
        const char* command;
        const char* body;
    } cases[] = {
        {"cp", "for a; do last=$a; done; printf sett > \"$last\"; exit 1"},
        {"cp", "for a; do last=$a; done; printf sett > \"$last\"; kill -9 $PPID; exit 1"},
        {"mv", "kill -9 $PPID; exit 1"},
    };
    for (const Case& k : cases) {
        fs::remove_all(to);
        fs::remove_all(commands);
        fs::create_directories(commands);
        harness::write_file(commands / k.command, std::string("#!/bin/sh\n") + k.body + "\n");
        ::chmod((commands / k.command).c_str(), 0755);
        EXPECT_NE(fill(true, commands.string()), 0) << k.body;
        EXPECT_FALSE(fs::exists(to / "QP3.SYS")) << k.body;
        ASSERT_EQ(fill(true), 0) << k.body;
        expect_whole();
    }
}

}  // namespace
