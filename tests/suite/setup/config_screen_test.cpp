// The configuration screen: toggles, the memory figure, the driver count, saving and leaving.
#include "platform/faults.h"
#include "platform/video.h"
#include "suite/setup/config_screen.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using namespace screen;
using pf_test::get_file;
using pf_test::has_file;
using pf_test::put_file;

namespace {

// Screen rows of the settings panel's values (column 33) and the memory figure.
constexpr int monitor_row = 9, drivers_row = 11, sounds_row = 13, port_row = 15, preview_row = 17, postscript_row = 19;
constexpr int value_column = 33;

// Reads values out of a recorded screen at fixed places, so the tests need only name a row and a
// length.
class ConfigTest : public ScreenTest {
protected:
    // The length n includes trailing blanks, so reading "ON " also proves that no letter of a
    // longer "OFF" was left behind.
    std::string value(const Shot& s, int row, int n) const { return s.text(row, value_column, n); }
    static std::string memory(const Shot& s) { return s.text(20, 57, 4); }
};

}  // namespace

// A shot is taken just before each key is read, so shots[0] shows the untouched defaults and
// shots[i] the screen after i keys.
TEST_F(ConfigTest, DrawsTheScreenFromTheDefaults) {
    push_keys({key_esc, 'Y'});
    EXPECT_EQ(setup::configuration(), 0);
    const Shot& s = shots[0];
    EXPECT_EQ(s.text(1, 1, 78), "             Quillpad Version 6.0 - Configuration & Setup Options             ");
    EXPECT_EQ(s.text(6, 9, 33), "  Configuration & Setup Options  ");
    EXPECT_EQ(s.text(9, 9, 18), "  Display Monitor:");
    EXPECT_EQ(value(s, monitor_row, 5), "COLOR");
    EXPECT_EQ(value(s, drivers_row, 2), " 0");
    EXPECT_EQ(value(s, sounds_row, 3), "ON ");
    EXPECT_EQ(value(s, port_row, 7), "NORMAL ");
    EXPECT_EQ(value(s, preview_row, 3), "ON ");
    EXPECT_EQ(value(s, postscript_row, 3), "ON ");
    EXPECT_EQ(memory(s), "342 ");
    EXPECT_EQ(s.text(6, 51, 15), "     Setup Menu");
    EXPECT_EQ(s.text(7, 51, 20), "F1 Choose Monitor   ");
    EXPECT_EQ(s.attr(7, 51), screen_colour(7));  // the first item is current
    EXPECT_EQ(s.attr(8, 51), 0x1F);
    EXPECT_EQ(s.text(24, 0, 76), "  ENTER=Select Item                                                 ESC=Exit");
    // Leaving gives back the cleared screen.
    EXPECT_EQ(pt::screen_row_text(9), std::string(80, ' '));
    EXPECT_FALSE(has_file("QP3.SYS"));
}

TEST_F(ConfigTest, EveryToggleCyclesItsTexts) {
    const struct {
        int key, row;
        std::vector<std::string> texts;  // before the first press, then after each press
    } cases[] = {
        {key_f1, monitor_row, {"COLOR", "B / W", "MONO ", "COLOR"}},
        {key_f3, sounds_row, {"ON ", "OFF", "ON "}},
        {key_f4, port_row, {"NORMAL ", "DISABLE", "NORMAL "}},
        {key_f5, preview_row, {"ON ", "OFF", "ON "}},
        {key_f6, postscript_row, {"ON ", "OFF", "ON "}},
    };
    // Each case presses its key once less than it has texts: F1 has four texts and three presses,
    // and the fourth text is seen in the shot taken at Esc. Nothing is saved, so the next case
    // starts from the defaults again.
    for (const auto& c : cases) {
        shots.clear();
        for (std::size_t i = 1; i < c.texts.size(); ++i) push_keys({c.key});
        push_keys({key_esc, 'Y'});
        setup::configuration();
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(value(shots[i], c.row, static_cast<int>(c.texts[i].size())), c.texts[i]) << c.key << " press " << i;
    }
}

TEST_F(ConfigTest, TheMemoryFigureFollowsPreviewAndPostScript) {
    // F5 takes off the 70 for the preview (342 to 272), F6 the 16 for PostScript (272 to 256), and
    // the second F5 adds the 70 again (256 to 326).
    push_keys({key_f5, key_f6, key_f5, key_esc, 'Y'});
    setup::configuration();
    EXPECT_EQ(memory(shots[0]), "342 ");
    EXPECT_EQ(memory(shots[1]), "272 ");
    EXPECT_EQ(memory(shots[2]), "256 ");
    EXPECT_EQ(memory(shots[3]), "326 ");
}

TEST_F(ConfigTest, SettingsAreReadFromQp3Sys) {
    // The digits are monitor (0 is monochrome), port (1 is disabled), sounds and preview; the NUL
    // right after them is an empty PostScript text, which means off. The length 6 has to be given,
    // because the string would otherwise end at the first NUL.
    put_file("QP3.SYS", bytes(std::string("0110\0\0", 6)));
    push_keys({key_esc, 'Y'});
    setup::configuration();
    EXPECT_EQ(value(shots[0], monitor_row, 5), "MONO ");
    EXPECT_EQ(value(shots[0], port_row, 7), "DISABLE");
    EXPECT_EQ(value(shots[0], sounds_row, 3), "ON ");
    EXPECT_EQ(value(shots[0], preview_row, 3), "OFF");
    EXPECT_EQ(value(shots[0], postscript_row, 3), "OFF");
    EXPECT_EQ(memory(shots[0]), "256 ");
}

