// qpcmd, the suite's command interpreter, run through COMSPEC as the launcher runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/dos_process.h"
#include "platform/testing.h"
#include "tests/harness/host_files.h"
#include "tests/harness/stand_in_spooler.h"

namespace {

// COMSPEC makes run_command start the built qpcmd. The configuration path names a file that does
// not exist until a test writes none.conf, so no settings of the user's reach the tests.
class Qpcmd : public ::testing::Test {
protected:
    platform::testing::Environment env;
    // Needs env, which must stay declared before it.
    std::string c = env.host_dir('C');

    Qpcmd() {
        ::setenv("COMSPEC", QPCMD_PATH, 1);
        ::setenv("XDG_DATA_HOME", (c + "/data").c_str(), 1);
        ::setenv("QUILLPAD_CONFIG", (c + "/none.conf").c_str(), 1);
    }
    ~Qpcmd() override { ::unsetenv("COMSPEC"); }
    void write(const std::string& name, const std::string& bytes) { harness::write_file(c + "/" + name, bytes); }
    std::string read(const std::string& name) { return harness::read_file(c + "/" + name); }
};

TEST_F(Qpcmd, CopiesTheFontFile) {
    std::string font(40000, 'f');
    // The length is given because the text holds a zero byte. Neither that nor the DOS end-of-file
    // character 0x1A may cut the copy short.
    font += std::string("\0\x1a\r\n", 4);
    write("extend.ps", font);
    write("TORQSPL", "old");
    EXPECT_EQ(platform::run_command("Copy extend.ps torqspl"), 0);
    EXPECT_EQ(read("TORQSPL"), font);
    ::mkdir((c + "/fonts").c_str(), 0755);
    // With a directory as the target the copy goes into it, under the name as typed in the
    // command.
    EXPECT_EQ(platform::run_command("COPY EXTEND.PS FONTS"), 0);
    EXPECT_EQ(read("fonts/EXTEND.PS"), font);
    EXPECT_EQ(platform::testing::scratch_files_left(), 0);
}

TEST_F(Qpcmd, RefusesWhatItCannotDo) {
    write("a.txt", "A");
    // A.TXT is a.txt itself in other letters; copying it onto itself must be refused before the
    // file is emptied, which the read below checks.
    for (const char* line : {"Copy missing.ps torqspl", "Copy a.txt", "Copy a.txt b c", "DIR", "Copy a.txt A.TXT", ""}) {
        EXPECT_EQ(platform::run_command(line), 1) << line;
    }
    EXPECT_EQ(read("a.txt"), "A");
}

TEST_F(Qpcmd, CopyToPrnIsOnePrintoutAndFailsWhenThePrinterDoesNotTakeIt) {
    write("none.conf", "printer: lp\n");
    const std::string printout = "A\x1b\xB3\f";
    write("list.txt", printout);
    {
        harness::StandInSpooler lp(c + "/bin", "echo \"$*\" > \"$HERE/args\"; cat > \"$HERE/job\"");
        EXPECT_EQ(platform::run_command("COPY LIST.TXT PRN"), 0);
        EXPECT_EQ(read("bin/job"), printout);
        const std::string args = read("bin/args");
        EXPECT_EQ(args.substr(0, 6), "-t C:\\") << args;
        // Only the start and the end are compared; the directory between them is left open.
        EXPECT_EQ(args.substr(args.size() - 17), "\\LIST.TXT -o raw\n") << args;
    }
    harness::StandInSpooler failing(c + "/failing", "echo 'lp: Unauthorized' >&2; exit 1");
    EXPECT_EQ(platform::run_command("COPY LIST.TXT PRN"), 1);
    EXPECT_EQ(read("print.out"), printout) << "kept in print.out in its current directory";
    // The failing spooler is still in place, so this shows that a copy to a file does not go
    // through it.
    EXPECT_EQ(platform::run_command("COPY LIST.TXT COPY.TXT"), 0) << "no printout, nothing to fail";
}

}  // namespace
