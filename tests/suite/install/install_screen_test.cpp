// The installation screen: the list, tagging, scrolling, the questions and the merge they start.
#include "platform/dos_file.h"
#include "printer_files/results.h"
#include "suite/install/driver_list.h"
#include "suite/install/install_screen.h"
#include "suite/install/merge.h"
#include "tests/suite/install/driver_fixture.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using namespace screen;
using install_test::driver_text;
using install_test::sample_driver;
using pf_test::get_file;
using pf_test::has_file;
using pf_test::put_file;

namespace {

// Screen places: the first list line, and the tagged count.
constexpr int first_line = 8;
// Left edge of a list line. Counted from here, the tag mark stands at offset 1, the dividing bar
// at offset 3 and the name from offset 4 on.
constexpr int line_column = 9;

// The keys are queued before the screen runs, and a shot is kept each time it waits for a key. So
// shots[0] shows the screen before the first key and shots[n] what the first n keys have led to;
// the indexes in the tests below count that way.
class InstallTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Starts out empty, so a test that writes no driver file sees the case without drivers.
        EXPECT_EQ(platform::make_directory("drivers"), 0);
    }
    // Drivers named "Printer 00" .. in files D00.DRV ...
    static void put_drivers(int n) {
        for (int i = 0; i < n; ++i) {
            // Two digits make the byte order of the names the same as their number order, so list
            // row n is driver n. That holds for up to 100 drivers, 00 to 99.
            std::string id = (i < 10 ? "0" : "") + std::to_string(i);
            put_file("drivers\\D" + id + ".DRV", bytes(sample_driver("Printer " + id, i)));
        }
    }
    // 33 columns are the 4 of the tag area and the 29 of the longest driver name.
    static std::string line(const Shot& s, int row) { return s.text(first_line + row, line_column, 33); }
    static std::string count(const Shot& s) { return s.text(20, 54, 3); }
    // Builds the expected list line. \xB3 is the vertical bar and \xFB the tag mark in the DOS
    // character set. The name may be at most 29 characters long, or the subtraction for the
    // padding wraps around.
    static std::string listed(const std::string& name, bool tagged) {
        std::string l = "    " + name + std::string(29 - name.size(), ' ');
        l[3] = '\xB3';
        if (tagged) l[1] = '\xFB';
        return l;
    }
};

}  // namespace

TEST_F(InstallTest, NoDriversSaysSoAndEnds) {
    push_keys({' '});
    // 1 means that the list never came up. A run that the user ends from the list returns 0, even
    // when nothing was installed.
    EXPECT_EQ(install::install_printers(), 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].text(24, 0, 76), "  No Printer Drivers Found!!!                          ...Strike any key    ");
}

TEST_F(InstallTest, ListsTheDriversByNameAndTagsWithEnter) {
    // The file names run against the printer names, so the order seen on the screen can only come
    // from the text inside the files.
    put_file("drivers\\B.DRV", bytes(sample_driver("Beta", 2)));
    put_file("drivers\\A.DRV", bytes(sample_driver("Zeta", 1)));
    put_file("drivers\\C.DRV", bytes(sample_driver("Alpha", 3)));
    put_file("drivers\\NOTES.TXT", bytes("not a driver"));
    // Enter, Up and Enter again untag the first; Enter on the second tags it.
    push_keys({key_enter, key_up, key_enter, key_enter, key_esc, key_esc});
    EXPECT_EQ(install::install_printers(), 0);
    const Shot& s = shots[0];
    EXPECT_EQ(s.text(6, 9, 33), " \xFB \xB3  Printer Driver Name        ");  // cut at the frame
    EXPECT_EQ(s.text(7, 9, 4), "\xC4\xC4\xC4\xC5");
    EXPECT_EQ(line(s, 0), listed("Alpha", false));
    // Colour 7 marks the current line and colour 5 the other list lines.
    EXPECT_EQ(s.attr(first_line, line_column), screen_colour(7));
    EXPECT_EQ(line(s, 1), listed("Beta", false));
    EXPECT_EQ(s.attr(first_line + 1, line_column), screen_colour(5));
    EXPECT_EQ(line(s, 2), listed("Zeta", false));
    // Three drivers fill three rows; a fourth line here would mean NOTES.TXT was taken for a
    // driver.
    EXPECT_EQ(line(s, 3), std::string(33, ' '));
    EXPECT_EQ(s.text(17, 51, 20), "   Current Driver   ");
    EXPECT_EQ(count(s), "0  ");
    EXPECT_EQ(s.text(24, 0, 76), "  ENTER=Select Printer                                    ESC=Install & Exit");

    // Enter does two things: it tags the current line and moves down. This is why the keys need an
    // Up before the second Enter can reach Alpha again.
    EXPECT_EQ(line(shots[1], 0), listed("Alpha", true));
    EXPECT_EQ(count(shots[1]), "1  ");
    EXPECT_EQ(shots[1].attr(first_line + 1, line_column), screen_colour(7));  // moved down
    EXPECT_EQ(line(shots[3], 0), listed("Alpha", false));
    EXPECT_EQ(count(shots[3]), "0  ");
    // The fourth key, an Enter on the second line, has now tagged Beta while Alpha stays untagged.
    EXPECT_EQ(line(shots[4], 1), listed("Beta", true));
    EXPECT_EQ(count(shots[4]), "1  ");
    // Esc: the use-this-list question over the exit line; Esc there installs nothing.
    EXPECT_EQ(shots[5].text(24, 0, 76), "  Use This List Y/N? :                                              ESC=Exit");
    EXPECT_FALSE(has_file("quillpad.tbl"));
}

