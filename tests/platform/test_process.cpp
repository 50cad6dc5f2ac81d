// The process service: program lookup in the current directory, the command tail and its argument
// vector, exit codes and termination types, COMSPEC commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_process.h"
#include "platform/testing.h"
#include "tests/harness/host_files.h"

namespace {

using platform::testing::Environment;

// Programs and scripts are written executable.
void write_file(const std::string& path, const std::string& text, mode_t mode = 0755) {
    // chmod sets the mode exactly, whatever the umask; 0644 makes a file that is present but not
    // executable.
    harness::write_file(path, text);
    ::chmod(path.c_str(), mode);
}

using harness::read_file;

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A stand-in that records its arguments, one a line, and its working directory.
std::string recorder(const std::string& log, int code = 0) {
    // pwd truncates the log and the arguments are appended, so the log holds the latest run only.
    return "#!/bin/sh\npwd > '" + log + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
           "'; done\nexit " + std::to_string(code) + "\n";
}

class ProcessTest : public ::testing::Test {
protected:
    Environment env;
    // Must stay below env, which its initialiser uses.
    std::string c = env.host_dir('C');
};

TEST(CommandTail, BlankBeforeEachArgument) {
    EXPECT_EQ(platform::command_tail({}), "");
    EXPECT_EQ(platform::command_tail({"2"}), " 2");
    // Blanks inside an argument are kept, so its trailing blank and the separator make two.
    EXPECT_EQ(platform::command_tail({"/M=C /I ", "C:\\F\\A"}), " /M=C /I  C:\\F\\A");
}

// Blanks and tabs part words only outside quotes, and a quoted piece joins the text it touches. A
// backslash is special only before a quote: \" is a plain quote, while \\" is one backslash and
// then a quote that opens or closes.
TEST(CommandTail, ParsedAsDosStartUpDoes) {
    struct Case {
        std::string tail;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {" 2", {"2"}},
        {" /M=C /I /N  C:\\FORMS\\NAME", {"/M=C", "/I", "/N", "C:\\FORMS\\NAME"}},
        {" P 11 12.0\tLPT1", {"P", "11", "12.0", "LPT1"}},
        {" \"a b\" c", {"a b", "c"}},
        {" x\"y z\"w", {"xy zw"}},
        {" \"\"", {""}},
        {" \"open to the end", {"open to the end"}},
        {" a\\\"b", {"a\"b"}},
        {" a\\\\\"b c\"", {"a\\b c"}},
        {" C:\\DIR\\ next", {"C:\\DIR\\", "next"}},
    };
    for (const Case& k : cases) EXPECT_EQ(platform::parse_command_tail(k.tail), k.words) << "[" << k.tail << "]";
}

TEST_F(ProcessTest, FindsProgramsWithoutRegardToCase) {
    struct Case {
        std::string on_disk;   // host file in the current directory
        std::string dos_name;  // name asked for
        bool found;
    } cases[] = {
        {"qpmain.exe", "QPMAIN.EXE", true},
        {"qpmain", "QPMAIN.EXE", true},
        {"QPMAIN.EXE", "qpmain.exe", true},
        {"QpMain", "QPMAIN.EXE", true},
        {"drvdesk", "drvdesk.EXE", true},
        {"qpps", "QPPS.COM", true},
        {"qpps.com", "QPPS.COM", true},
        {"qpmain.bat", "QPMAIN.EXE", false},
        {"qpmain.exe.old", "QPMAIN.EXE", false},
        {"qpmainx", "QPMAIN.EXE", false},
        {"gvw", "GVW.TXT", false},  // only .EXE and .COM may be left off
    };
    // Each file is removed after its case; a qpmain left behind would make the later cases that
    // expect nothing succeed.
    for (const Case& k : cases) {
        std::string dir = c + "/case";
        ::mkdir(dir.c_str(), 0755);
        ASSERT_EQ(platform::change_directory("C:\\CASE"), 0);
        write_file(dir + "/" + k.on_disk, "#!/bin/sh\n");
        std::string host = platform::find_program(k.dos_name);
        EXPECT_EQ(platform::program_exists(k.dos_name), k.found) << k.on_disk << " / " << k.dos_name;
        if (k.found) {
            // The result carries the host file's own spelling, not the name asked for.
            EXPECT_EQ(base_name(host), k.on_disk);
        }
        std::remove((dir + "/" + k.on_disk).c_str());
        platform::change_directory("C:\\");
    }
}

TEST_F(ProcessTest, ExactNameBeforeTheNameWithoutExtensionAndNoDirectories) {
    write_file(c + "/qpmain.exe", "#!/bin/sh\n");
    write_file(c + "/qpmain", "#!/bin/sh\n");
    EXPECT_EQ(base_name(platform::find_program("QPMAIN.EXE")), "qpmain.exe");
    ::mkdir((c + "/QP.EXE").c_str(), 0755);
    // A directory with a matching name does not count as a program.
    EXPECT_FALSE(platform::program_exists("QP.EXE"));
    EXPECT_EQ(platform::run_program("QP.EXE", {}), -1);
}

TEST_F(ProcessTest, ExitCodeInTheLowByte) {
    // 255 must come back as 255, distinct from the -1 of a program that could not be run.
    for (int code : {0, 1, 3, 27, 255}) {
        write_file(c + "/qpmain", "#!/bin/sh\nexit " + std::to_string(code) + "\n");
        EXPECT_EQ(platform::run_program("QPMAIN.EXE", {"2"}), code);
    }
}

// The shell signals itself; the sleep keeps it from reaching a normal exit first. SIGINT gives
// type 1, as Ctrl-C does in DOS, the other signals type 2, and the low byte is 0.
TEST_F(ProcessTest, TerminationTypeInTheHighByte) {
    struct Case {
        const char* signal;
        int result;
    } cases[] = {{"INT", 0x100}, {"TERM", 0x200}, {"KILL", 0x200}, {"SEGV", 0x200}};
    for (const Case& k : cases) {
        write_file(c + "/child", std::string("#!/bin/sh\nkill -") + k.signal + " $$\nsleep 5\n");
        EXPECT_EQ(platform::run_program("CHILD", {}), k.result) << k.signal;
    }
}

TEST_F(ProcessTest, CommandTailOver126CharactersIsRefused) {
    std::string log = c + "/args.log";
    write_file(c + "/child", recorder(log));
    std::string fits(125, 'x');  // with its blank: 126
    EXPECT_EQ(platform::run_program("CHILD", {fits}), 0);
    EXPECT_NE(read_file(log).find(fits + "\n"), std::string::npos);
    // Removed so that its absence below proves neither refused call started the child.
    std::remove(log.c_str());
    EXPECT_EQ(platform::run_program("CHILD", {fits + "x"}), -1);
    // Every argument's blank counts: 1 + 62 + 1 + 63 = 127, one too many.
    EXPECT_EQ(platform::run_program("CHILD", {std::string(62, 'a'), std::string(63, 'b')}), -1);
    EXPECT_FALSE(harness::file_exists(log)) << "the child must not have run";
}

TEST_F(ProcessTest, ChildGetsTheWordsOfTheTailAndRunsInTheCurrentDirectory) {
    ::mkdir((c + "/suite").c_str(), 0755);
    std::string log = c + "/args.log";
    write_file(c + "/suite/qp", recorder(log));
    ASSERT_EQ(platform::change_directory("C:\\SUITE"), 0);
    // The arguments are joined into one tail and split again, so the first one reaches the child
    // as three words.
    EXPECT_EQ(platform::run_program("qp.exe", {"/M=C /I /N ", "C:\\FORMS\\INVOICE"}), 0);
    EXPECT_EQ(read_file(log), c + "/suite\n/M=C\n/I\n/N\nC:\\FORMS\\INVOICE\n");
    EXPECT_EQ(platform::run_program("qp.exe", {"\"two words\" and"}), 0);
    EXPECT_EQ(read_file(log), c + "/suite\ntwo words\nand\n");
}

TEST_F(ProcessTest, NeverLooksAlongPath) {
    std::string bin = c + "/bin";
    ::mkdir(bin.c_str(), 0755);
    write_file(bin + "/qpzz", "#!/bin/sh\nexit 7\n");
    // PATH belongs to the whole process, so it is saved here and put back at the end for the tests
    // that follow.
    std::string old_path = platform::environment_value("PATH");
    ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    EXPECT_FALSE(platform::program_exists("QPZZ.EXE"));
    EXPECT_EQ(platform::run_program("QPZZ.EXE", {}), -1);
    EXPECT_EQ(platform::run_program("sh", {"-c", "exit 0"}), -1);  // /bin/sh is not in C:\ here
    ASSERT_EQ(platform::change_directory("C:\\BIN"), 0);
    // The same program runs once its directory is current, so the refusals above were due to the
    // place, not the file.
    EXPECT_EQ(platform::run_program("QPZZ.EXE", {}), 7);
    ::setenv("PATH", old_path.c_str(), 1);
}

TEST_F(ProcessTest, PresentButNotStartable) {
    write_file(c + "/qpmain", "#!/bin/sh\nexit 0\n", 0644);
    // Existence does not depend on the execute permission; only starting the program does.
    EXPECT_TRUE(platform::program_exists("QPMAIN.EXE"));
    EXPECT_EQ(platform::run_program("QPMAIN.EXE", {}), -1);
    EXPECT_NE(platform::last_error(), platform::err_none);
    // Executable but with no #! line or binary format, so the system refuses it; it must not be
    // handed to a shell instead.
    write_file(c + "/qpmain", "not a program at all", 0755);
    EXPECT_EQ(platform::run_program("QPMAIN.EXE", {}), -1);
}

TEST_F(ProcessTest, CommandThroughComspec) {
    std::string log = c + "/cmd.log";
    write_file(c + "/qpcmd", recorder(log, 4));
    const char* saved = std::getenv("COMSPEC");
    // Copied because setenv and unsetenv may invalidate the pointer from getenv; afterwards saved
    // only tells whether the variable was set.
    std::string old = saved ? saved : "";

    ::unsetenv("COMSPEC");
    // With no COMSPEC there is no fallback shell.
    EXPECT_EQ(platform::run_command("Copy extend.ps torqspl"), -1);

    ::setenv("COMSPEC", (c + "/qpcmd").c_str(), 1);  // a host path
    EXPECT_EQ(platform::run_command("Copy extend.ps torqspl"), 4);
    // The command line arrives as one argument after /C, not split into words as run_program's
    // tail is.
    EXPECT_EQ(read_file(log), c + "\n/C\nCopy extend.ps torqspl\n");

    ::setenv("COMSPEC", "C:\\QPCMD.EXE", 1);  // a DOS name, found as run_program finds it
    EXPECT_EQ(platform::run_command("Copy a b"), 4);
    EXPECT_EQ(platform::environment_value("COMSPEC"), "C:\\QPCMD.EXE");

    ::setenv("COMSPEC", (c + "/missing").c_str(), 1);
    EXPECT_EQ(platform::run_command("Copy a b"), -1);

    // A variable that was unset is unset again rather than left empty.
    if (saved) ::setenv("COMSPEC", old.c_str(), 1); else ::unsetenv("COMSPEC");
    EXPECT_EQ(platform::environment_value("QP_SURELY_NOT_SET_ANYWHERE"), "");
}

}  // namespace
