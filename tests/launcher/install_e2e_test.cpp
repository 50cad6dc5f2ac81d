// The installed suite: cmake --install into a scratch prefix, the programs' --help and --version
// without a terminal, and a new user's first start through the quillpad command in tmux.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit status (-1 when it did not end normally).
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file below a directory with its size and modification time, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        files[fs::relative(entry.path(), dir).string()] =
            std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
}

class Installed : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"qp-install"};
    fs::path prefix, data, suite;

    void SetUp() override {
        prefix = scratch.path() / "prefix";
        data = scratch.path() / "data";
        suite = data / "quillpad";
        ASSERT_EQ(shell(harness::shell_quote(CMAKE_COMMAND) + " --install " + harness::shell_quote(QP_BINARY_DIR) +
                        " --prefix " + harness::shell_quote(prefix.string()) + " >/dev/null"),
                  0);
    }
    std::unique_ptr<harness::TmuxSession> start_quillpad() {
        harness::RunOptions options;
        options.directory = scratch.path().string();
        options.environment = {{"HOME", (scratch.path() / "home").string()}, {"XDG_DATA_HOME", data.string()}};
        auto s = std::make_unique<harness::TmuxSession>("unset COMSPEC; " + (prefix / "bin/quillpad").string(), options);
        EXPECT_TRUE(s->started());
        return s;
    }
};

