// The printer stream: the printer setting, one raw job per printout with its title, the spooler
// kept away from the terminal, and every failure said (the printer not ready, the printout kept in
// print.out); against stand-in spoolers and a CUPS scheduler of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/detail/files.h"
#include "platform/detail/spooler.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_process.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "tests/harness/cups_scheduler.h"
#include "tests/harness/tmux_harness.h"
#include "tests/harness/host_files.h"
#include "tests/harness/stand_in_spooler.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using harness::read_file;

// Every byte value, so that no byte is changed or dropped on the way.
std::string all_bytes() {
    std::string bytes;
    // The counter is an int because 256 does not fit in an 8-bit char. The zero byte goes in like
    // the others, so code that took a printout for a C string would lose everything from its first
    // byte on.
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "\r\n\f";
}

// Runs a test against the host directory behind drive C and records critical errors in asked
// instead of putting them to a user. A test sets the printer with printer_configure, sends bytes
// through print, then compares the spooler's files, asked and print.out. The order of the members
// matters: c is initialised from env, so env has to be declared first.
class PrinterTest : public ::testing::Test {
protected:
    pt::Environment env;
    std::string c = env.host_dir('C');
    std::vector<std::pair<char, CriticalError>> asked;
    std::vector<CriticalAnswer> answers;  // the hook's answers in turn; fail when used up