TEST_F(InstallTest, EscWithNothingTaggedInstallsNothing) {
    put_drivers(2);
    push_keys({key_esc});
    EXPECT_EQ(install::install_printers(), 0);
    // With no tag set, Esc leaves at once. The question about the list would have waited for
    // another key and added a shot.
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_FALSE(has_file("quillpad.tbl"));
    EXPECT_FALSE(has_file("quillpad.cfg"));
}

TEST_F(InstallTest, TheListScrollsAtItsEdgesAndByPages) {
    put_drivers(30);
    // 13 lines are visible, so twelve Downs reach the bottom row without scrolling. The next key
    // is key 12, and its effect shows in shot 13.
    std::vector<int> keys(12, key_down);  // to the last visible line
    for (int k : {key_down, key_up, key_page_down, key_page_down, key_page_down, key_ctrl_home, key_ctrl_end, key_down})
        keys.push_back(k);
    // push_keys is given a braced list, so the vector goes in key by key.
    for (int k : keys) push_keys({k});
    push_keys({key_esc});
    install::install_printers();
    auto top_name = [&](std::size_t shot) { return shots[shot].text(first_line, line_column + 4, 10); };
    // Finds the highlighted row by its colour, or gives -1 when none of the 13 visible rows has
    // it.
    auto current_row = [&](std::size_t shot) {
        for (int r = 0; r < 13; ++r)
            if (shots[shot].attr(first_line + r, line_column) == screen_colour(7)) return r;
        return -1;
    };
    EXPECT_EQ(top_name(12), "Printer 00");
    EXPECT_EQ(current_row(12), 12);
    EXPECT_EQ(top_name(13), "Printer 01");  // Down at the bottom edge scrolls by one
    EXPECT_EQ(current_row(13), 12);
    EXPECT_EQ(top_name(14), "Printer 01");  // Up moves inside the visible part
    EXPECT_EQ(current_row(14), 11);
    EXPECT_EQ(top_name(15), "Printer 14");  // PgDn: 13 lines
    // A full page further would put the top at 14 + 13 = 27, but with 30 drivers the last full
    // page starts at 30 - 13 = 17.
    EXPECT_EQ(top_name(16), "Printer 17");  // up to the last page
    EXPECT_EQ(top_name(17), "Printer 17");
    // The page can go no further, and the highlight is on the last driver.
    EXPECT_EQ(current_row(17), 12);
    EXPECT_EQ(top_name(18), "Printer 00");  // Ctrl-Home
    EXPECT_EQ(current_row(18), 0);
    EXPECT_EQ(top_name(19), "Printer 17");  // Ctrl-End
    EXPECT_EQ(shots[19].text(first_line + 12, line_column + 4, 10), "Printer 29");
    EXPECT_EQ(current_row(19), 12);
    EXPECT_EQ(top_name(20), "Printer 17");  // nothing past the last
}

TEST_F(InstallTest, AtMostNinetyNineDriversAreTagged) {
    put_drivers(100);
    // Each Enter also moves down, so the hundred Enters try to tag each driver once.
    for (int i = 0; i < 100; ++i) push_keys({key_enter});
    push_keys({key_esc, key_esc});
    install::install_printers();
    // Shot 99 follows the ninety-ninth Enter and shot 100 the hundredth, so an unchanged count
    // means that the last Enter was refused.
    EXPECT_EQ(count(shots[99]), "99 ");
    EXPECT_EQ(count(shots[100]), "99 ");
    EXPECT_EQ(shots[100].text(first_line + 12, line_column, 2), "  ");  // the hundredth stays untagged
    // By now the page shows drivers 87 to 99. Row 11 is driver 98, the last one to be tagged, and
    // row 12 is driver 99.
    EXPECT_EQ(shots[100].text(first_line + 11, line_column, 2), " \xFB");
}