TEST_F(Installed, ProgramsDataAndDocumentationUnderThePrefix) {
    for (const char* program : {"bin/quillpad", "lib/quillpad/qpstart", "lib/quillpad/qpmain", "lib/quillpad/qp",
                                "lib/quillpad/drvdesk", "lib/quillpad/qpcmd", "lib/quillpad/qpcheck"})
        EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program;
    for (const char* file : {"lib/quillpad/QP3.SYS", "lib/quillpad/quillpad.sys", "lib/quillpad/forg.kst",
                             "lib/quillpad/forg.ndx", "lib/quillpad/pinfo.kst", "lib/quillpad/pinfo.ndx", "lib/quillpad/qp.kst", "lib/quillpad/qp.ndx",
                             "lib/quillpad/QUILLPAD.TBL", "lib/quillpad/QUILLPAD.CFG", "share/doc/quillpad/README.md", "share/doc/quillpad/platform.md"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    // The demo forms with their catalogues, in the suite directory and in SAMPLES under it, and the
    // printer drivers.
    for (const char* file : {"QUILLPAD.DAT", "INVOICE.FRM", "INVOICE.TAB", "INVOICE.LST", "SAMPLES/QUILLPAD.DAT",
                             "SAMPLES/RECEIPT.FRM", "DRIVERS/ESCP9.DRV", "DRIVERS/ESCP2.DRV", "DRIVERS/PCL5.DRV",
                             "DRIVERS/PLAIN.DRV"})
        EXPECT_EQ(harness::read_file(prefix / "lib/quillpad" / file), harness::read_file(fs::path(QP_SUITE_DIR) / file))
            << file;
}

// quillpad check runs the installed qpcheck: on the directory given, else on the user's own suite
// directory, which it neither makes nor fills.
TEST_F(Installed, QuillpadCheckRunsTheCheckerOnTheUsersSuiteDirectory) {
    const std::string env = "HOME=" + harness::shell_quote((scratch.path() / "home").string()) +
                            " XDG_DATA_HOME=" + harness::shell_quote(data.string()) + " ";
    const std::string check = env + harness::shell_quote((prefix / "bin/quillpad").string()) + " check";
    const std::string out = " </dev/null >" + harness::shell_quote((scratch.path() / "out").string()) + " 2>&1";
    EXPECT_EQ(shell(check + out), 2);  // no suite directory yet
    EXPECT_FALSE(fs::exists(suite));
    EXPECT_EQ(shell(check + " " + harness::shell_quote((prefix / "lib/quillpad").string()) + out), 0)
        << harness::read_file(scratch.path() / "out");
    fs::create_directories(suite);
    harness::write_file(suite / "QUILLPAD.DAT", std::string(800, '\0'));
    EXPECT_EQ(shell(check + " --json" + out), 1);
    EXPECT_NE(harness::read_file(scratch.path() / "out").find("partial record of 1 byte after"), std::string::npos)
        << harness::read_file(scratch.path() / "out");
    EXPECT_EQ(shell(check + " --help" + out), 0);
    EXPECT_EQ(harness::read_file(scratch.path() / "out").rfind("Usage: qpcheck", 0), 0u);
}

TEST_F(Installed, HelpAndVersionNeedNoTerminal) {
    const std::string out = (scratch.path() / "out").string();
    const std::pair<const char*, const char*> programs[] = {
        {"quillpad", "bin/quillpad"}, {"qpstart", "lib/quillpad/qpstart"},
        {"qpmain", "lib/quillpad/qpmain"}, {"qp", "lib/quillpad/qp"}, {"drvdesk", "lib/quillpad/drvdesk"},
        {"qpcheck", "lib/quillpad/qpcheck"}};
    for (const auto& [name, path] : programs) {
        // A session of its own: no controlling terminal, no /dev/tty.
        const std::string run = "setsid -w " + harness::shell_quote((prefix / path).string());
        ASSERT_EQ(shell(run + " --help </dev/null >" + out + " 2>&1"), 0) << name;
        const std::string help = harness::read_file(out);
        EXPECT_EQ(help.rfind(std::string("Usage: ") + name, 0), 0u) << help;
        EXPECT_NE(help.find("platform.conf"), std::string::npos) << help;
        EXPECT_NE(help.find("Alt+1 ... Alt+9 and Alt+0 work\nas F1 ... F10"), std::string::npos) << help;
        EXPECT_NE(help.find("menu accelerator key"), std::string::npos) << help;
        EXPECT_NE(help.find("Exit status"), std::string::npos) << help;
        ASSERT_EQ(shell(run + " --version </dev/null >" + out + " 2>&1"), 0) << name;
        EXPECT_EQ(harness::read_file(out), std::string(name) + " (Quillpad) 6.0.0\n");
    }
    // Only the whole argument: quillpad takes nothing else.
    const std::string quillpad = harness::shell_quote((prefix / "bin/quillpad").string());
    EXPECT_EQ(shell(quillpad + " --help x </dev/null >" + out + " 2>&1"), 2);
    EXPECT_EQ(shell(quillpad + " -x </dev/null >" + out + " 2>&1"), 2);
    EXPECT_NE(harness::read_file(out).find("unknown argument \"-x\""), std::string::npos) << harness::read_file(out);
}

TEST_F(Installed, FirstStartMakesTheUsersSuiteDirectoryAndKeepsTheUsersFiles) {
    if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
    // The user already has settings of their own, in lower case.
    fs::create_directories(suite);
    const std::string own_settings = std::string("0000") + '\0' + '\0';
    harness::write_file(suite / "qp3.sys", own_settings);
    const auto installed_before = snapshot(prefix);

    auto s = start_quillpad();
    ASSERT_TRUE(s->wait_for_text_at(2, "Quillpad Version 6.0 - Main Menu")) << s->dump();
    // drvdesk finds its quillpad.sys (no colour question, straight to its menu) and the printers
    // the installation ships.
    s->send_keys({"F4"});
    ASSERT_TRUE(s->wait_for_text("Quillpad DriverDesk Menu")) << s->dump();
    EXPECT_FALSE(s->shows("Color monitor"));
    s->send_keys({"F3"});
    ASSERT_TRUE(s->wait_for_text("Available Printers")) << s->dump();
    EXPECT_TRUE(s->shows("Generic PCL 5 Laser")) << s->dump();
    s->send_keys({"Escape"});
    ASSERT_TRUE(s->wait_for_text("Quillpad DriverDesk Menu")) << s->dump();
    s->send_keys({"Escape"});
    ASSERT_TRUE(s->wait_for_text_at(2, "Quillpad Version 6.0 - Main Menu")) << s->dump();
    s->send_keys({"Escape"});
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();

    EXPECT_EQ(harness::read_file(suite / "qp3.sys"), own_settings);
    EXPECT_FALSE(fs::exists(suite / "QP3.SYS") && !fs::equivalent(suite / "QP3.SYS", suite / "qp3.sys"))
        << "no second settings file beside the user's";
    for (const char* program : {"qpstart", "qpmain", "drvdesk", "qpcmd"}) {
        EXPECT_TRUE(fs::is_symlink(suite / program)) << program;
        EXPECT_TRUE(fs::equivalent(suite / program, prefix / "lib/quillpad" / program)) << program;
    }
    for (const char* file : {"forg.kst", "forg.ndx", "pinfo.kst", "pinfo.ndx", "quillpad.sys", "QUILLPAD.DAT",
                             "SAMPLES/RECEIPT.FRM", "QUILLPAD.TBL", "QUILLPAD.CFG", "DRIVERS/PCL5.DRV"})
        EXPECT_EQ(harness::read_file(suite / file), harness::read_file(prefix / "lib/quillpad" / file)) << file;
    // A form's file date is what the forms list shows: the copy keeps it.
    EXPECT_EQ(fs::last_write_time(suite / "INVOICE.FRM"), fs::last_write_time(fs::path(QP_SUITE_DIR) / "INVOICE.FRM"));
    EXPECT_EQ(snapshot(prefix), installed_before) << "nothing is written under the prefix";

    // A file the user deleted is not brought back; one the installation gained is.
    fs::remove(suite / "pinfo.kst");
    harness::write_file(prefix / "lib/quillpad/new.drv", "driver");
    auto again = start_quillpad();
    ASSERT_TRUE(again->wait_for_text_at(2, "Quillpad Version 6.0 - Main Menu")) << again->dump();
    again->send_keys({"Escape"});
    EXPECT_EQ(again->wait_for_exit(), 27) << again->dump();
    EXPECT_FALSE(fs::exists(suite / "pinfo.kst"));
    EXPECT_EQ(harness::read_file(suite / "new.drv"), "driver");
}

}  // namespace
