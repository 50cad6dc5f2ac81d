// The forms manager on the in-memory screen with a scripted keyboard: its screen, menu pages, exit
// question, Load Form & Edit, the list's scrolling and the sort, filter and directory prompts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/disk.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "suite/catalogue/list_window.h"
#include "suite/manager/forms_manager.h"
#include "tests/suite/screen_snapshot.h"
#include "tests/suite/scripted_keys.h"

using namespace common;
using namespace screen;
using namespace catalogue;
using namespace manager;

namespace pt = platform::testing;

namespace {

// Runs the whole manager against scripted input: a test writes files to the temporary C: drive,
// queues all its keys, calls forms_manager once, then inspects the screens collected on the way.
// The hook takes one snapshot per key read, so shots[i] is the screen after i keys have been
// consumed and shots[0] is the one before any key. The indexes in the tests are counts of queued
// keys; adding or removing a key shifts each index after it.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() {
        pt::on_key_read([this] { shots.push_back(screen_snapshot()); });
    }
    // The hook holds this, so it has to go before shots is destroyed.
    ~ManagerTest() override { pt::on_key_read(nullptr); }

    std::string host(const std::string& name) const { return env.host_dir('C') + "/" + name; }
    void write(const std::string& name, const std::string& bytes = "") const {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the manager starts. An existing file is replaced, and the default argument makes an
        // empty one.
        std::ofstream(host(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        // A missing file reads as "", the same as an empty one, so tests about absence ask
        // std::filesystem::exists instead.
        std::ifstream in(host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void keys(std::initializer_list<int> codes) { push_key_codes(codes); }
    static void text(const std::string& t) { pt::keys_push_text(t); }
    // Esc in the menu and Enter on the preset Y.
    static void leave() { keys({key_esc, key_enter}); }

    // The form name on a shot's list row (window row r, 1..19), trimmed.
    static std::string name_at(const Snapshot& s, int r) {
        // Window row r lies on screen row 1 + r because the frame's top is on row 1. The name
        // takes columns 4 to 11, between the bars at 3 and 12.
        std::string n = s.text(1 + r, 4, 8);
        n.erase(0, n.find_first_not_of(' '));
        // On a blank row the first erase has already emptied n; find_last_not_of then gives npos,
        // npos + 1 wraps to 0, and the result is "".
        n.erase(n.find_last_not_of(' ') + 1);
        return n;
    }
    // Window row (1..19) drawn in the selected colour, or 0.
    static int selected_row(const Snapshot& s) {
        // Column 10 lies inside the name column, so the colour there tells whether the row's form
        // is selected. The search goes from the top and stops at the first match.
        for (int r = 1; r <= 19; ++r)
            if (s.attr(1 + r, 10) == 0x70) return r;
        return 0;
    }

    pt::Environment env;
    // Grows during forms_manager; references into it are taken after that call has returned, when
    // no further push can move the elements.
    std::vector<Snapshot> shots;
};

}  // namespace

TEST_F(ManagerTest, StartShowsStatusPanelListAndMenu) {
    write("QUILLPAD.DAT");
    write("TAX.FRM", "12345");
    leave();
    EXPECT_EQ(forms_manager(), 0);
    ASSERT_GE(shots.size(), 1u);
    const Snapshot& s = shots[0];
    EXPECT_EQ(s.text(0, 0, 18), "Current Directory:");
    EXPECT_EQ(s.attr(0, 0), 0x09);
    // The directory field is 35 wide, columns 21 to 55, and ends right before the title at 56. The
    // padding is checked too, so leftovers of a longer path would show.
    EXPECT_EQ(s.text(0, 21, 35), "C:" + std::string(33, ' '));
    EXPECT_EQ(s.attr(0, 21), 0x0E);
    EXPECT_EQ(s.text(0, 56, 24), "Quillpad's Forms Manager");
    EXPECT_EQ(s.attr(0, 56), 0x0C);
    const struct {
        int row;
        std::string label, value;
    } panel[] = {{14, "Filter:", "ANY     "}, {15, "Sort By:", "NAME     "}, {17, "Forms:", "        1"}};
    for (const auto& p : panel) {
        EXPECT_EQ(s.text(p.row, 60, static_cast<int>(p.label.size())), p.label);
        EXPECT_EQ(s.attr(p.row, 60), 0x1B);
        EXPECT_EQ(s.text(p.row, 69, static_cast<int>(p.value.size())), p.value);
        EXPECT_EQ(s.attr(p.row, 69), 0x1F);
    }
    // Just the labels are compared here, as the figures depend on the disk; the free bytes have
    // their own test.
    EXPECT_EQ(s.text(19, 60, 9), "Disksize:");
    EXPECT_EQ(s.text(21, 60, 5), "Free:");

    // The Form Listing window: double frame at row 1, column 0, 22 by 58, the title at the left.
    EXPECT_EQ(static_cast<uint8_t>(s.rows[1][0]), 0xC9);
    // The far corner follows from the size: row 1 + 22 - 1 = 22, column 0 + 58 - 1 = 57. The cast
    // is needed because a signed char would make 0xBC negative and unequal.
    EXPECT_EQ(static_cast<uint8_t>(s.rows[22][57]), 0xBC);
    EXPECT_EQ(s.text(1, 2, 12), "Form Listing");
    EXPECT_EQ(s.attr(1, 2), 0x19);
    EXPECT_EQ(s.text(2, 1, 56), "Forms on Disk (.FRM) and not in Organizer (.DAT) File   ");
    EXPECT_EQ(s.attr(2, 1), 0x1B);
    EXPECT_EQ(s.text(6, 1, 12), "  \xB3TAX     \xB3");
    EXPECT_EQ(s.attr(6, 1), 0x1F);
    // The size column shows the 5 bytes written to TAX.FRM and fills the last six columns inside
    // the frame, 51 to 56.
    EXPECT_EQ(s.text(6, 51, 6), "5     ");
    EXPECT_EQ(s.text(10, 1, 56), std::string(56, ' '));
    EXPECT_EQ(s.attr(10, 1), 0x19);

    // The menu beside it and the key legend.
    EXPECT_EQ(s.text(2, 59, 20), "F1 Load Form & Edit ");
    EXPECT_EQ(s.attr(2, 59), 0x70);
    EXPECT_EQ(s.text(11, 59, 20), "F10 More Options -> ");
    EXPECT_EQ(s.attr(11, 59), 0x1F);
    EXPECT_EQ(s.text(24, 0, 79),
              " ALT+H=Help              Enter=Select command                          ESC=Exit");
    EXPECT_EQ(s.attr(24, 0), 0x1B);
    EXPECT_FALSE(std::filesystem::exists(host("QUILLPAD.DAT"))) << "an empty catalogue is deleted";
}

// The Free figure is the free bytes of the forms directory's drive, "%9lu" at row 21, column 69,
// and it follows the disk after a command that reloads the list.
TEST_F(ManagerTest, TheStatusPanelShowsTheFreeBytesOfTheFormsDrive) {
    write("TAX.FRM", "12345");
    platform::FaultPlan plan;
    plan.free_bytes = 1000000;
    platform::faults_set(plan);
    // The expected figures come from disk_free_retry under each plan, so the test need not assume
    // that the planned byte count is reported unchanged.
    const long first = disk_free_retry('C');
    plan.free_bytes = 3000000;
    platform::faults_set(plan);
    const long second = disk_free_retry('C');
    // These guard the test itself: the figure must not fit in 16 bits, the two figures must differ
    // for a reload to be visible, and the first must not be confused with the disk size.
    ASSERT_GT(first, 65535);
    ASSERT_NE(first, second);
    ASSERT_NE(first, disk_size('C'));
    // The probe above left the second plan in force; the manager has to start with the first.
    plan.free_bytes = 1000000;
    platform::faults_set(plan);
    // After the first key read the disk has more room; F6 and Enter reload the list.
    bool changed = false;
    // Replaces the fixture's hook, so it must store the shots itself. The snapshot comes before
    // the plan changes, and the flag limits the change to the first read, which leaves
    // shots.front() with the old figure.
    pt::on_key_read([&] {
        shots.push_back(screen_snapshot());
        if (!changed) {
            changed = true;
            plan.free_bytes = 3000000;
            platform::faults_set(plan);
        }
    });
    keys({key_f6, key_enter});
    leave();
    EXPECT_EQ(forms_manager(), 0);
    platform::faults_clear();
    char text[16];
    std::snprintf(text, sizeof text, "%9ld", first);
    EXPECT_EQ(shots.front().text(21, 69, 9), text);
    std::snprintf(text, sizeof text, "%9ld", second);
    // The last shot is the exit question on row 24, which leaves the panel on row 21 in view.
    EXPECT_EQ(shots.back().text(21, 69, 9), text);
}

TEST_F(ManagerTest, ExitQuestionAndPageSwitch) {
    // Seven keys here and two from leave() make the nine shots. The two Downs move the bar off
    // item 0 first; without them shot 5 could not show that N brings it back.
    keys({key_down, key_down, key_esc, 'n', key_enter, key_f10, key_f10});
    leave();
    EXPECT_EQ(forms_manager(), 0);
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots[3].text(24, 0, 43), " Exit the Quillpad's Forms Manager (Y/N) ? ");
    // The answer field already holds Y before anything is typed, which is why leave() gets by with
    // a bare Enter.
    EXPECT_EQ(shots[3].text(24, 45, 1), "Y");
    EXPECT_EQ(shots[3].attr(24, 45), 0x70);
    EXPECT_EQ(shots[5].attr(2, 59), 0x70) << "N returns to item 0";
    EXPECT_EQ(shots[6].text(2, 59, 20), "F1 Backup Forms     ");
    EXPECT_EQ(shots[6].text(5, 59, 20), "F4 Open FormSet     ");
    EXPECT_EQ(shots[6].attr(2, 59), 0x70);
    EXPECT_EQ(shots[7].text(2, 59, 20), "F1 Load Form & Edit ");
    EXPECT_EQ(pt::screen_text(10, 10, 10), std::string(10, ' ')) << "the screen is cleared at the end";
}

TEST_F(ManagerTest, LoadFormWritesTheHandOffAndEndsWithTheLoadResult) {
    write("ABC.FRM");
    // The old content proves that the hand-off replaces the file and does not append to it.
    write("qptrn.$$$", "old");
    // No leave() follows: choosing a form ends the manager, so a further key would stay unread.
    keys({key_f1, key_enter});
    EXPECT_EQ(forms_manager(), forms_manager_load);
    // The path is followed by the name blank-padded to 8 characters, ABC and five blanks, with no
    // line end.
    EXPECT_EQ(read("qptrn.$$$"), "C:\\ABC     ");
}

TEST_F(ManagerTest, LoadFormEscReturnsToTheMenuWithoutAHandOff) {
    write("ABC.FRM");
    keys({key_f1, key_esc});
    leave();
    EXPECT_EQ(forms_manager(), 0);
    // Both spellings are checked because the host's file system may tell upper from lower case.
    EXPECT_FALSE(std::filesystem::exists(host("qptrn.$$$")));
    EXPECT_FALSE(std::filesystem::exists(host("QPTRN.$$$")));
}

TEST_F(ManagerTest, TheListScrollsOneLineAtATime) {
    // The zero padding makes name order equal number order; without it F10 would sort before F2
    // and the rows expected below would be wrong.
    for (int i = 0; i < 30; ++i) write("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".FRM");
    // Load Form & Edit's browse: Down past the last visible row, then Up past the first form row.
    keys({key_f1});
    for (int i = 0; i < 20; ++i) keys({key_down});
    for (int i = 0; i < 21; ++i) keys({key_up});
    keys({key_ctrl_end, key_down, key_ctrl_home, key_esc});
    leave();
    EXPECT_EQ(forms_manager(), 0);
    // shots: 0 menu, 1 browse start, 2..21 after each Down, 22..42 after each Up.
    ASSERT_GE(shots.size(), 47u);
    EXPECT_EQ(name_at(shots[1], 5), "F00");
    EXPECT_EQ(selected_row(shots[1]), 5);
    // F00 starts on row 5, so 14 Downs put F14 on row 5 + 14 = 19. The next Down has no row left
    // and scrolls instead.
    EXPECT_EQ(selected_row(shots[15]), 19) << "14 Downs reach the last visible row";
    EXPECT_EQ(name_at(shots[16], 19), "F15");
    EXPECT_EQ(selected_row(shots[16]), 19);
    EXPECT_EQ(shots[16].text(2, 1, 3), "\xC4\xC4\xC2") << "one line scrolled: the top border on top";
    // After 20 Downs F20 is on row 19, so row 1, 18 lines higher, holds F02.
    EXPECT_EQ(name_at(shots[21], 1), "F02");
    // From F20, 18 Ups climb to F02 on row 1 and two more scroll to F00, 20 in all: shot 21 + 20 =
    // 41. The 21st has no earlier form to go to.
    EXPECT_EQ(selected_row(shots[41]), 1) << "back at F00 on the top row";
    EXPECT_EQ(name_at(shots[41], 1), "F00");
    EXPECT_EQ(shots[42].text(2, 1, 20), "Forms on Disk (.FRM)") << "Up on the first form scrolls the title in";
    EXPECT_EQ(selected_row(shots[42]), 5);
    EXPECT_EQ(shots[43].text(20, 1, 20), " " + std::string(19, '\xDF')) << "Ctrl+End shows the end";
    // Three lines follow the last form, the closing border among them, so F29 stands on row 19 - 3
    // = 16.
    EXPECT_EQ(name_at(shots[43], 16), "F29");
    EXPECT_EQ(selected_row(shots[43]), 16);
    EXPECT_EQ(selected_row(shots[44]), 16) << "Down on the last form does nothing";
    EXPECT_EQ(selected_row(shots[45]), 5);
}

TEST_F(ManagerTest, SortAndFilterPrompts) {
    write("QUILLPAD.DAT");
    write("ABX.FRM");
    write("ABY.FRM");
    write("CD.FRM");
    keys({key_f5, '3', key_enter});                // DATE
    keys({key_f5, '7', key_enter, key_enter});     // 7 asks again; a blank entry cancels
    keys({key_f5, key_esc});                       // so does Esc
    keys({key_f6});
    text("AB*CD");
    keys({key_enter});
    keys({key_f6, key_esc});                       // Esc keeps the filter
    leave();
    EXPECT_EQ(forms_manager(), 0);
    // One shot per key: 3 + 4 + 2 for the sort prompts, 1 + 5 + 1 for the filter, 2 for its Esc
    // and 2 to leave.
    ASSERT_EQ(shots.size(), 20u);
    EXPECT_EQ(shots[1].text(24, 0, 67), "     Sort List by 1=Name  2=Page  3=Date  4=Category  5=Unsorted : ");
    EXPECT_EQ(shots[3].text(15, 69, 9), "DATE     ");
    EXPECT_EQ(shots[6].text(24, 5, 12), "Sort List by") << "asked again after 7";
    EXPECT_EQ(shots[7].text(15, 69, 9), "DATE     ") << "a blank entry keeps the sort key";
    EXPECT_EQ(shots[9].text(15, 69, 9), "DATE     ") << "Esc keeps the sort key";
    EXPECT_EQ(shots[10].text(24, 0, 40), std::string(15, ' ') + "Enter new forms filter : ");
    // What follows the star is dropped: AB*CD becomes AB*. ABX and ABY both count as matches
    // although neither ends in CD, and CD.FRM is left out.
    EXPECT_EQ(shots[16].text(14, 69, 8), "AB*     ");
    EXPECT_EQ(shots[16].text(17, 69, 9), "        2");
    EXPECT_EQ(shots[18].text(14, 69, 8), "AB*     ");
}

TEST_F(ManagerTest, ChangeDirectoryTakesAnExistingDirectoryOnly) {
    std::filesystem::create_directory(host("FORMS"));
    write("FORMS/ONE.FRM");
    write("TOP.FRM");
    // Backspaces, despite the name: typed from the end of the field, they rub out the directory it
    // is preset with before the new one goes in.
    std::string blanks(45, '\b');
    keys({key_f7, key_end});
    pt::keys_push_text(blanks);
    // Lower case and the closing backslash are deliberate: the status line must show C:\FORMS all
    // the same.
    text("c:\\forms\\");
    keys({key_enter});                                 // C:\FORMS
    keys({key_f7, key_end});
    pt::keys_push_text(blanks);
    text("c:\\nowhere");
    // The blank answers the message's "Press any key"; without it the next F7 would be used up
    // there.
    keys({key_enter, ' '});                            // refused
    keys({key_f7, key_end});
    pt::keys_push_text(blanks);
    text("nul");
    keys({key_enter, ' '});                            // a device: refused
    keys({key_f7, key_end});
    pt::keys_push_text(blanks);
    // A bare drive has to lead to the root even though C:\FORMS is the directory in use at that
    // point.
    text("c:");
    keys({key_enter});                                 // the drive's root
    leave();
    EXPECT_EQ(forms_manager(), 0);
    const Snapshot* message = nullptr;
    int refusals = 0;
    std::vector<std::string> directories;
    for (const Snapshot& s : shots) {
        if (s.text(24, 0, 24) == "Invalid directory name..") message = &s, ++refusals;
        // The key legend on row 24 marks a shot as the menu, which skips prompts and messages.
        // That leaves one entry for the start and one after each of the four changes, so a refused
        // change repeats the entry before it.
        if (s.text(24, 0, 30) == " ALT+H=Help              Enter")
            directories.push_back(s.text(0, 21, 10) + "|" + name_at(s, 5));
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(24, 0, 52), "Invalid directory name.... Press any key to continue");
    EXPECT_EQ(refusals, 2);
    ASSERT_GE(directories.size(), 5u);
    EXPECT_EQ(directories[0], "C:        |TOP");
    EXPECT_EQ(directories[1], "C:\\FORMS  |ONE");
    EXPECT_EQ(directories[2], "C:\\FORMS  |ONE");
    EXPECT_EQ(directories[3], "C:\\FORMS  |ONE");
    EXPECT_EQ(directories[4], "C:        |TOP");
}

TEST_F(ManagerTest, TaggingCommandsWriteTheTagListOrDropTheTags) {
    write("A.FRM");
    write("B.FRM");
    // Shots 1 to 3 belong to this line, 4 to 6 to the delete and 7 to 11 to the second copy.
    keys({key_f2, key_f1, key_esc});         // copy with nothing tagged, Esc at the destination
    keys({key_f4, key_enter, key_esc});      // delete: A tagged, then Esc
    keys({key_f2, key_down, key_enter, key_f1, key_esc});  // copy with B tagged
    leave();
    EXPECT_EQ(forms_manager(), 0);
    // After Esc while tagging the tag is gone again.
    EXPECT_EQ(shots[4].text(24, 0, 20), " F1=Begin Delete    ");
    // The literal is split because a hex escape takes in as many hex digits as follow, and A is
    // one.
    EXPECT_EQ(shots[5].text(6, 1, 4), " \xFB\xB3" "A") << "tagged";
    EXPECT_EQ(shots[6].text(6, 1, 4), "  \xB3" "A");
    // Each name is padded to 8 and ends in CR LF; eight @ close the list without a line end. A is
    // absent, so its tag from the abandoned delete did not carry over, and Esc at the destination
    // leaves the list in place.
    EXPECT_EQ(read("QPTRN.$$$"), "B       \r\n@@@@@@@@");
    EXPECT_TRUE(std::filesystem::exists(host("A.FRM")));
}

TEST_F(ManagerTest, ATagListThatCannotBeWrittenLeavesNoEarlierListForTheOperation) {
    // A form named like the list's end mark cannot stand in the list; the list of an earlier
    // command must not be taken for these tags.
    write("@@@@@@@@.FRM");
    // A complete, well-formed list, so if it survived the failed write it would pass for the
    // current tags and name OLD.
    write("QPTRN.$$$", "OLD     \r\n@@@@@@@@");
    // Tag the form, begin the delete, then x answers the message that the list could not be
    // written.
    keys({key_f4, key_enter, key_f1, 'x'});
    leave();
    EXPECT_EQ(forms_manager(), 0);
    EXPECT_FALSE(std::filesystem::exists(host("QPTRN.$$$")));
    bool told = false;
    // The message is searched for in all shots, so the test does not depend on the key at which it
    // appears.
    for (const Snapshot& s : shots) told = told || s.text(24, 0, 40).find("tagged forms") != std::string::npos;
    EXPECT_TRUE(told);
}
