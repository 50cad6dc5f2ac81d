// The launcher in-process: the loop, the designer run with its add-ons, the prompts and messages at
// their places, the transfer text and the command tail, against the in-memory screen, the scripted
// keyboard and a stand-in for the programs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fake_suite.h"
#include "launcher/launcher.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "printer_files/whole_file.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/harness/host_files.h"

namespace {

using launcher_test::Call;
using launcher_test::FakeSuite;
namespace pt = platform::testing;

// Stands in QP3.SYS after the four digits. The tests expect it to reach QPPS.COM as one argument,
// with its blanks unsplit.
const std::string ps_text = "P 11 12.0 LPT1 66 0.0 0.0 0.0";
const platform::Key esc{27, platform::scan::esc};

// One fixture serves one test, but state and fake live on through several run() calls in it. A
// test that runs the loop again therefore clears fake.calls before it compares.
class Launcher : public ::testing::Test {
protected:
    pt::Environment env;
    // Initialised from env, so env has to stay declared above it.
    std::string suite_dir = env.host_dir('C') + "/suite";
    FakeSuite fake;
    launcher::LaunchState state;

    // The host directory must exist before the change of directory. It is "suite" on the host and
    // C:\SUITE to the launcher, which is the directory the expected calls name.
    Launcher() {
        ::mkdir(suite_dir.c_str(), 0755);
        platform::change_directory("C:\\SUITE");
    }
    void write(const std::string& name, const std::string& bytes) { harness::write_file(suite_dir + "/" + name, bytes); }
    bool exists(const std::string& name) { return harness::file_exists(suite_dir + "/" + name); }
    // Writes the digits, then the text ended by a zero byte. An empty text gets a second zero
    // byte, so settings("1100", "") gives a file of six bytes.
    void settings(const std::string& digits, const std::string& text) { write("QP3.SYS", digits + text + '\0' + (text.empty() ? std::string(1, '\0') : "")); }
    int run() { return launcher::launch_loop(state, fake.runner()); }
    // A QPMAIN.EXE result of 0 asks for one designer run. No 27 is queued behind it: once the
    // queue is used up, the tests rely on the next QPMAIN.EXE call ending the loop.
    void designer(int times = 1) {
        for (int i = 0; i < times; ++i) fake.qpmain_results.push_back(0);
    }
    // Rows and columns count from 1 in these two helpers and from 0 in the platform calls, hence
    // the subtraction.
    std::string row(int r) { return pt::screen_row_text(r - 1); }
    std::string text_at(int r, int c, int n) { return pt::screen_text(r - 1, c - 1, n); }
};

TEST_F(Launcher, RunsQpmainAgainUntilItEndsWith27) {
    // Only 27 ends the loop. 0x100 has a low byte of 0 but must not pass for the 0 that starts the
    // designer. Six results are used and the last 0 stays queued.
    fake.qpmain_results = {1, 2, 4, 255, 0x100, 27, 0};
    fake.present.clear();
    EXPECT_EQ(run(), 27);
    ASSERT_EQ(fake.calls.size(), 6u);
    for (const Call& c : fake.calls) EXPECT_EQ(c, (Call{"QPMAIN.EXE", {"2"}, "C:\\SUITE"}));
    EXPECT_EQ(fake.qpmain_results.size(), 1u) << "nothing after 27";
}

// A program killed between the two renames of a printer file pair (qpmain's installer, drvdesk)
// leaves it half done: the launcher finishes it before the next program starts, the designer too.
TEST_F(Launcher, APrinterFilePairLeftHalfDoneIsFinishedBeforeTheNextProgramStarts) {
    const std::string table = "new table", controls = "new controls";
    auto replace_pair = [&] {
        printer_files::rewrite_pair("quillpad.tbl", {table.begin(), table.end()}, "quillpad.cfg",
                                    {controls.begin(), controls.end()});
    };
    // An undisturbed run counts the calls the fault counter sees. The second rename is the last of
    // them, so its index, counted from 0, is the count less one. This run also leaves the pair
    // whole for the first QPMAIN.EXE.
    platform::faults_clear();
    replace_pair();
    const long second_rename = platform::faults_call_count() - 1;
    std::vector<std::string> seen;
    // Notes the state of the pair as a program starts. Then, for QPMAIN.EXE only, it puts the old
    // pair back and has the rewrite killed at the second rename, so that the next program would
    // meet a half-done pair if the launcher did not finish it.
    fake.on_run = [&](const Call& c) {
        const bool whole = harness::read_file(suite_dir + "/QUILLPAD.TBL") == table &&
                           harness::read_file(suite_dir + "/QUILLPAD.CFG") == controls;
        seen.push_back(c.name + (whole ? "" : " (half done)"));
        if (c.name != "QPMAIN.EXE") return;
        write("QUILLPAD.TBL", "old table");
        write("QUILLPAD.CFG", "old controls");
        EXPECT_TRUE(pt::run_killed_at(second_rename, replace_pair));
    };
    fake.present = {"QP.EXE"};
    // The crash leads to a restart, 0 to the designer and 27 to the end, so the pair is looked at
    // after a crash, before the designer and after it.
    fake.qpmain_results = {platform::term_critical << 8, 0, 27};
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(seen, (std::vector<std::string>{"QPMAIN.EXE", "QPMAIN.EXE", "QP.EXE", "QPMAIN.EXE"}));
}

// A qpmain that crashes once is started again; one that keeps crashing must not spin.
TEST_F(Launcher, QpmainThatKeepsCrashingAsksForTheProgramDisk) {
    const int crash = platform::term_critical << 8;
    // Two crashes in a row bring the prompt, and a normal result in between starts the count
    // again: crash, 1, crash, crash, prompt; after the key, crash, crash, prompt. That makes six
    // calls and two prompts.
    fake.qpmain_results = {crash, 1, crash, crash, crash, crash, 27};
    // The program is on the disk, so the prompt can come only from the crashes.
    fake.present.insert("QPMAIN.EXE");
    int prompts = 0;
    pt::on_key_read([&] {
        ++prompts;
        EXPECT_EQ(text_at(23, 49, 21), "QUILLPAD PROGRAM DISK");
    });
    pt::keys_push_text("x");  // a key tries again
    pt::keys_push(esc);       // Esc ends the suite
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(fake.calls.size(), 6u);
    // Esc also returns 27, so the 27 still queued is what shows that the suite ended at the prompt
    // and not through QPMAIN.EXE.
    EXPECT_EQ(fake.qpmain_results.size(), 1u);
}

TEST_F(Launcher, UtilityThenQpmainFromTheStartDirectory) {
    ::mkdir((env.host_dir('A') + "/work").c_str(), 0755);
    // Result 3 starts DRVDESK.EXE, after which QPMAIN.EXE runs again.
    fake.qpmain_results = {3, 3};
    // The utility leaves another drive and directory current. The next program must still start in
    // C:\SUITE, so the launcher has to go back there itself.
    fake.on_run = [](const Call& c) {
        if (c.name == "DRVDESK.EXE") {
            platform::set_current_drive('A');
            platform::change_directory("A:\\WORK");
        }
    };
    // The utility's own result does not steer the loop; QPMAIN.EXE follows all the same.
    fake.results["DRVDESK.EXE"] = 1;
    EXPECT_EQ(run(), 27);
    std::vector<Call> expected{{"QPMAIN.EXE", {"2"}, "C:\\SUITE"}, {"DRVDESK.EXE", {}, "C:\\SUITE"},
                               {"QPMAIN.EXE", {"2"}, "C:\\SUITE"}, {"DRVDESK.EXE", {}, "C:\\SUITE"},
                               {"QPMAIN.EXE", {"2"}, "C:\\SUITE"}};
    EXPECT_EQ(fake.calls, expected);
}

TEST_F(Launcher, DesignerRunInItsOrderWithTheAddOns) {
    // The third digit 1 together with a text loads QPPS.COM, the fourth digit 1 loads GVW.EXE. The
    // first two become /M=C and /I.
    settings("1111", ps_text);
    write("QPTRN.$$$", "  C:\\FORMS\\INVOICE ");
    designer();
    pt::keys_push_text("n");  // fonts question
    pt::keys_push_text("x");  // after the add-ons unloaded
    EXPECT_EQ(run(), 27);
    // The add-ons unload in the reverse of their loading order. The option text is a single
    // argument that keeps its closing blank, and the transfer text loses the blanks around it.
    std::vector<Call> expected{
        {"QPPS.COM", {ps_text}, "C:\\SUITE"},
        {"GVW.EXE", {}, "C:\\SUITE"},
        {"QP.EXE", {"/M=C /I ", "C:\\FORMS\\INVOICE"}, "C:\\SUITE"},
        {"GVW.EXE", {"-u"}, "C:\\SUITE"},
        {"QPPS.COM", {"-u"}, "C:\\SUITE"},
    };
    EXPECT_EQ(fake.children(), expected);
    // Five children and two QPMAIN.EXE calls, the one that asked for the designer and the one that
    // ended the loop.
    EXPECT_EQ(fake.calls.size(), 7u);
    // A transfer text that was handed over is used up: its file goes, so a later designer run does
    // not open the same form again.
    EXPECT_FALSE(exists("QPTRN.$$$"));
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(Launcher, OptionTextFromTheFirstThreeBytes) {
    struct Case {
        std::string digits;
        std::string options;
    } cases[] = {
        {"0010", "/M=M "},      {"1010", "/M=C "},        {"2010", "/M=B "},
        {"x010", "/M=B "},      {"1100", "/M=C /I /N "},   {"0100", "/M=M /I /N "},
        {"1200", "/M=C /N "},
    };
    for (const Case& k : cases) {
        uint8_t bytes[launcher::settings_buffer_size + 1] = {};
        for (std::size_t i = 0; i < k.digits.size(); ++i) bytes[i] = static_cast<uint8_t>(k.digits[i]);
        EXPECT_EQ(launcher::designer_options(bytes), k.options) << k.digits;
    }
}

TEST_F(Launcher, WithoutSettingsOnlyTheDesignerWithTheTransferText) {
    fake.present = {"QP.EXE"};  // add-ons missing: no prompt for them in this case
    write("QPTRN.$$$", "C:\\F\\A");
    // The first run takes the transfer text and removes its file, so the second starts the
    // designer with no argument at all.
    designer(2);
    EXPECT_EQ(run(), 27);
    std::vector<Call> expected{{"QP.EXE", {"C:\\F\\A"}, "C:\\SUITE"}, {"QP.EXE", {}, "C:\\SUITE"}};
    EXPECT_EQ(fake.children(), expected);

    // An empty qp3.sys holds no settings either.
    write("qp3.sys", "");
    fake.calls.clear();
    designer();
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", {}, "C:\\SUITE"}}));

    // Nor does a read-only one: it cannot be opened for reading and writing.
    write("qp3.sys", std::string("1111") + ps_text + '\0');
    ::chmod((suite_dir + "/qp3.sys").c_str(), 0444);
    fake.calls.clear();
    designer();
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", {}, "C:\\SUITE"}}));
}

TEST_F(Launcher, ProgramDiskPromptsAppearEvenWhenTheAddOnsAreOff) {
    // Both add-on digits are 0 and there is no text, yet the settings file alone is enough to have
    // the two programs looked for. Esc passes over a missing one and the designer still starts.
    settings("1100", "");
    fake.present = {"QP.EXE"};
    designer();
    std::vector<std::string> screens;
    // Row 23 takes 80 characters and the line break one, so row 24 begins at offset 81 of the
    // joined text.
    pt::on_key_read([&] { screens.push_back(row(23) + "\n" + row(24)); });
    pt::keys_push(esc);  // QPPS.COM prompt
    pt::keys_push(esc);  // GVW.EXE prompt
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", {"/M=C /I /N "}, "C:\\SUITE"}}));
    ASSERT_EQ(screens.size(), 2u);
    const std::string blank3(3, ' ');
    // Three blanks, 45 characters of message and a label of 24 leave 8 blanks to the end of the
    // row. The second label has 20 characters and leaves 12.
    EXPECT_EQ(screens[0].substr(0, 80), blank3 + "Insert the Following Diskette in the Program Relay Depot PROGRAM DISK" +
                                            std::string(80 - 3 - 45 - 24, ' '));
    EXPECT_EQ(screens[0].substr(81, 33), blank3 + "Press any key to continue ....");
    // The label field is cleared first: nothing of the longer label before stays past the shorter one.
    EXPECT_EQ(screens[1].substr(0, 80), blank3 + "Insert the Following Diskette in the Program Glimpse PROGRAM DISK" +
                                            std::string(80 - 3 - 45 - 20, ' '));
}

TEST_F(Launcher, PromptRepeatsUntilTheProgramIsThere) {
    fake.present = {};
    designer();
    int prompts = 0;
    pt::on_key_read([&] {
        ++prompts;
        EXPECT_EQ(text_at(23, 49, 21), "QUILLPAD PROGRAM DISK");
        // The hook runs before the key is handed over, so the look that follows the third key
        // already finds the program. With no settings file the missing add-ons bring no prompts,
        // and the three keys are all for the designer.
        if (prompts == 3) fake.present.insert("QP.EXE");
    });
    pt::keys_push_text("abc");
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", {}, "C:\\SUITE"}}));
}

TEST_F(Launcher, EscAtTheDesignerPromptStillUnloadsBothAddOns) {
    settings("1111", ps_text);
    fake.present.erase("QP.EXE");
    designer();
    // The fonts question comes when QPPS.COM has loaded, before the designer is looked for, so its
    // key has to be pushed first.
    pt::keys_push_text("N");
    pt::keys_push(esc);       // designer's program-disk prompt
    pt::keys_push_text(" ");  // after the add-ons unloaded
    EXPECT_EQ(run(), 27);
    std::vector<Call> expected{{"QPPS.COM", {ps_text}, "C:\\SUITE"}, {"GVW.EXE", {}, "C:\\SUITE"},
                               {"GVW.EXE", {"-u"}, "C:\\SUITE"}, {"QPPS.COM", {"-u"}, "C:\\SUITE"}};
    EXPECT_EQ(fake.children(), expected);
    EXPECT_EQ(text_at(18, 4, 37), " Glimpse has unloaded successfully...");
    EXPECT_EQ(pt::keys_left(), 0u);
}

// After the add-ons unload one key is read, and "Press any key to continue" stands once: the
// PostScript add-on's prompt at the cursor when it was unloaded (here just after the preview add-on's
// message), else the preview add-on's below its message.
TEST_F(Launcher, OnePromptAfterTheAddOnsUnload) {
    struct Case {
        std::string postscript_text;
        int row, column;
        std::string prompt;
    } cases[] = {{ps_text, 18, 41, "    Press any key to continue ..."}, {"", 19, 4, " Press any key to continue... "}};
    for (const Case& k : cases) {
        settings("1111", k.postscript_text);
        designer();
        if (!k.postscript_text.empty()) pt::keys_push_text("n");  // fonts question
        pt::keys_push_text("x");
        std::string last_screen;
        // Overwritten at each key read, so after the run it holds the screen as it stood at the
        // last one, the prompt after unloading.
        pt::on_key_read([&] {
            last_screen.clear();
            for (int r = 1; r <= 25; ++r) last_screen += row(r) + "\n";
        });
        EXPECT_EQ(run(), 27);
        EXPECT_EQ(pt::keys_left(), 0u) << k.prompt;
        EXPECT_EQ(text_at(18, 4, 37), " Glimpse has unloaded successfully...");
        EXPECT_EQ(text_at(k.row, k.column, static_cast<int>(k.prompt.size())), k.prompt);
        std::size_t prompts = 0;
        for (std::size_t at = last_screen.find("Press any key to continue"); at != std::string::npos;
             at = last_screen.find("Press any key to continue", at + 1))
            ++prompts;
        EXPECT_EQ(prompts, 1u) << last_screen;
        // The hook refers to last_screen of this round and must not outlive it. Setting the mode
        // blanks the screen, so the first case's prompt is not counted in the second.
        pt::on_key_read(nullptr);
        platform::video_set_mode(3);
    }
}

TEST_F(Launcher, PostScriptUnloadMessageAtTheCursor) {
    settings("1110", ps_text);
    designer();
    // Moves the cursor as the unloading program might. The launcher has to write its prompt where
    // it finds the cursor, not at a fixed place. Both calls here count from 0.
    fake.on_run = [](const Call& c) {
        if (c == Call{"QPPS.COM", {"-u"}, "C:\\SUITE"}) platform::video_set_cursor(9, 20);
    };
    bool checked = false;
    pt::keys_push_text("n");
    pt::keys_push_text("k");
    pt::on_key_read([&] {
        // The key about to be read still counts as left: 2 at the fonts question, 1 at the prompt
        // after unloading.
        if (pt::keys_left() == 1) {
            EXPECT_EQ(pt::screen_text(9, 20, 33), "    Press any key to continue ...");
            checked = true;
        }
    });
    EXPECT_EQ(run(), 27);
    EXPECT_TRUE(checked);
}

TEST_F(Launcher, FontsQuestionEchoAndDownload) {
    struct Case {
        std::string keys;
        bool download;
        // Keys other than Y, N and Esc are passed over, so "ab1n" is answered by its n. Esc counts
        // as no and is echoed like a letter.
        char echo;
    } cases[] = {{"Y", true, 'Y'}, {"y", true, 'y'}, {"ab1n", false, 'n'}, {"N", false, 'N'}, {"\x1b", false, '\x1b'}};
    for (const Case& k : cases) {
        settings("1110", ps_text);
        fake.commands.clear();
        designer();
        int cursor_row = -1, cursor_col = -1;
        pt::on_key_read([&] {
            if (cursor_row < 0) {
                platform::video_get_cursor(cursor_row, cursor_col);
                EXPECT_EQ(text_at(24, 2, 51), " Do you want to download the Fonts file now (Y/N) ?");
            }
        });
        // The scan code is 0 throughout, so Esc has to be known by its character, 27.
        for (char ch : k.keys) pt::keys_push(platform::Key{static_cast<uint8_t>(ch), 0});
        pt::keys_push_text("k");  // after the PostScript add-on unloaded
        EXPECT_EQ(run(), 27) << k.keys;
        // Row 23 and column 52 from 0 are row 24 and column 53 from 1: the question starts in
        // column 2 and has 51 characters. The answer is echoed in that place.
        EXPECT_EQ(cursor_row, 23);
        EXPECT_EQ(cursor_col, 52);
        EXPECT_EQ(fake.commands.size(), k.download ? 1u : 0u) << k.keys;
        if (k.download) {
            EXPECT_EQ(fake.commands[0], "Copy extend.ps torqspl");
            // The blanks at the end matter: the message runs to column 69 and so wipes out the
            // rest of the question and the echoed key.
            EXPECT_EQ(text_at(24, 2, 68), "Downloading 'extend.ps' Font File....                               ");
        } else {
            EXPECT_EQ(text_at(24, 53, 1), std::string(1, k.echo)) << k.keys;
        }
        pt::on_key_read(nullptr);
    }
}

TEST_F(Launcher, FontCopyThatCannotBeHandedOver) {
    settings("1110", ps_text);
    fake.command_result = -1;
    designer();
    bool shown = false;
    pt::keys_push_text("y");
    pt::keys_push_text("1");  // the "Unable" message
    pt::keys_push_text("2");  // after the PostScript add-on unloaded
    pt::on_key_read([&] {
        // Two keys left means that the answer has been taken and the message now waits for its own
        // key.
        if (pt::keys_left() == 2) {
            EXPECT_EQ(text_at(24, 2, 58), "Unable to find 'extend.ps' file..Press Any key to continue");
            shown = true;
        }
    });
    EXPECT_EQ(run(), 27);
    EXPECT_TRUE(shown);
    // The failed copy does not end the designer run early; the add-on is still unloaded at its
    // end.
    EXPECT_EQ(fake.children().back(), (Call{"QPPS.COM", {"-u"}, "C:\\SUITE"}));
}

TEST_F(Launcher, AddOnThatFailsToStartIsNotLoaded) {
    settings("1011", ps_text);
    // A result of -1 means not started. Such an add-on must not be unloaded later, and without
    // QPPS.COM there is no fonts question.
    fake.results["QPPS.COM"] = -1;
    fake.results["GVW.EXE"] = -1;
    designer();
    EXPECT_EQ(run(), 27);  // no fonts question, no unload messages: no keys are read
    std::vector<Call> expected{{"QPPS.COM", {ps_text}, "C:\\SUITE"}, {"GVW.EXE", {}, "C:\\SUITE"},
                               {"QP.EXE", {"/M=C "}, "C:\\SUITE"}};
    EXPECT_EQ(fake.children(), expected);
}

TEST_F(Launcher, EachDesignerRunLoadsTheAddOnsAfresh) {
    settings("1110", ps_text);
    // A result other than 0 can still mean loaded; only the failure to start counts as not loaded.
    fake.results["QPPS.COM"] = 0x300;  // stayed resident
    designer(2);
    pt::keys_push_text("nknk");
    EXPECT_EQ(run(), 27);
    int loads = 0;
    for (const Call& c : fake.children()) loads += c == Call{"QPPS.COM", {ps_text}, "C:\\SUITE"};
    EXPECT_EQ(loads, 2);
    // Both states are back at -1 after the run. A state left as loaded would keep the next
    // designer run from loading the add-on again.
    EXPECT_EQ(state.postscript_state, -1);
    EXPECT_EQ(state.preview_state, -1);
}

TEST_F(Launcher, TransferListStaysAndGivesNoText) {
    // The third digit is 1 but the text is empty, so QPPS.COM is not loaded and no key is needed.
    settings("1010", "");
    fake.present = {"QP.EXE", "QPPS.COM", "GVW.EXE"};
    // The line end makes this a list and not a single form name, so nothing is passed on and the
    // file is kept.
    write("qptrn.$$$", "  C:\\FORMS\\INVOICE  \r\n");
    designer();
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", {"/M=C "}, "C:\\SUITE"}}));
    EXPECT_TRUE(exists("qptrn.$$$"));
}

// The command tail holds 126 characters: " /M=C /I /N " and the blank before the text leave 113
// for it, no options 125. A longer text is never cut (that would name another form): the designer
// starts without a form and the file stays.
TEST_F(Launcher, TransferTextThatDoesNotFitTheCommandTailStaysInItsFile) {
    struct Case {
        std::string digits;  // "" = no settings file
        std::size_t length;
        bool passed;
    } cases[] = {{"1100", 113, true}, {"1100", 114, false}, {"", 125, true}, {"", 126, false}};
    for (const Case& k : cases) {
        // Clears what an earlier case wrote, so that the cases with no digits really run without
        // settings. In the first round there is nothing to remove.
        std::remove((suite_dir + "/QP3.SYS").c_str());
        if (!k.digits.empty()) settings(k.digits, "");
        // Three characters of root and length - 3 letters give exactly the length wanted. The
        // blanks written around it do not count, as they are trimmed before the text is measured.
        const std::string form = "C:\\" + std::string(k.length - 3, 'F');
        write("QPTRN.$$$", " " + form + " ");
        fake.calls.clear();
        designer();
        EXPECT_EQ(run(), 27);
        std::vector<std::string> args;
        if (!k.digits.empty()) args.push_back("/M=C /I /N ");
        if (k.passed) args.push_back(form);
        EXPECT_EQ(fake.children(), (std::vector<Call>{{"QP.EXE", args, "C:\\SUITE"}})) << k.length;
        EXPECT_EQ(exists("QPTRN.$$$"), !k.passed) << k.length;
        if (!k.passed) {
            EXPECT_EQ(harness::read_file(suite_dir + "/QPTRN.$$$"), " " + form + " ");
        }
    }
}

TEST_F(Launcher, SettingsFileReadAtMost120Bytes) {
    // The file has 204 bytes. 120 are read, 4 digits and 116 letters, and a zero byte must follow
    // them in the buffer for the text to end there.
    write("QP3.SYS", "1111" + std::string(200, 'z'));
    EXPECT_TRUE(launcher::settings_load(state));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(state.settings + 4)), std::string(116, 'z'));
    write("QP3.SYS", std::string("1111P 11") + '\0');
    EXPECT_TRUE(launcher::settings_load(state));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(state.settings + 4)), "P 11");
    std::remove((suite_dir + "/QP3.SYS").c_str());
    EXPECT_FALSE(launcher::settings_load(state));
}

TEST_F(Launcher, QpmainThatCannotStartAsksForTheProgramDisk) {
    fake.qpmain_starts = false;
    fake.present.insert("QPMAIN.EXE");  // there, but it will not start
    int prompts = 0;
    pt::on_key_read([&] {
        ++prompts;
        EXPECT_EQ(text_at(23, 4, 45), "Insert the Following Diskette in the Program ");
        EXPECT_EQ(text_at(23, 49, 21), "QUILLPAD PROGRAM DISK");
        // Set while the second prompt waits, so the third attempt starts. Attempts that fail are
        // recorded as calls too, which makes three.
        if (prompts == 2) fake.qpmain_starts = true;
    });
    pt::keys_push_text("x");  // a key retries
    pt::keys_push_text("x");
    fake.qpmain_results = {27};
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(fake.calls.size(), 3u);

    fake.qpmain_starts = false;
    fake.calls.clear();
    pt::on_key_read(nullptr);
    // No result is queued for this run: the 27 comes from Esc alone, after a single attempt.
    pt::keys_push(esc);  // Esc ends the suite
    EXPECT_EQ(run(), 27);
    EXPECT_EQ(fake.calls.size(), 1u);
}

}  // namespace
