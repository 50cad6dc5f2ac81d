// drvdesk in-process: options, quillpad.sys, the colour question, the windows and menus made at
// start, the main loop and ask_yes_no.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/drvdesk.h"
#include "drivers_utility/main_menu.h"
#include "drivers_utility/options.h"
#include "drivers_utility/quillpad_sys.h"
#include "drivers_utility/utility_state.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/drivers_utility/printer_fixture.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"
#include "tests/harness/host_files.h"

namespace {

namespace pt = platform::testing;
namespace sc = platform::scan;
namespace du = drivers_utility;
namespace fs = std::filesystem;

// Runs the parser alone, without windows or files, and compares the three results it returns for
// each list of arguments.
TEST(DrvdeskOptions, Parsing) {
    struct Case {
        std::vector<std::string> args;
        // True as soon as there is an argument, even a bare "-" or a plain file name.
        bool raw;
        // How many times "d" was met before the scan ended, in either letter case: "-dd" and
        // "/d/d" both give 2.
        int debug;
        // The letter that ended the scan, or 0. What came before it still counts, so "-d" followed
        // by "-q" gives one request and 'q'.
        char illegal;
    } cases[] = {
        {{}, false, 0, 0},
        {{"/d"}, true, 1, 0},
        {{"-D"}, true, 1, 0},
        {{"-x"}, true, 0, 'x'},
        {{"-=d"}, true, 1, 0},
        {{"-dd"}, true, 2, 0},
        {{"/d/d"}, true, 2, 0},
        {{"-d", "-q"}, true, 1, 'q'},
        {{"-dxd"}, true, 1, 'x'},     // the scan stops at the illegal letter
        {{"-d="}, true, 1, 0},        // nothing after the passed-over "="
        {{"-"}, true, 0, 0},
        {{"file", "-x"}, true, 0, 0}, // the first plain argument ends the scan
        {{"-d", "name", "/q"}, true, 1, 0},
    };
    for (const Case& c : cases) {
        du::Options o = du::options_parse(c.args);
        std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(o.show_raw_features, c.raw) << where;
        EXPECT_EQ(o.debug_requests, c.debug) << where;
        EXPECT_EQ(o.illegal, c.illegal) << where;
    }
}

// Runs drvdesk_main inside the test process, on a drive C that is a host directory. Keys are
// queued before the call, since it does not return until the program ends, and a hook called at
// each key read is the way to look at the screen or the state in between.
class Drvdesk : public ::testing::Test {
protected:
    void TearDown() override {
        // A test can end with the window system still up, and the next one has to be able to start
        // it again.
        if (win_kernel_ready()) win_shutdown();
    }
    fs::path file(const char* name) const { return fs::path(env_.host_dir('C')) / name; }
    // Whether a file of that DOS name exists in any letter case (new names are made upper case).
    bool exists_any_case(const std::string& name) const {
        return harness::find_any_case(env_.host_dir('C'), name).has_value();
    }
    void write_file(const char* name, const std::vector<uint8_t>& bytes) const {
        harness::write_file(file(name), std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> read_file(const char* name) const {
        const std::string bytes = harness::read_file(file(name));
        return {bytes.begin(), bytes.end()};
    }
    // A quillpad.sys with the video mode, current printer and kept value.
    static std::vector<uint8_t> sys_bytes(int mode, int printer, int kept) {
        // Numbers are stored low byte first: a kept value of 0x1234 becomes 0x34, 0x12 in bytes 7
        // and 8. The bytes from 0xA1 and 0xB1 on are fillers, all different, so an update that
        // loses or moves one of them shows up in a comparison.
        return {static_cast<uint8_t>(mode), static_cast<uint8_t>(mode >> 8), 0xA1, 0xA2, 0xA3,
                static_cast<uint8_t>(printer), static_cast<uint8_t>(printer >> 8),
                static_cast<uint8_t>(kept), static_cast<uint8_t>(kept >> 8), 0xB1, 0xB2, 0xB3,
                0xB4};
    }
    // Runs drvdesk with the keys, recording the screen each time a key is read.
    int run(std::vector<std::string> args, const std::string& keys) {
        // Emptied for each run, so that screens_[0] is the screen at this run's first key.
        screens_.clear();
        pt::on_key_read([this] { screens_.push_back(pt::screen_dump()); });
        pt::keys_push_text(keys);
        return du::drvdesk_main(args);
    }

    pt::Environment env_;
    std::vector<std::string> screens_;
};

// The options are checked before anything is opened: the message stands on the plain screen, the
// window system was never left running, and no debug file appears.
TEST_F(Drvdesk, IllegalOptionEndsWithStatus1BeforeAnyWindow) {
    EXPECT_EQ(run({"-x"}, ""), 1);
    EXPECT_NE(pt::screen_dump().find("Error - Illegal option - x"), std::string::npos)
        << pt::screen_dump();
    EXPECT_FALSE(win_kernel_ready());
    EXPECT_FALSE(exists_any_case("errfil.dat"));
}

TEST_F(Drvdesk, OptionDCreatesAnEmptyDebugFile) {
    write_file("quillpad.sys", sys_bytes(3, 0, 0));
    // An older file is there already, so the size of 0 below shows that it is emptied and not
    // added to.
    write_file("errfil.dat", {'o', 'l', 'd'});
    EXPECT_EQ(run({"/d"}, "\x1b"), 0);
    ASSERT_TRUE(fs::exists(file("errfil.dat")));
    EXPECT_EQ(fs::file_size(file("errfil.dat")), 0u);
    EXPECT_TRUE(du::utility.show_raw_features);
}

TEST_F(Drvdesk, WithQuillpadSysItStartsStraightIntoTheMainMenu) {
    write_file("quillpad.sys", sys_bytes(3, 4, 0x1234));
    EXPECT_EQ(run({}, "\x1b"), 0);
    // One key read in the whole run means that the menu was the first thing to ask for a key.
    ASSERT_EQ(screens_.size(), 1u);
    const std::string& s = screens_[0];
    EXPECT_EQ(s.find("Color monitor"), std::string::npos);
    // The menu: frame at row 7, column 21; heading and items inside from row 8, column 22.
    // (The main window's side frame stands in column 0.)
    const std::string side = "\xE2\x95\x91" + std::string(20, ' ');
    // Each line of the dump starts with its row number and a bar. The side frame and 20 blanks
    // fill columns 0 to 20, which puts the menu's corner in column 21.
    EXPECT_NE(s.find(" 7|" + side + "\xE2\x95\x94"), std::string::npos) << s;  // ╔
    EXPECT_NE(s.find(" 8|" + side + "\xE2\x95\x91 Quillpad DriverDesk Menu       \xE2\x95\x91"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find(" 9|" + side + "\xE2\x95\x91 [F1]  Limit Printers List"), std::string::npos)
        << s;
    EXPECT_NE(s.find("16|" + side + "\xE2\x95\x91 [F8]  Transfer Drivers"), std::string::npos)
        << s;
    EXPECT_NE(s.find("17|" + side + "\xE2\x95\x9A"), std::string::npos) << s;  // ╚
    EXPECT_NE(s.find("24| [\xE2\x86\x91][\xE2\x86\x93]:Move Menu-Bar             [Enter]:Select "
                     "Menu Item           [Esc]:Exit"),
              std::string::npos)
        << s;
    // The main window's double frame fills rows 1 to 23.
    EXPECT_NE(s.find(" 1|\xE2\x95\x94"), std::string::npos) << s;
    EXPECT_NE(s.find("23|\xE2\x95\x9A"), std::string::npos) << s;
    EXPECT_FALSE(du::utility.show_raw_features);
    EXPECT_EQ(du::utility.current_printer, 4);
    EXPECT_EQ(du::utility.kept_value, 0x1234);
    EXPECT_EQ(platform::video_mode(), 3);
    // The program has shut its windows down itself, so TearDown finds nothing to do.
    EXPECT_FALSE(win_kernel_ready());
    EXPECT_EQ(pt::screen_row_text(12), std::string(80, ' '));  // the end cleared the screen
}

// The windows exist just while the program runs, so their sizes are copied out inside the hook and
// compared after the return.
TEST_F(Drvdesk, WindowsAndMenusMadeAtStart) {
    write_file("quillpad.sys", sys_bytes(3, 0, 0));
    struct Seen {
        int slot_counter = 0;
        int main_level = 0, escape_rows = 0, escape_columns = 0, redefinition_rows = 0;
        int free_largest = 0;
        bool later_menus = false;
        std::string escape_label;
    } seen;
    pt::on_key_read([&] {
        // Menus 1 and 4 are built on first use; the window memory left must hold them.
        windows::menu_begin(1, " Codes");
        windows::menu_begin(4, " Ranges");
        // A window number above 0 means that the menu was really made.
        seen.later_menus = windows::menu_window(1) > 0 && windows::menu_window(4) > 0;
        seen.slot_counter = windows::slot_counter;
        int total, blocks;
        win_memory_stats(total, seen.free_largest, blocks);
        win_get_level(du::main_window(), seen.main_level);
        int cr, cc, o, c;
        win_get_state(du::escape_window(), seen.escape_rows, seen.escape_columns, cr, cc, o);
        win_get_state(du::redefinition_window(), seen.redefinition_rows, c, cr, cc, o);
        // Copied into a string of its own, so that the comparison after the run does not depend on
        // the program's state.
        seen.escape_label = du::utility.escape_codes[56].label.data();
    });
    pt::keys_push_text("\x1b");
    EXPECT_EQ(du::drvdesk_main({}), 0);
    EXPECT_EQ(seen.slot_counter, 9);  // two status lines, menus 0 and 3, three windows, 1 and 4
    EXPECT_EQ(seen.main_level, 150);
    EXPECT_EQ(seen.escape_rows, 61);
    EXPECT_EQ(seen.escape_columns, 250);
    EXPECT_EQ(seen.redefinition_rows, 120);
    EXPECT_TRUE(seen.later_menus) << "largest free block " << seen.free_largest;
    EXPECT_EQ(pt::sounds().size(), 0u);  // no window was refused (the console bell)
    EXPECT_EQ(seen.escape_label, "15 CPI On      |");
    EXPECT_EQ(windows::menu_table[3].rows, 101);
    EXPECT_EQ(windows::menu_table[3].width, 33);
}

TEST_F(Drvdesk, ColoursFramesAndTitlesOfTheWindowsMadeAtStart) {
    write_file("quillpad.sys", sys_bytes(3, 0, 0));
    struct Role {
        const char* name;
        // A function and not a window number, because the windows do not exist yet when the table
        // is filled; it is called from the hook, once they do.
        int (*window)();
        int role;
        // A text attribute holds the background in its high digit and the colour of the letters in
        // its low one: 0x71 is blue on light grey, 0x1E yellow on blue.
        int attribute;
    } roles[] = {
        {"bottom line", windows::status_window, 1, 0x71},
        {"bottom line", windows::status_window, 5, 0x71},
        {"bottom line", windows::status_window, 6, 0x70},
        {"top line", [] { return windows::slot_window(windows::top_line_slot); }, 2, 0x02},
        {"top line", [] { return windows::slot_window(windows::top_line_slot); }, 5, 0x20},
        {"main window", du::main_window, 1, 0x02},
        {"main window", du::main_window, 2, 0x0A},
        {"escape codes", du::escape_window, 1, 0x11},
        {"escape codes", du::escape_window, 2, 0x4B},
        {"redefinition", du::redefinition_window, 1, 0x0C},
        {"redefinition", du::redefinition_window, 2, 0x0B},
        {"menu 0", [] { return windows::menu_window(0); }, 1, 0x1E},
        {"menu 0", [] { return windows::menu_window(0); }, 2, 0x1F},
        {"menu 0", [] { return windows::menu_window(0); }, 4, 0x71},
        {"menu 3", [] { return windows::menu_window(3); }, 4, 0x71},
        {"menu 4", [] { return windows::menu_window(4); }, 1, 0x1E},
    };
    std::vector<int> seen;
    std::string top_line, printers_frame, escape_frame, redefinition_frame;
    pt::on_key_read([&] {
        for (const Role& r : roles) {
            int attribute = -1;
            win_use_role(r.window(), r.role);
            // The role is already selected by the call before, so this one reads back its own
            // attribute.
            win_use_role(r.window(), r.role, &attribute);
            seen.push_back(attribute);
        }
        top_line = pt::screen_row_text(0);
        // Shown above the main window at a place of the test's choosing: the frame and its title.
        for (int w : {windows::menu_window(3), du::escape_window(), du::redefinition_window()})
            win_set_level(w, 255);
        // The interior goes to row 3, column 1, so the frame with the title starts at row 2,
        // column 0. The three windows are placed there one after the other, and each is read
        // before the next covers it.
        win_place(windows::menu_window(3), 3, 1, 3, 33);
        win_show(windows::menu_window(3));
        // The 22 cells are the corner, a blank, the 18 letters of the title, a blank and the first
        // cell of the frame after it.
        printers_frame = pt::screen_text(2, 0, 22);
        win_place(du::escape_window(), 3, 1, 3, 40);
        win_show(du::escape_window());
        escape_frame = pt::screen_text(2, 0, 23);
        win_place(du::redefinition_window(), 3, 1, 3, 40);
        win_show(du::redefinition_window());
        redefinition_frame = pt::screen_text(2, 0, 23);
    });
    pt::keys_push_text("\x1b");
    EXPECT_EQ(du::drvdesk_main({}), 0);
    // The hook adds the whole table at each key read, so a second read would show as a doubled
    // size.
    ASSERT_EQ(seen.size(), std::size(roles));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], roles[i].attribute) << roles[i].name << " role " << roles[i].role;
    EXPECT_NE(top_line.find("Quillpad DriverDesk"), std::string::npos) << top_line;
    EXPECT_EQ(printers_frame, "\xC9 Available Printers \xCD");
    EXPECT_EQ(escape_frame, "\xC9 Change Escape Codes \xCD");
    EXPECT_EQ(redefinition_frame, "\xC9 Redefine Characters \xCD");
}

TEST_F(Drvdesk, AfterAnItemTheBarStandsOnTheLastChoice) {
    struct Case {
        std::vector<uint8_t> scans;
        const char* keys;
        int bar_row;  // screen row of the bar when the menu is back
    } cases[] = {
        {{sc::f3}, "\x1b\x1b", 11},  // Esc in the printer list, then in the menu
        {{sc::f8}, "\x1b\x1b", 16},  // Esc at the drive letter, then in the menu
        {{sc::down, sc::down, sc::down}, "\r\x1b\x1b", 12},  // item 4, Esc in its printer list
    };
    fixture::write(env_.host_dir('C'));
    for (const Case& c : cases) {
        write_file("quillpad.sys", sys_bytes(3, 0, 0));
        std::vector<int> bars;
        pt::on_key_read([&] {
            // The bar is recognised by its attribute 0x71 in column 30, in the eight rows that
            // hold the menu's items.
            for (int row = 9; row <= 16; ++row)
                if (pt::screen_attr(row, 30) == 0x71) bars.push_back(row);
        });
        for (uint8_t s : c.scans) pt::keys_push_scan(s);
        pt::keys_push_text(c.keys);
        EXPECT_EQ(du::drvdesk_main({}), 0);
        // Every key is read with a bar shown but the drive letter of F8.
        ASSERT_EQ(bars.size(), c.scans.size() + std::string(c.keys).size() - (c.scans[0] == sc::f8 ? 1 : 0));
        EXPECT_EQ(bars.front(), 9);
        // The last bar noted is the one at the final Esc, read by the menu itself. Item n stands
        // in row 8 + n, so F3 gives 11, F8 gives 16, and three Downs from item 1 lead to item 4 in
        // row 12.
        EXPECT_EQ(bars.back(), c.bar_row);
    }
}

// "y" gives the colour mode 3 and "n" mode 2, in either letter case. A key that is neither makes
// the question appear again, so "q?n" asks three times.
TEST_F(Drvdesk, NoQuillpadSysAsksTheColourQuestion) {
    struct Case {
        const char* keys;
        int mode;
        int questions;
    } cases[] = {{"y\x1b", 3, 1}, {"N\x1b", 2, 1}, {"q?n\x1b", 2, 3}};
    for (const Case& c : cases) {
        // The case before may have left mode 2, so each one starts from mode 3 again.
        platform::video_set_mode(3);
        EXPECT_EQ(run({}, c.keys), 0);
        EXPECT_EQ(du::utility.video_mode, c.mode);
        EXPECT_EQ(platform::video_mode(), c.mode);
        ASSERT_FALSE(screens_.empty());
        const std::string& first = screens_[0];
        EXPECT_NE(first.find(" 1|Do you have a Color monitor? <Y/N> :"), std::string::npos) << first;
        // The screen at the read of the right answer shows the questions asked up to then: for
        // "q?n" that is the third read, index 2.
        std::string last_question = screens_[static_cast<std::size_t>(c.questions) - 1];
        std::size_t count = 0;
        for (std::size_t at = last_question.find("Color monitor"); at != std::string::npos;
             at = last_question.find("Color monitor", at + 1))
            ++count;
        EXPECT_EQ(count, static_cast<std::size_t>(c.questions));
        EXPECT_FALSE(exists_any_case("quillpad.sys"));  // never created
    }
    EXPECT_GE(pt::sounds().size(), 1u);
    EXPECT_EQ(pt::sounds()[0], std::make_pair(1200u, 10000u));
}

TEST_F(Drvdesk, AnExtendedKeyAtTheColourQuestionIsIgnored) {
    // Queued ahead of the "y", so it is what the question reads first.
    pt::keys_push_scan(sc::f1);
    EXPECT_EQ(run({}, "y\x1b"), 0);
    EXPECT_EQ(du::utility.video_mode, 3);
}

// Mode 7 is the monochrome text mode. It wins over the 3 stored in the file, and no question is
// asked.
TEST_F(Drvdesk, MonochromeDisplayKeepsMode7) {
    write_file("quillpad.sys", sys_bytes(3, 0, 0));
    platform::video_set_mode(7);
    EXPECT_EQ(run({}, "\x1b"), 0);
    EXPECT_EQ(du::utility.video_mode, 7);
    EXPECT_EQ(platform::video_mode(), 7);
}

TEST_F(Drvdesk, StoredModeIsSetAndAnUnusableOneAsksTheQuestion) {
    write_file("quillpad.sys", sys_bytes(2, 0, 0));
    EXPECT_EQ(run({}, "\x1b"), 0);
    EXPECT_EQ(du::utility.video_mode, 2);
    // 0x13 is a graphics mode, which cannot carry the text screens, so the file's mode is dropped
    // and the question asked.
    write_file("quillpad.sys", sys_bytes(0x13, 0, 0));
    EXPECT_EQ(run({}, "y\x1b"), 0);
    EXPECT_NE(screens_[0].find("Color monitor"), std::string::npos);
    EXPECT_EQ(du::utility.video_mode, 3);
}

TEST_F(Drvdesk, NegativeCurrentPrinterReadsAsZero) {
    // 0xFFFF is -1 as a signed 16-bit number.
    write_file("quillpad.sys", sys_bytes(3, 0xFFFF, 7));
    EXPECT_EQ(run({}, "\x1b"), 0);
    EXPECT_EQ(du::utility.current_printer, 0);
}

// The file is written when an item returns to the menu, not when the program ends. The first run
// changes the printer after its only item, so the change is not saved; the second changes it
// during an item, so it is.
TEST_F(Drvdesk, QuillpadSysIsUpdatedAfterEveryItem) {
    std::vector<uint8_t> original = sys_bytes(3, 2, 0x0505);
    original.push_back(0x77);  // a longer file keeps its tail
    write_file("quillpad.sys", original);
    pt::on_key_read([&] {
        // While the menu waits the second time, change the current printer as a screen would.
        if (pt::keys_left() == 1) du::utility.current_printer = 9;
    });
    fixture::write(env_.host_dir('C'));
    pt::keys_push_scan(sc::f2);
    pt::keys_push_text("\x1b\x1b");  // out of the features screen, then out of the menu
    EXPECT_EQ(du::drvdesk_main({}), 0);
    std::vector<uint8_t> expected = original;
    // The change came after the only item, so the file holds the printer read at start.
    EXPECT_EQ(read_file("quillpad.sys"), expected);

    pt::on_key_read([&] {
        // Of the five keys two are left when F4's printer list waits. The change therefore falls
        // inside that item, and the return from it writes 9.
        if (pt::keys_left() == 2) du::utility.current_printer = 9;
    });
    pt::keys_push_scan(sc::f2);
    pt::keys_push_text("\x1b");
    pt::keys_push_scan(sc::f4);
    pt::keys_push_text("\x1b\x1b");  // out of F4's printer list, then out of the menu
    EXPECT_EQ(du::drvdesk_main({}), 0);
    // Bytes 5 and 6 are the current printer. The fillers, the kept value and the extra byte at the
    // end must come through the rewrite unchanged.
    expected[5] = 9;
    expected[6] = 0;
    EXPECT_EQ(read_file("quillpad.sys"), expected);
    EXPECT_EQ(pt::scratch_files_left(), 0);
}

TEST_F(Drvdesk, AFailedRewriteLeavesQuillpadSysAsItWas) {
    const std::vector<uint8_t> original = sys_bytes(3, 2, 0x0505);
    struct Case {
        const char* name;
        // Filled by a function called on the spot, because just one setting differs from the
        // defaults. The disk limit of 5 lies below the 13 bytes of the file, so it strikes in the
        // middle of the writing.
        platform::FaultPlan plan;
    } cases[] = {
        {"disk full", [] { platform::FaultPlan p; p.disk_full_after = 5; return p; }()},
        {"no scratch file", [] { platform::FaultPlan p; p.fail_create = true; return p; }()},
        {"rename refused", [] { platform::FaultPlan p; p.fail_rename = true; return p; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("quillpad.sys", original);
        platform::faults_set(c.plan);
        EXPECT_EQ(du::quillpad_sys_update(7, 0x0505), -1);
        // The faults are lifted before the file is read back, so that they cannot touch the check
        // itself.
        platform::faults_clear();
        EXPECT_EQ(read_file("quillpad.sys"), original);
        EXPECT_EQ(pt::scratch_files_left(), 0);
    }
    // The same call goes through once the faults are gone, so the failures above came from them
    // and left nothing behind that blocks a later update.
    EXPECT_EQ(du::quillpad_sys_update(7, 0x0505), 0);
    EXPECT_EQ(read_file("quillpad.sys")[5], 7);
}

// A quillpad.sys that is a symbolic link to a file of the same drive is updated in that file and
// stays a link; one leading out of the drive is no quillpad.sys at all and is not written.
TEST_F(Drvdesk, AQuillpadSysLinkIsUpdatedWhereItLeads) {
    const std::vector<uint8_t> original = sys_bytes(3, 2, 0x0505);
    write_file("settings.bin", original);
    fs::create_symlink("settings.bin", file("quillpad.sys"));
    EXPECT_EQ(du::quillpad_sys_update(7, 0x0505), 0);
    // A rewrite that renamed the new file over the link would turn it into a plain file and leave
    // settings.bin old.
    EXPECT_TRUE(fs::is_symlink(file("quillpad.sys")));
    EXPECT_EQ(read_file("settings.bin")[5], 7);

    fs::remove(file("quillpad.sys"));
    const fs::path outside = fs::path(env_.host_dir('C')).parent_path() / "outside.sys";
    {
        std::ofstream out(outside, std::ios::binary);
        out.write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    }
    fs::create_symlink(outside, file("quillpad.sys"));
    // Returns 0, as this counts as having no quillpad.sys to update and not as a failure.
    EXPECT_EQ(du::quillpad_sys_update(7, 0x0505), 0);
    EXPECT_TRUE(fs::is_symlink(file("quillpad.sys")));
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), original);
    fs::remove(outside);
}

TEST_F(Drvdesk, AReadOnlyQuillpadSysIsLeftAlone) {
    const std::vector<uint8_t> whole = sys_bytes(3, 2, 0x0505);
    const std::vector<uint8_t> short_file(whole.begin(), whole.begin() + 12);
    // The short file is taken too, because a writable one of 12 bytes would be deleted; write
    // protection has to prevent that as well as the rewrite.
    for (const std::vector<uint8_t>& original : {whole, short_file}) {
        SCOPED_TRACE(original.size());
        write_file("quillpad.sys", original);
        fs::permissions(file("quillpad.sys"), fs::perms::owner_read | fs::perms::group_read);
        EXPECT_EQ(du::quillpad_sys_update(7, 0x0505), -1);
        ASSERT_TRUE(fs::exists(file("quillpad.sys")));
        EXPECT_EQ(read_file("quillpad.sys"), original);
        EXPECT_EQ(fs::status(file("quillpad.sys")).permissions() & fs::perms::owner_write,
                  fs::perms::none);
        fs::permissions(file("quillpad.sys"), fs::perms::owner_write, fs::perm_options::add);
        fs::remove(file("quillpad.sys"));
    }
}

TEST_F(Drvdesk, AShortQuillpadSysAsksTheQuestionAndIsDeletedAtTheFirstReturn) {
    std::vector<uint8_t> short_file = sys_bytes(3, 0, 0);
    short_file.pop_back();
    write_file("quillpad.sys", short_file);
    bool existed_in_menu = false;
    pt::on_key_read([&] {
        // Three of the four keys are left when the menu waits for the first time, after the "y".
        // The file must still be there at that point.
        if (pt::keys_left() == 3) existed_in_menu = fs::exists(file("quillpad.sys"));
    });
    pt::keys_push_text("y");
    pt::keys_push_scan(sc::f1);
    pt::keys_push_text(" \x1b");  // the message of F1 without printer files, then Esc in the menu
    EXPECT_EQ(du::drvdesk_main({}), 0);
    EXPECT_TRUE(existed_in_menu);
    EXPECT_FALSE(fs::exists(file("quillpad.sys")));
}

TEST_F(Drvdesk, RefusedWindowMemoryEndsWithStatus1) {
    write_file("quillpad.sys", sys_bytes(3, 0, 0));
    // Set before the run, so that the request for window memory at the start is the one refused;
    // the program then has no windows and tells it on the plain screen.
    pt::memory_refuse(1, true);
    EXPECT_EQ(run({}, "y"), 1);
    EXPECT_NE(pt::screen_dump().find("Unable to allocate 64992 bytes of Window memory."),
              std::string::npos);
}

// Tests ask_yes_no without the rest of the program. SetUp does the part of the start it needs, and
// the inherited TearDown shuts the windows down again.
class YesNo : public Drvdesk {
protected:
    void SetUp() override {
        platform::video_set_mode(3);
        windows::colour_video_mode = 3;
        windows::keys_reset();
        // Has to succeed before the status windows can be made, and the video mode is set before
        // it.
        ASSERT_EQ(win_startup(), 0);
        windows::status_windows_create();
        // One row of 80 columns at the bottom of the screen, which is where the test reads the
        // question.
        windows::form_window_place(windows::status_slot, 24, 0, 1, 80);
        win_update_on();
    }
};

TEST_F(YesNo, AnswersEscAndWrongKeys) {
    struct Case {
        std::vector<uint8_t> scans;  // extended keys first
        const char* keys;
        int answer;
        // Counts just the tone of 7000 and 5000. A digit, a blank, F1 and Up sound it; Enter, "q"
        // and Alt-H are passed over without it.
        int wrong_tones;
        // The character shown after the question: the answer in upper case, or a blank for Esc.
        char echo;
    } cases[] = {
        {{}, "y", 'Y', 0, 'Y'},
        {{}, "n", 'N', 0, 'N'},
        {{}, "\x1b", 27, 0, ' '},
        {{}, "\rqY", 'Y', 0, 'Y'},
        {{}, "1 n", 'N', 2, 'N'},
        {{sc::f1, sc::up}, "N", 'N', 2, 'N'},
        {{sc::alt_h}, "y", 'Y', 0, 'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // With no help hook set, Alt-H has nothing to call and the question simply goes on
        // waiting.
        windows::menu_help_hook = nullptr;
        // The sounds add up over the cases, so the count taken here marks where this case's own
        // begin.
        auto before = pt::sounds().size();
        for (uint8_t s : c.scans) pt::keys_push_scan(s);
        pt::keys_push_text(c.keys);
        EXPECT_EQ(du::ask_yes_no(" Save this printer table ? <Y/N> : "), c.answer);
        EXPECT_EQ(pt::keys_left(), 0u);
        // The answer is also left in the shared input buffer, as 'Y', 'N' or 27, and must agree
        // with the value returned.
        EXPECT_EQ(static_cast<unsigned char>(windows::input_buffer[0]), c.answer);
        const std::string prompt = " Save this printer table ? <Y/N> : ";
        std::string row = pt::screen_row_text(24);
        EXPECT_EQ(row.substr(0, prompt.size() + 1), prompt + " ");
        // One blank separates the question from the answer, so the echo stands at the length of
        // the prompt plus 1.
        EXPECT_EQ(row[prompt.size() + 1], c.echo);
        auto tones = pt::sounds();
        int wrong = 0;
        for (std::size_t i = before; i < tones.size(); ++i)
            if (tones[i] == std::make_pair(7000u, 5000u)) ++wrong;
        EXPECT_EQ(wrong, c.wrong_tones);
        ASSERT_GT(tones.size(), before);
        // The first sound of a case is the one that goes with the question, ahead of any tone for
        // a wrong key.
        EXPECT_EQ(tones[before], std::make_pair(1300u, 12000u));
    }
}

}  // namespace