TEST_F(InstallTest, TheQuestionsLeadBackToTheListToAddingOrToOverwriting) {
    put_drivers(3);
    // The rows run one after another on the same files, so their order matters. The fourth creates
    // the table with two printers, the fifth finds both already there, the sixth adds only driver
    // 02, and the last overwrites all three with one. In the first two rows the tag survives the
    // return to the list, which is why Esc asks again and a second Esc is needed.
    const struct {
        std::vector<int> keys;
        std::size_t printers;  // in quillpad.tbl afterwards; 0 = no file
    } cases[] = {
        {{key_enter, key_esc, 'n', key_esc, key_esc}, 0},          // N: back to the list
        {{key_enter, key_esc, 'Y', 'x', key_esc, key_esc}, 0},     // another key at "add": back
        {{key_enter, key_esc, 'y', 'N', 'n'}, 0},                  // no to both: nothing
        {{key_enter, key_enter, key_esc, 'Y', 'Y'}, 2},            // add
        {{key_enter, key_enter, key_esc, 'Y', 'y'}, 2},            // the same again: nothing new
        {{key_down, key_down, key_enter, key_up, key_up, key_enter, key_esc, 'Y', 'y'}, 3},  // one new
        {{key_down, key_down, key_enter, key_esc, 'Y', 'N', 'Y'}, 1},  // overwrite with one
    };
    for (const auto& c : cases) {
        shots.clear();
        for (int k : c.keys) push_keys({k});
        EXPECT_EQ(install::install_printers(), 0);
        // A key left over would mean that a question was not asked, and it would also be read by
        // the next row.
        EXPECT_EQ(pt::keys_left(), 0u);
        // Each table record takes 129 bytes; a file that does not exist reads as empty here.
        EXPECT_EQ(get_file("quillpad.tbl").size(), c.printers * 129) << c.keys.size();
    }
}

TEST_F(InstallTest, AMergeMessageWaitsForAKeyAndSaysSo) {
    // The longest driver path and line number: the key prompt still fits on the row.
    put_file("drivers\\A.DRV", bytes(sample_driver("Alpha", 1)));
    // Eight characters is the longest base name a DOS file can have, and 259 the highest line
    // number that can be missing.
    put_file("drivers\\SHORTDRV.DRV", bytes(driver_text("Short", {}, 259)));
    push_keys({key_enter, key_enter, key_esc, 'Y', 'Y', ' '});
    install::install_printers();
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_EQ(shots[5].text(24, 0, 80),
              "     Driver drivers\\SHORTDRV.DRV, Too short: line 259 missing ...Strike any key ");
    // The message does not stop the merge: Alpha is installed, which makes one record.
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
}

TEST_F(InstallTest, AMergeTooBigForTheControlsFileSaysSoAndWaitsForAKey) {
    // One printer whose section fills the controls file up to 65,400 bytes.
    pf_test::Bytes big(54, 0);
    // The head is 27 words, 54 bytes, and its first word must be 26.
    big[0] = 26;
    // 124 bytes go to the slot directory, one count word and 61 slot words, and one byte is kept
    // back for the end mark 0xFE.
    big.resize(65400 - 124 - 1, 0xFD);
    big.push_back(0xFE);
    const pf_test::Bytes cfg = pf_test::CfgBuilder(1, 61).section(1, big).bytes();
    put_file("quillpad.tbl", pf_test::installer_record("Big", 1));
    put_file("quillpad.cfg", cfg);
    std::string codes;
    for (int i = 0; i < 150; ++i) codes += "65 ";
    // Each code line becomes 150 bytes plus its number and length. The new section is thus 54 + 2
    // * 152 + 1 = 359 bytes, and 65,400 + 359 = 65,759 is over the limit.
    put_file("drivers\\FAT.DRV", bytes(driver_text("Fat", {{64, codes + "~ 0"}, {65, codes + "~ 1"}})));
    push_keys({key_enter, key_esc, 'Y', 'Y', ' '});
    install::install_printers();
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(shots[4].text(24, 0, 80),
              "      Quillpad.cfg would grow past 65535 bytes - not changed  ...Strike any key ");
    EXPECT_EQ(get_file("quillpad.cfg"), cfg);
}