TEST_F(ConfigTest, SaveWithPostScriptOffWritesSixBytesWithoutThePostScriptScreen) {
    // Monochrome, port initialisation disabled, sounds off, preview on, PostScript off.
    push_keys({key_f1, key_f1, key_f4, key_f3, key_f6, key_f7});
    EXPECT_FALSE(platform::video_monochrome());
    EXPECT_EQ(setup::configuration(), 0);
    EXPECT_EQ(str(get_file("QP3.SYS")), std::string("0101\0\0", 6));
    // Six keys and six shots: F7 was the last key read, so no further screen asked for one.
    EXPECT_EQ(shots.size(), 6u);
    // The saved monochrome monitor is in force at once: the screens draw without colours.
    EXPECT_TRUE(platform::video_monochrome());
}

TEST_F(ConfigTest, SaveWithPostScriptOnRunsThePostScriptScreenFirst) {
    // With PostScript on, F7 opens the options screen first, and the Esc is read there, where it
    // means exit and save.
    push_keys({key_f7, key_esc});
    setup::configuration();
    // Four digits, 29 characters of PostScript text and the closing NUL make the 34 bytes.
    EXPECT_EQ(str(get_file("QP3.SYS")), std::string("1011P 11 12.0 LPT1 66 0.0 0.0 0.0\0", 34));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].text(6, 9, 30), "   PostScript Printing Options");
    // The configuration windows are hidden behind it; the background stays.
    EXPECT_EQ(shots[1].text(6, 51, 23), "  PostScript Options   ");
    EXPECT_EQ(shots[1].text(1, 14, 8), "Quillpad");
}

TEST_F(ConfigTest, TheExitQuestionStaysOnNoAndLeavesTheFileOnYes) {
    const std::string old = std::string("0000\0\0", 6);
    put_file("QP3.SYS", bytes(old));
    // Stored as monochrome, the monitor becomes COLOR at F1. The first Esc asks, x is ignored and
    // n returns to the menu; the next Esc asks again and the one after it returns too. F3 then
    // turns the sounds on, which shows that the menu still works, before Esc and Y leave.
    push_keys({key_f1, key_esc, 'x', 'n', key_esc, key_esc, key_f3, key_esc, 'Y'});
    EXPECT_EQ(setup::configuration(), 0);
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots[2].text(24, 0, 80), "  Exit Without Saving? (Y/N)                                                    ");
    EXPECT_EQ(shots[3].text(24, 28, 1), " ");  // "x" is not taken, nor echoed
    EXPECT_EQ(shots[4].text(24, 0, 20), "  ENTER=Select Item ");  // "n" stays
    EXPECT_EQ(value(shots[6], monitor_row, 5), "COLOR");  // Esc stays too
    EXPECT_EQ(value(shots[7], sounds_row, 3), "ON ");
    EXPECT_EQ(str(get_file("QP3.SYS")), old);
}

TEST_F(ConfigTest, AFailedSaveSaysSoAndKeepsTheScreen) {
    put_file("QP3.SYS", bytes(std::string("0000\0\0", 6)));
    platform::FaultPlan plan;
    plan.fail_rename = true;
    platform::faults_set(plan);
    // The file has no PostScript text, so F7 goes straight to the write; the blank dismisses the
    // message, and Esc and Y then leave.
    push_keys({key_f1, key_f7, ' ', key_esc, 'Y'});
    setup::configuration();
    platform::faults_clear();
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(shots[2].text(24, 0, 43), "  Cannot Write QP3.SYS - Settings Not Saved");
    EXPECT_EQ(value(shots[3], monitor_row, 5), "COLOR");  // still the value set, back on screen
    EXPECT_EQ(str(get_file("QP3.SYS")), std::string("0000\0\0", 6));
    EXPECT_FALSE(platform::video_monochrome());  // the unsaved setting is not in force
}

TEST(DriverCount, LengthOverTheRecordSize) {
    platform::testing::Environment env;
    EXPECT_EQ(setup::driver_count_text(), " 0");
    const struct {
        std::size_t length;
        const char* text;
    } cases[] = {{0, "0 "}, {130, "1 "}, {3 * 129, "3 "}, {12 * 129, "12"}, {100 * 129, "100"}};
    // Only whole records of 129 bytes count, so 130 bytes give 1. A single digit is filled up with
    // a blank on its right, while the missing file above gives the 0 on the right.
    for (const auto& c : cases) {
        put_file("quillpad.tbl", pf_test::Bytes(c.length, 0));
        EXPECT_EQ(setup::driver_count_text(), c.text) << c.length;
    }
}

TEST(MemoryRequired, Kilobytes) {
    EXPECT_EQ(setup::memory_required(0, 0), 256);
    EXPECT_EQ(setup::memory_required(0, 1), 272);
    EXPECT_EQ(setup::memory_required(1, 0), 326);
    EXPECT_EQ(setup::memory_required(1, 1), 342);
}

TEST_F(ConfigTest, WithoutMemoryForItsWindowsTheScreenIsNotShown) {
    // The first window, then a later one, cannot be made.
    for (long nth : {1, 3}) {
        pt::memory_refuse(nth, true);
        // No keys are pushed: the call must return without reading one, with the same 0 as an
        // ordinary exit. With nth 3, whatever was already drawn must be taken down again, or
        // something would remain in row 1, where the title stands.
        EXPECT_EQ(setup::configuration(), 0);
        pt::memory_refuse(0);
        EXPECT_TRUE(shots.empty());
        EXPECT_EQ(pt::screen_row_text(1), std::string(80, ' ')) << nth;
    }
}