    PrinterTest() {
        // The error is recorded before it is answered. Answering fail ends the matter, so with no
        // answers queued a failed printout leaves exactly one entry in asked.
        set_critical_hook([this](char drive, CriticalError error) {
            asked.emplace_back(drive, error);
            if (answers.empty()) return CriticalAnswer::fail;
            const CriticalAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }

    // Sends a whole printout and ends it. The result is that of printer_close, because the job is
    // handed over there and not while bytes are written. A test that looks at the state in between
    // calls the two functions itself.
    bool print(const std::string& bytes, const std::string& title = "Forms list C:\\FORMS") {
        printer_write(bytes.data(), bytes.size());
        return printer_close(title);
    }
    std::string print_out() const { return read_file(c + "/print.out"); }
    bool print_out_exists() const { return harness::file_exists(c + "/print.out"); }
    // The printer was reported not ready once, with the printout kept in print.out.
    void expect_not_ready_and_kept(const std::string& printout) {
        // The printer has no drive letter, so the hook gets 0. Both this comparison and the one of
        // print.out are exact: a test that prints more than once clears asked and removes
        // print.out first.
        EXPECT_EQ(asked, (std::vector<std::pair<char, CriticalError>>{{0, CriticalError::printer_not_ready}}));
        EXPECT_EQ(last_error(), err_fail_on_int24);
        EXPECT_TRUE(printer_kept());
        EXPECT_EQ(print_out(), printout);
    }
};

TEST(PrinterSetting, QueueNamesArePlainNamesOnly) {
    // Dots, dashes, underscores, @ and / are accepted inside a name; a leading underscore is fine
    // too.
    for (const char* name : {"office", "Dot_Matrix-2", "HP.LaserJet", "laser@printhost", "laser/duplex", "_x"})
        EXPECT_TRUE(detail::queue_name_valid(name)) << name;
    // A leading dash would make the name read as an option of the spooler; a leading dot or slash
    // is refused as well, and so are blanks, quotes and shell characters. The length ends at 127:
    // 128 letters fail here, 127 pass below.
    for (const std::string& name : std::vector<std::string>{"", "-d", "-doffice", "office laser", "a;rm", "$(x)", "`x`", "a\tb", ".x", "/x",
                                   "a'b", "a\"b", "a|b", "a>b", "a\\b", "a#b", "a\nb", std::string(128, 'q')})
        EXPECT_FALSE(detail::queue_name_valid(name)) << name;
    EXPECT_TRUE(detail::queue_name_valid(std::string(127, 'q')));
}

TEST(PrinterSetting, SpoolerIsAskedForARawJobWithItsTitle) {
    using V = std::vector<std::string>;
    // The title is one argument, blanks included, so it needs no quoting.
    EXPECT_EQ(detail::spooler_arguments("lp", "office", "Forms list C:\\"),
              (V{"lp", "-d", "office", "-t", "Forms list C:\\", "-o", "raw"}));
    // An empty queue leaves out -d altogether, so the spooler picks its default. The title "-t"
    // shows that a title looking like an option still goes in as the value after the real -t.
    EXPECT_EQ(detail::spooler_arguments("lp", "", "-t"), (V{"lp", "-t", "-t", "-o", "raw"}));
    EXPECT_EQ(detail::spooler_arguments("lp", "", ""), (V{"lp", "-o", "raw"}));
    // The same request in the other program's options: -P for the queue, -J for the title, -l for
    // raw.
    EXPECT_EQ(detail::spooler_arguments("lpr", "office", "Print codes - X"),
              (V{"lpr", "-P", "office", "-J", "Print codes - X", "-l"}));
    EXPECT_EQ(detail::spooler_arguments("lpr", "", ""), (V{"lpr", "-l"}));
}

TEST(PrinterSetting, TitlesAreUtf8WithoutControlBytes) {
    // Byte 0x80 is Ç in code page 437 and becomes the two bytes C3 87. The two control bytes each
    // become a blank, which gives the two blanks before X, and the blanks at the end are cut off.
    EXPECT_EQ(detail::job_title("Print codes - \x80pson\x01\x1b" "X  "), "Print codes - \xC3\x87pson  X");
    // Only control bytes: they turn to blanks, the blanks are trimmed, and no title is left.
    EXPECT_EQ(detail::job_title("\t\r\n"), "");
    // Byte 0xB3 becomes a three-byte character. 200 letters and 18 bars make 254 bytes; a 19th bar
    // would make 257, past the limit of 255, so it is dropped whole rather than split.
    const std::string long_title = detail::job_title(std::string(200, 'a') + std::string(100, '\xB3'));
    EXPECT_EQ(long_title, std::string(200, 'a') + [] {
        std::string bars;
        for (int i = 0; i < 18; ++i) bars += "\xE2\x94\x82";  // whole characters only, at most 255 bytes
        return bars;
    }());
}

TEST_F(PrinterTest, SettingChoosesTheSpoolerAndTheQueue) {
    // The script notes its own path and arguments as one line in args and appends its input to
    // jobs, so both the program chosen and the bytes it got can be compared.
    harness::StandInSpooler lp(c + "/bin", "echo \"$0 $*\" >> \"$HERE/args\"; cat >> \"$HERE/jobs\"");
    const std::string bin = lp.dir().string();
    struct Case {
        const char* setting;
        std::string args;  // "" when the setting is not valid: nothing is run
    };
    // The first four are valid: a program name with at most one queue after it. The rest try
    // options, a shell command, a second queue and an unknown program.
    const Case cases[] = {
        {"lp office", bin + "/lp -d office -t T -o raw"},
        {"lpr office", bin + "/lpr -P office -J T -l"},
        {"lp", bin + "/lp -t T -o raw"},
        {"lpr", bin + "/lpr -J T -l"},
        {"lp -d office", ""},
        {"lpr -P office", ""},
        {"lp office; rm -rf x", ""},
        {"lp office laser", ""},
        {"lpd", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        std::error_code ec;
        // The loop shares one spooler directory, so args from the round before would hide that an
        // invalid setting ran nothing. jobs is left to grow on purpose and is checked after the
        // loop.
        std::filesystem::remove(lp.file("args"), ec);
        std::filesystem::remove(c + "/print.out", ec);
        asked.clear();
        detail::printer_configure(k.setting);
        const bool printed = print("page\f", "T");
        EXPECT_EQ(read_file(lp.file("args")), k.args.empty() ? "" : k.args + "\n");
        EXPECT_EQ(printed, !k.args.empty());
        if (k.args.empty()) expect_not_ready_and_kept("page\f");
    }
    // Four pages for the four valid settings; the five invalid ones added nothing.
    EXPECT_EQ(read_file(lp.file("jobs")), "page\fpage\fpage\fpage\f");
}

TEST_F(PrinterTest, EachPrintoutIsOneJobHandedOverAtItsEnd) {
    // The <end> mark is written once per run of the spooler, so the file shows where one job stops
    // and the next begins.
    harness::StandInSpooler lp(c + "/bin", "cat >> \"$HERE/jobs\"; echo '<end>' >> \"$HERE/jobs\"");
    detail::printer_configure("lp");
    printer_write("page 1\f", 7);
    printer_write("page 2\f", 7);
    EXPECT_FALSE(harness::file_exists(lp.file("jobs"))) << "nothing is handed over before the printout ends";
    // The two writes come out as one job: a form feed ends a page, not the printout.
    EXPECT_TRUE(printer_close());
    EXPECT_TRUE(printer_close()) << "an empty printout is no job";
    EXPECT_TRUE(print(all_bytes()));
    EXPECT_EQ(read_file(lp.file("jobs")), "page 1\fpage 2\f<end>\n" + all_bytes() + "<end>\n");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(print_out_exists());

    // A printout a program leaves open is handed over as it ends.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child starts with nothing pending, writes a page and leaves without printer_close, so
    // the handover must come from exit_program.
    if (pid == 0) {
        printer_write("page 3\f", 7);
        exit_program(0);
    }
    int status = -1;
    // Waiting comes before reading jobs, or the page might not be there yet. Status 0 means a
    // normal exit with code 0, not an end by signal.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(lp.file("jobs")), "page 1\fpage 2\f<end>\n" + all_bytes() + "<end>\npage 3\f<end>\n");
}

TEST_F(PrinterTest, SpoolerHasNoTerminalNoDescriptorOfOursAndItsOutputIsCaught) {
    // A descriptor this process holds without close-on-exec must not reach the spooler.
    const int leak = ::open("/dev/null", O_RDONLY);
    // Numbers 0 to 2 are the standard streams, which a spooler has anyway; a leak could not be
    // told from them.
    ASSERT_GE(leak, 3);
    // The script splits its own stat line into words, where the sixth is the session and the
    // seventh the controlling terminal. It then looks for the leaked descriptor and tries to write
    // to and read from /dev/tty, leaving a file behind for whatever succeeds. Its last lines write
    // to both output streams.
    harness::StandInSpooler lp(c + "/bin",
                               "set -- $(cat /proc/$$/stat)\n"
                               "echo \"session $6 tty $7 pid $$\" > \"$HERE/where\"\n"
                               "[ -e /proc/$$/fd/" + std::to_string(leak) + " ] && echo leaked > \"$HERE/leak\"\n"
                               "echo seen > /dev/tty && echo wrote > \"$HERE/tty\"\n"
                               "read key < /dev/tty && echo read >> \"$HERE/tty\"\n"
                               "cat > \"$HERE/job\"\n"
                               "echo 'written on the screen?'; echo 'lp: and on the error output' >&2");
    detail::printer_configure("lp");
    EXPECT_TRUE(print("job"));
    ::close(leak);
    EXPECT_EQ(read_file(lp.file("job")), "job");
    const std::string where = read_file(lp.file("where"));
    // Takes the text between the last blank and the newline. For "session 42 tty 0 pid 42\n" the
    // last blank is at 20 and the size is 24, so two characters from 21 on are taken: 42.
    const std::string pid = where.substr(where.rfind(' ') + 1, where.size() - where.rfind(' ') - 2);
    // A session number equal to the process number means the spooler leads its own session, and
    // tty 0 means it has no controlling terminal.
    EXPECT_EQ(where, "session " + pid + " tty 0 pid " + pid + "\n") << "a session of its own, no terminal";
    EXPECT_FALSE(harness::file_exists(lp.file("leak")));
    EXPECT_FALSE(harness::file_exists(lp.file("tty")));
    // The message is the line from the error output, without its newline; the line from standard
    // output is not in it.
    EXPECT_EQ(printer_spooler_message(), "lp: and on the error output");
}

TEST_F(PrinterTest, SpoolerThatFailsMakesThePrinterNotReadyAndThePrintoutIsKept) {
    struct Case {
        const char* name;
        std::string script;  // "" for no spooler on PATH
        const char* message;
    };
    // A spooler can fail with a reason, without one, by a signal, or by not being there. Without a
    // reason the message stays empty; for a missing program a text is supplied.
    const Case cases[] = {
        {"exits with a failure", "cat > /dev/null; echo 'lp: Destination \"x\" is not accepting jobs.' >&2; exit 1",
         "lp: Destination \"x\" is not accepting jobs."},
        {"reads nothing and fails", "exit 3", ""},
        {"killed", "kill -9 $$", ""},
        {"missing from PATH", "", "lp: not found"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The index of the case goes into the directory name, so each case has a spooler of its
        // own.
        harness::StandInSpooler lp(c + "/bin-" + std::to_string(&k - cases), k.script, true);
        // The name is in capitals to show that an existing print.out is found whatever its case.
        // The printout is appended to it, not written to a second file.
        harness::write_file(c + "/PRINT.OUT", "earlier\n");
        asked.clear();
        detail::printer_configure("lp");
        EXPECT_FALSE(print(all_bytes()));
        EXPECT_EQ(asked, (std::vector<std::pair<char, CriticalError>>{{0, CriticalError::printer_not_ready}}));
        EXPECT_TRUE(printer_kept());
        EXPECT_EQ(read_file(c + "/PRINT.OUT"), "earlier\n" + all_bytes()) << "kept beside what it held";
        EXPECT_EQ(printer_spooler_message(), k.message);
    }
}

TEST_F(PrinterTest, RetryHandsTheSamePrintoutOverAndTakesItsCopyBackOutOfPrintOut) {
    // Fails until the file "ready" is there; the hook makes it so at its second question.
    harness::StandInSpooler lp(c + "/bin", "[ -e \"$HERE/ready\" ] || exit 1; cat >> \"$HERE/jobs\"");
    detail::printer_configure("lp");
    set_critical_hook([&](char drive, CriticalError error) {
        asked.emplace_back(drive, error);
        EXPECT_TRUE(printer_kept());
        EXPECT_EQ(print_out().substr(print_out().size() - 3), "two") << "kept before the question";
        if (asked.size() == 2) harness::write_file(lp.file("ready"), "");
        return CriticalAnswer::retry;
    });
    EXPECT_TRUE(print("two"));
    EXPECT_EQ(asked.size(), 2u) << "asked again while it still failed";
    EXPECT_FALSE(printer_kept());
    EXPECT_FALSE(print_out_exists()) << "print.out held nothing else: it is gone again";
    // The failed tries exit before reading, so the job arrives once despite three runs.
    EXPECT_EQ(read_file(lp.file("jobs")), "two");

    // A print.out that held something before gets back exactly that.
    harness::write_file(c + "/print.out", "earlier");
    // Without ready the same two questions come again. While they are asked print.out holds
    // "earliertwo", and after the success only the added part may go.
    std::filesystem::remove(lp.file("ready"));
    asked.clear();
    EXPECT_TRUE(print("two"));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(print_out(), "earlier");
    // jobs still holds the first printout, so the second is appended to it.
    EXPECT_EQ(read_file(lp.file("jobs")), "twotwo");
}

TEST_F(PrinterTest, HangingSpoolerIsGivenUpByEscAfterThePatienceAndEndsWithItsSession) {
    // The background sleep is there because ending the shell alone would leave it running. child
    // is written after pid, so once child exists both numbers have been noted.
    harness::StandInSpooler lp(c + "/bin", "echo $$ > \"$HERE/pid\"; sleep 60 & echo $! > \"$HERE/child\"; wait");
    detail::printer_configure("lp");
    // No patience, so Esc counts at once, and a limit far larger than in the next test, so that
    // the Esc is what ends the wait.
    pt::printer_wait(0, 60000);
    // Keys typed once the spooler and its child run: the keys up to the Esc are taken with it.
    pt::on_printer_wait([&] {
        // The keys go in once: F2 stays in the queue after the Esc is taken, so keys_left does not
        // return to 0.
        if (pt::keys_left() == 0 && harness::file_exists(lp.file("child"))) {
            pt::keys_push_scan(scan::f1);
            pt::keys_push_scan(scan::esc, 27);
            pt::keys_push_scan(scan::f2);
        }
    });
    EXPECT_FALSE(print("job"));
    // The callback refers to the local lp and must be taken out before that goes.
    pt::on_printer_wait({});
    expect_not_ready_and_kept("job");
    EXPECT_EQ(printer_spooler_message(), "lp: given up");
    EXPECT_EQ(pt::keys_left(), 1u) << "the key after the Esc stays for the screen";
    for (const char* name : {"pid", "child"}) {
        const int pid = std::atoi(read_file(lp.file(name)).c_str());
        ASSERT_GT(pid, 0);
        // Gone, or a zombie that nobody has reaped yet (a killed process may take a moment under load).
        std::string stat;
        EXPECT_TRUE(harness::wait_until([&] {
            stat = read_file("/proc/" + std::to_string(pid) + "/stat");
            // The state letter follows the closing parenthesis of the program name, and Z marks a
            // zombie. An empty text means the process has no entry any more.
            return stat.empty() || stat.find(") Z ") != std::string::npos;
        })) << name << " still runs: " << stat;
    }
}

TEST_F(PrinterTest, HangingSpoolerIsGivenUpAtTheLimitWhenNoKeyCanBeTyped) {
    // With exec the sleep takes the place of the shell, so there is one process to end.
    harness::StandInSpooler lp(c + "/bin", "exec sleep 60");
    detail::printer_configure("lp");
    pt::printer_wait(0, 200);
    EXPECT_FALSE(print("job"));
    expect_not_ready_and_kept("job");
}

TEST_F(PrinterTest, FileThatCannotBeWrittenIsNotReadyAndPrintOutKeepsThePrintout) {
    detail::printer_configure("file " + c + "/missing/list.txt");
    EXPECT_FALSE(print("job"));
    expect_not_ready_and_kept("job");
    // No spooler ran, so there is no message to show.
    EXPECT_EQ(printer_spooler_message(), "");

    // The printer's own file is print.out: it cannot be kept there either.
    ::mkdir((c + "/gone").c_str(), 0777);
    // The directory is entered first and removed afterwards, so relative names have no place to be
    // created: neither the printer's file nor the copy can be written.
    ASSERT_EQ(change_directory("\\GONE"), 0);
    ::rmdir((c + "/gone").c_str());
    asked.clear();
    detail::printer_configure("file print.out");
    EXPECT_FALSE(print("job"));
    // The failure is still asked about once, but nothing may claim that the printout was kept.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(printer_kept());
}

TEST_F(PrinterTest, APrintoutThatDoesNotFitAddsNothingToTheFileOrToPrintOut) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    const std::string full = c + "/full";
    ::mkdir(full.c_str(), 0777);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + full + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Both files hold something beforehand, so a partly written printout would show as extra bytes
    // behind it.
    harness::write_file(full + "/list.prn", "earlier list");
    harness::write_file(full + "/print.out", "earlier printout");
    ASSERT_EQ(change_directory("\\FULL"), 0);
    detail::printer_configure("file list.prn");
    // 200000 bytes against a file system of 64k (65536 bytes): the write has to run out of room
    // for the file and again for print.out.
    EXPECT_FALSE(print(std::string(200000, 'x')));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(printer_kept());
    EXPECT_EQ(read_file(full + "/list.prn"), "earlier list");
    EXPECT_EQ(read_file(full + "/print.out"), "earlier printout");
    EXPECT_EQ(std::system(("umount " + full).c_str()), 0);
}

// ---- a real scheduler ----

class CupsPrinterTest : public PrinterTest {
protected:
    // Declared in the derived class, so the fixture's environment is set up before the scheduler.
    harness::CupsScheduler cups;
    void SetUp() override {
        // A machine without a usable CUPS skips these tests. If the scheduler runs but a queue
        // cannot be added, that is a failure.
        if (!cups.started()) GTEST_SKIP() << cups.why_not();
        ASSERT_TRUE(cups.add_queue("dotmatrix") && cups.add_queue("laser")) << cups.log();
    }
};

TEST_F(CupsPrinterTest, PrintoutsReachTheNamedQueueByteForByteOneJobEachWithTheirTitles) {
    // The E belongs to the escape, which is byte 0x8E followed by "pson". It arrives as C3 84.
    const std::string title = "Print codes - \x8Epson FX";  // Ä in code page 437
    for (const char* setting : {"lp dotmatrix", "lpr dotmatrix", "lp laser", "lpr laser"}) {
        detail::printer_configure(setting);
        // The setting is appended to the bytes, so every job differs and can be matched to the
        // setting that sent it.
        EXPECT_TRUE(print(all_bytes() + setting, title)) << setting << ": " << printer_spooler_message();
    }
    ::setenv("LPDEST", "laser", 1);
    // No queue is named, so the spooler takes its default from LPDEST. This works only if the
    // environment is passed on to it.
    detail::printer_configure("lp");
    EXPECT_TRUE(print(all_bytes() + "lp", "Forms list C:\\")) << printer_spooler_message();
    ::unsetenv("LPDEST");
    // The spooler returns once a job is accepted; the scheduler finishes it later, so the test has
    // to wait.
    ASSERT_TRUE(cups.wait_for_jobs(5)) << cups.log();
    const auto jobs = cups.jobs();
    ASSERT_EQ(jobs.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"dotmatrix", "lp dotmatrix"}, {"dotmatrix", "lpr dotmatrix"}, {"laser", "lp laser"}, {"laser", "lpr laser"},
        {"laser", "lp"}};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(jobs[i].queue, expected[i].first);
        EXPECT_EQ(jobs[i].bytes, all_bytes() + expected[i].second);
        // The first four come from the loop and share its title; the fifth is the LPDEST one.
        EXPECT_EQ(jobs[i].title, i < 4 ? "Print codes - \xC3\x84pson FX" : "Forms list C:\\");
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(print_out_exists());
}

TEST_F(CupsPrinterTest, QueueThatRefusesIsMissingOrHasNoSchedulerIsNotReady) {
    // laser exists but refuses jobs, which is a different failure from a queue that does not
    // exist.
    ASSERT_TRUE(cups.reject("laser"));
    struct Case {
        const char* setting;
        const char* message_part;
    };
    // Both programs are tried for each reason. Just a part of the message is compared, as the text
    // around it is CUPS's own.
    const Case cases[] = {
        {"lp laser", "not accepting jobs"},    {"lpr laser", "not accepting jobs"},
        {"lp nosuchqueue", "does not exist"},  {"lpr nosuchqueue", "does not exist"},
        {"lp", "No default destination"},      {"lpr", "No default destination"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        std::filesystem::remove(c + "/print.out");
        asked.clear();
        detail::printer_configure(k.setting);
        EXPECT_FALSE(print(all_bytes()));
        expect_not_ready_and_kept(all_bytes());
        EXPECT_NE(printer_spooler_message().find(k.message_part), std::string::npos) << printer_spooler_message();
    }
    // dotmatrix accepts jobs, so this failure comes from the stopped scheduler alone.
    cups.stop();
    std::filesystem::remove(c + "/print.out");
    asked.clear();
    detail::printer_configure("lp dotmatrix");
    EXPECT_FALSE(print(all_bytes()));
    expect_not_ready_and_kept(all_bytes());
    // None of the seven attempts left a job behind.
    EXPECT_TRUE(cups.jobs().empty());
}

}  // namespace