TEST_F(InstallTest, DriversThatFindNoSlotAreCountedBeforeTheScreenEnds) {
    // 61 printers fill the slot directory of a new controls file.
    std::vector<std::string> paths;
    for (int i = 0; i < 61; ++i) {
        paths.push_back("drivers\\F" + std::to_string(i) + ".DRV");
        put_file(paths.back(), bytes(driver_text("Full " + std::to_string(i))));
    }
    install::MergeReport report;
    ASSERT_EQ(install::install_merge(install::merge_overwrite, paths, report), install::merge_done);
    // The sixty-one files are removed once installed, so the list shows only the two new drivers
    // and two Enters tag both.
    for (const std::string& p : paths) EXPECT_EQ(platform::file_delete(p), 0);
    const pf_test::Bytes tbl = get_file("quillpad.tbl");
    put_drivers(2);
    push_keys({key_enter, key_enter, key_esc, 'Y', 'Y', ' '});
    // Returns 0 although nothing could be installed; the user learns of it from the message on the
    // last row.
    EXPECT_EQ(install::install_printers(), 0);
    EXPECT_EQ(pt::keys_left(), 0u);
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_EQ(shots[5].text(24, 0, 80),
              "     2 driver(s) not installed: no free slot in Quillpad.cfg ...Strike any key  ");
    EXPECT_EQ(get_file("quillpad.tbl"), tbl);
}

TEST(MergeMessageText, EveryMessageOfTheMergeFitsBeforeTheKeyPrompt) {
    namespace pf = printer_files;
    std::vector<std::string> messages = {"Error Creating Quillpad.cfg", "Error Creating Quillpad.tbl ",
                                         "\nBad Tbl Structure", "\nBad Tbl Structure\n",
                                         "Driver drivers\\SHORTDRV.DRV, Line 259 cannot be installed\n",
                                         "99 driver(s) not installed: no free slot in Quillpad.cfg"};
    for (int rc : {pf::pf_cfg_read_error, pf::pf_tbl_read_error, pf::pf_cfg_too_long, pf::pf_tbl_too_long,
                   pf::pf_cfg_would_overflow, pf::pf_cfg_damaged})
        messages.push_back(pf::printer_files_message(rc));
    for (const std::string& m : messages) {
        const std::string text = install::merge_message_text(m);
        std::string shown = m;
        // Some merge messages begin or end with a line feed, which must not reach the screen row,
        // so the expected text drops them as well.
        std::erase(shown, '\n');
        EXPECT_EQ(text.substr(0, 5 + shown.size()), "     " + shown);
        // A screen row has 80 columns.
        EXPECT_LE(text.size(), 80u) << m;
        EXPECT_EQ(text.substr(text.size() - 17), "...Strike any key") << m;
    }
    // Anything longer is cut before the prompt.
    const std::string cut = install::merge_message_text(std::string(90, 'x'));
    // 5 blanks, 57 characters of the message, one blank and the 17 of the prompt make exactly 80.
    EXPECT_EQ(cut, std::string(5, ' ') + std::string(57, 'x') + " ...Strike any key");
}

TEST(DriverDisplayName, TheFirstTwentyNineCharactersUpToALineEnd) {
    platform::testing::Environment env;
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes("Short name\r\nline 1\r\n"));
    // There is no line end at all, so only the limit of 29 stops the name. A shorter name is
    // filled up to 29 with blanks, and a file that is missing gives a name of 29 blanks.
    put_file("drivers\\B.DRV", bytes(std::string(40, 'x')));
    EXPECT_EQ(install::driver_display_name("drivers\\A.DRV"), "Short name" + std::string(19, ' '));
    EXPECT_EQ(install::driver_display_name("drivers\\B.DRV"), std::string(29, 'x'));
    EXPECT_EQ(install::driver_display_name("drivers\\GONE.DRV"), std::string(29, ' '));
}

TEST(DriverListScan, SortsByTheBytesOfTheNames) {
    platform::testing::Environment env;
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    // The bytes have to be compared as unsigned. As a signed char, \x82 would be negative and come
    // before the letters.
    put_file("drivers\\A.DRV", bytes("\x82t\n"));  // above every ASCII name
    put_file("drivers\\B.DRV", bytes("b\n"));
    // Capital B is 0x42 and small b is 0x62, so the capital comes first: case is not folded.
    put_file("drivers\\C.DRV", bytes("B\n"));
    std::vector<install::DriverEntry> list = install::driver_list_scan();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, "drivers\\C.DRV");
    EXPECT_EQ(list[1].path, "drivers\\B.DRV");
    EXPECT_EQ(list[2].path, "drivers\\A.DRV");
}

TEST_F(InstallTest, WithoutMemoryForItsWindowsTheScreenDoesNotRun) {
    put_drivers(2);
    pt::memory_refuse(2, true);
    EXPECT_EQ(install::install_printers(), 1);
    pt::memory_refuse(0);
    // The screen gave up before it waited for a key, so there is no shot.
    EXPECT_TRUE(shots.empty());
}
