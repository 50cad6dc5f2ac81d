// Help files: writing and reading back, window sizing, scrolling, missing and damaged files.
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/faults.h"
#include "platform/testing.h"
#include "screen/help.h"
#include "screen/help_file.h"

using namespace screen;

namespace {

class HelpTest : public ScreenTest {
protected:
    // Topic 0: three lines; topic 1: thirty numbered lines; topic 2: one line.
    void SetUp() override {
        ScreenTest::SetUp();
        std::string thirty;
        for (int i = 1; i <= 30; ++i) thirty += "Line " + std::to_string(i) + "\n";
        ASSERT_EQ(help_write_files("forg.kst", {"First line\nSecond\nThird line here\n", thirty, "Only"}), 0);
        help_set_file("forg.kst");
    }

    // The screen at each key read.
    std::vector<std::string> screens;
    void record_screens() {
        pt::on_key_read([this] { screens.push_back(pt::screen_dump()); });
    }

    // Index bytes of one record.
    static std::string record(uint32_t start, uint32_t end, uint16_t lines) {
        std::string r;
        for (uint32_t v : {start, end})
            for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        r.push_back(static_cast<char>(lines & 0xFF));
        r.push_back(static_cast<char>(lines >> 8));
        return r;
    }
};

TEST_F(HelpTest, IndexNamesAndTheCurrentFile) {
    EXPECT_EQ(help_index_name("pinfo.kst"), "pinfo.ndx");
    EXPECT_EQ(help_index_name("FORG"), "FORG.ndx");
    EXPECT_EQ(help_index_name("C:\\HELP.D\\FORG"), "C:\\HELP.D\\FORG.ndx");
    EXPECT_EQ(help_index_name("C:\\HELP\\FORG.KST"), "C:\\HELP\\FORG.ndx");
    EXPECT_EQ(help_file_name(), "forg.kst");
    help_set_file("a-very-long-help-file.kst");
    EXPECT_EQ(help_file_name(), "a-very-long-hel");
}

TEST_F(HelpTest, WrittenFilesFollowTheFormat) {
    std::string body = read_file("FORG.KST");
    std::string index = read_file("FORG.NDX");
    ASSERT_EQ(index.size(), 30u);
    EXPECT_EQ(index.substr(0, 10), record(0, 34, 3));
    EXPECT_EQ(body.substr(0, 35), std::string("\0First line\0Second\0Third line here\0", 35));
    EXPECT_EQ(index.substr(20, 10), record(static_cast<uint32_t>(body.size() - 6), static_cast<uint32_t>(body.size() - 1), 1));
    EXPECT_EQ(body.substr(body.size() - 6), std::string("\0Only\0", 6));
    // Written again, the files are replaced whole.
    ASSERT_EQ(help_write_files("forg.kst", {"x"}), 0);
    EXPECT_EQ(read_file("FORG.NDX"), record(0, 2, 1));
    EXPECT_EQ(read_file("FORG.KST"), std::string("\0x\0", 3));
}

TEST_F(HelpTest, FailedWriteKeepsTheOldPairOfFiles) {
    const std::string body = read_file("FORG.KST"), index = read_file("FORG.NDX");
    const std::string topic(2000, 'x');
    struct Case {
        long full_after;  // bytes the disk takes
        const char* what;
    };
    // The new help file takes 2002 bytes: the disk fills in the help file, or in the index.
    const Case cases[] = {{100, "help file short"}, {2010, "index short"}};
    for (const Case& c : cases) {
        platform::FaultPlan plan;
        plan.disk_full_after = c.full_after;
        platform::faults_set(plan);
        EXPECT_EQ(help_write_files("forg.kst", {topic}), -1) << c.what;
        platform::faults_clear();
        EXPECT_EQ(read_file("FORG.KST"), body) << c.what;
        EXPECT_EQ(read_file("FORG.NDX"), index) << c.what;
        EXPECT_EQ(platform::testing::scratch_files_left(), 0) << c.what;
    }
}

// Every file call of a rewrite failing in turn, the last one being the index replace after the help
// file has already been replaced: the result is 0 with the new pair, or -1 with the old pair put back
// (no files at all when there were none), and no scratch file is left.
TEST_F(HelpTest, EachFileCallFailingLeavesTheOldOrTheNewPair) {
    const std::string old_body = read_file("FORG.KST"), old_index = read_file("FORG.NDX");
    const std::string new_body = std::string("\0New\0", 5), new_index = record(0, 4, 1);
    struct Case {
        bool old_pair;  // the pair exists before the rewrite
        const char* what;
    };
    for (const Case& c : {Case{true, "over the old pair "}, Case{false, "no files before "}}) {
        auto reset = [&] {
            std::filesystem::remove(env.host_dir('C') + "/FORG.KST");
            std::filesystem::remove(env.host_dir('C') + "/FORG.NDX");
            if (!c.old_pair) return;
            write_file("FORG.KST", old_body);
            write_file("FORG.NDX", old_index);
        };
        reset();
        platform::faults_set({});
        ASSERT_EQ(help_write_files("forg.kst", {"New"}), 0) << c.what;
        const long calls = platform::faults_call_count();
        platform::faults_clear();
        ASSERT_EQ(read_file("FORG.KST"), new_body) << c.what;
        ASSERT_EQ(read_file("FORG.NDX"), new_index) << c.what;
        int failed = 0;
        for (long k = 1; k <= calls; ++k) {
            const std::string what = c.what + std::string("call ") + std::to_string(k) + " failing";
            reset();
            platform::FaultPlan plan;
            plan.fail_call = k;
            platform::faults_set(plan);
            const int result = help_write_files("forg.kst", {"New"});
            platform::faults_clear();
            const bool has_body = std::filesystem::exists(env.host_dir('C') + "/FORG.KST");
            const bool has_index = std::filesystem::exists(env.host_dir('C') + "/FORG.NDX");
            if (result == 0) {
                EXPECT_EQ(read_file("FORG.KST"), new_body) << what;
                EXPECT_EQ(read_file("FORG.NDX"), new_index) << what;
            } else {
                ++failed;
                EXPECT_EQ(result, -1) << what;
                EXPECT_EQ(has_body, c.old_pair) << what;
                EXPECT_EQ(has_index, c.old_pair) << what;
                if (c.old_pair) {
                    EXPECT_EQ(read_file("FORG.KST"), old_body) << what;
                    EXPECT_EQ(read_file("FORG.NDX"), old_index) << what;
                }
            }
            EXPECT_EQ(platform::testing::scratch_files_left(), 0) << what;
        }
        // The index replace, the last call, is among the failures.
        EXPECT_GT(failed, 0) << c.what;
    }
}

TEST_F(HelpTest, ShortTopicWindow) {
    record_screens();
    push_keys({key_down, key_up, key_enter});
    EXPECT_EQ(help_show(0), 0);
    ASSERT_EQ(screens.size(), 3u);
    // 3 lines: 7 rows; widest line 15 characters after the topic's zero byte: 20 columns;
    // centred at (9, 30).
    const std::string& s = screens[0];
    const std::string at_30 = std::string(30, ' ');
    EXPECT_NE(s.find(" 9|" + at_30 + "\u2554\u2550Help Window"), std::string::npos) << s;
    EXPECT_NE(s.find("11|" + at_30 + "\u2551 First line       \u2551"), std::string::npos) << s;
    EXPECT_NE(s.find("13|" + at_30 + "\u2551 Third line here  \u2551"), std::string::npos) << s;
    EXPECT_NE(s.find("15|" + at_30 + "\u255A"), std::string::npos) << s;
    EXPECT_EQ(s.find("16|  "), std::string::npos) << s;
    EXPECT_EQ(s.find("PgUp"), std::string::npos) << s;  // no scroll message
    EXPECT_EQ(screens[1], screens[0]);                   // Down does nothing
    EXPECT_EQ(screens[2], screens[0]);                   // Up on the first line does nothing
}

TEST_F(HelpTest, LongTopicScrolls) {
    std::vector<std::vector<std::string>> shown;  // the lines on rows 2..17 at each key read
    std::string message;
    pt::on_key_read([&] {
        std::vector<std::string> lines;
        for (int r = 2; r <= 17; ++r) {
            std::string t = pt::screen_text(2 + r, 36, 8);  // window at (2, 34); text from its column 2
            lines.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
        }
        shown.push_back(lines);
        message = pt::screen_row_text(24);
    });
    push_keys({key_page_down, key_up, key_page_up, key_down, key_down, key_home, 'x', key_down, key_esc});
    EXPECT_EQ(help_show(1), 0);
    ASSERT_EQ(shown.size(), 9u);
    auto lines_from = [](int first) {
        std::vector<std::string> v;
        for (int i = first; i < first + 16; ++i) v.push_back("Line " + std::to_string(i));
        return v;
    };
    EXPECT_EQ(shown[0], lines_from(1));
    EXPECT_EQ(shown[1], lines_from(15));  // PgDn stops at the last line
    EXPECT_EQ(shown[2], lines_from(14));
    EXPECT_EQ(shown[3], lines_from(1));
    EXPECT_EQ(shown[5], lines_from(3));
    EXPECT_EQ(shown[6], lines_from(1));   // Home
    EXPECT_EQ(shown[7], lines_from(1));
    EXPECT_EQ(shown[8], lines_from(2));   // Down after Home scrolls on from the first line
    const std::string legend = "\x18-Up  \x19-Down  PgUp  PgDn  ESC-Exit";
    EXPECT_EQ(message, legend + std::string(80 - legend.size(), ' '));
    // Everything is taken away again.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
}

TEST_F(HelpTest, LongTopicWindowIsTwentyRows) {
    record_screens();
    push_key(key_enter);
    EXPECT_EQ(help_show(1), 0);
    // 30 lines: 20 rows (2 to 21); "Line 30" plus margins: 12 columns, centred at column 34; the
    // title is cut to keep the corner.
    const std::string& s = screens[0];
    const std::string at_34 = std::string(34, ' ');
    EXPECT_NE(s.find(" 2|" + at_34 + "\u2554\u2550Help Wind\u2557"), std::string::npos) << s;
    EXPECT_NE(s.find("21|" + at_34 + "\u255A"), std::string::npos) << s;
    EXPECT_NE(s.find("20|" + at_34 + "\u2551          \u2551"), std::string::npos) << s;
    EXPECT_NE(s.find("19|" + at_34 + "\u2551 Line 16  \u2551"), std::string::npos) << s;
}

TEST_F(HelpTest, WindowWidthCountsEachZeroByteWithTheLineAfterIt) {
    struct Case {
        std::string text;
        uint16_t lines;
        int columns;
    };
    const Case cases[] = {
        {std::string("\0ABCDEFGH\0ab\0", 13), 2, 13},  // 1 + 8 counted for the long line
        {std::string("ABCDEFGH\0ab\0", 12), 2, 12},    // the first line has no zero byte before it
        {std::string("ab\0ABCDEFGH\0", 12), 2, 13},
        {std::string("\0\0\0", 3), 2, 5},              // empty lines
    };
    help_set_file("w.kst");
    for (const Case& c : cases) {
        write_file("W.KST", c.text);
        write_file("W.NDX", record(0, static_cast<uint32_t>(c.text.size() - 1), c.lines));
        std::string top_row;
        pt::on_key_read([&] { top_row = pt::screen_text(9, 0, 80); });  // 6 rows: top at row 9
        push_key(key_esc);
        EXPECT_EQ(help_show(0), 0);
        std::size_t left = top_row.find('\xC9'), right = top_row.find('\xBB');
        ASSERT_NE(left, std::string::npos) << c.columns;
        EXPECT_EQ(static_cast<int>(left), (80 - c.columns) / 2) << c.columns;
        EXPECT_EQ(static_cast<int>(right - left + 1), c.columns) << c.columns;
    }
    pt::on_key_read(nullptr);
}

TEST_F(HelpTest, WideTopicIsNarrowedToTheScreenAndScrollsWhole) {
    // 20 lines of 100 letters: an 80-column window at (2, 0), each line cut at the frame.
    std::string topic;
    for (int i = 0; i < 20; ++i) topic += std::string(100, static_cast<char>('A' + i)) + "\n";
    ASSERT_EQ(help_write_files("forg.kst", {topic}), 0);
    std::vector<std::vector<std::string>> rows;  // screen rows 4..19 at each key read
    pt::on_key_read([&] {
        std::vector<std::string> r;
        for (int row = 4; row <= 19; ++row) r.push_back(pt::screen_text(row, 0, 80));
        rows.push_back(r);
    });
    push_keys({key_down, key_down, key_up, key_esc});
    EXPECT_EQ(help_show(0), 0);
    ASSERT_EQ(rows.size(), 4u);
    const int first_line[] = {0, 1, 2, 1};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (int i = 0; i < 16; ++i) {
            std::string expected = "\xBA " + std::string(77, static_cast<char>('A' + first_line[k] + i)) + "\xBA";
            EXPECT_EQ(rows[k][static_cast<std::size_t>(i)], expected) << "key " << k << " row " << i;
        }
    }
}

TEST_F(HelpTest, TextWithoutItsLastZeroByteIsReadInBounds) {
    help_set_file("u.kst");
    struct Case {
        std::string text;
        uint16_t lines;
    };
    const Case cases[] = {{"Hello", 1}, {std::string("\0Hello", 6), 2}, {std::string("Hi\0Hello", 8), 2}};
    for (const Case& c : cases) {
        write_file("U.KST", c.text);
        write_file("U.NDX", record(0, static_cast<uint32_t>(c.text.size() - 1), c.lines));
        std::string seen;
        pt::on_key_read([&] { seen = pt::screen_dump(); });
        push_key(key_esc);
        EXPECT_EQ(help_show(0), 0);
        // Only lines ended by a zero byte count for the width: the last line is cut at the frame.
        EXPECT_NE(seen.find("\u2551 H"), std::string::npos) << seen;
    }
    pt::on_key_read(nullptr);
}

TEST_F(HelpTest, MissingFilesAndTopicsShowNothing) {
    EXPECT_EQ(help_show(3), 1);    // beyond the index
    EXPECT_EQ(help_show(-1), 1);   // record at 655350
    help_set_file("pinfo.kst");
    EXPECT_EQ(help_show(0), 1);    // no index file
    write_file("PINFO.NDX", record(0, 4, 1));
    EXPECT_EQ(help_show(0), 1);    // index but no help file
    help_set_file("");
    EXPECT_EQ(help_show(0), 1);
    EXPECT_EQ(pt::keys_left(), 0u);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
}

TEST_F(HelpTest, DamagedIndexShowsNothing) {
    help_set_file("pinfo.kst");
    write_file("PINFO.KST", std::string("\0Hello\0World\0", 13));
    struct Case {
        std::string record;
        const char* what;
    };
    const Case cases[] = {
        {record(5, 2, 1), "end before start"},
        {record(0, 13, 2), "end past the end of the file"},
        {record(100, 200, 2), "both past the end"},
        {record(0xFFFFFFF0u, 0xFFFFFFFFu, 2), "huge offsets"},
        {record(0, 12, 60000), "huge line count"},
        {record(0, 12, 5), "more lines than the text holds"},
        {record(0, 12, 2).substr(0, 9), "record cut short"},
    };
    for (const Case& c : cases) {
        write_file("PINFO.NDX", c.record);
        pt::keys_push_scan(1, 27);  // taken only if a window wrongly came up
        EXPECT_EQ(help_show(0), 1) << c.what;
        EXPECT_EQ(pt::keys_left(), 1u) << c.what;
        platform::key_discard();
    }
    write_file("PINFO.NDX", record(0, 12, 2));
    push_key(key_esc);
    EXPECT_EQ(help_show(0), 0);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
}

TEST_F(HelpTest, TopicNumberSelectsTheRecordAtTenTimesIt) {
    help_set_file("t.kst");
    std::string index;
    for (int t = 0; t < 6; ++t) index += record(0, 0, 0);  // topics 0..5 point to an empty topic
    index.replace(50, 10, record(1, 6, 1));                   // topic 5: "Fifth"
    write_file("T.NDX", index);
    write_file("T.KST", std::string("\0Fifth\0", 7));
    std::string seen;
    pt::on_key_read([&] { seen = pt::screen_dump(); });
    push_key(key_enter);
    EXPECT_EQ(help_show(5), 0);
    EXPECT_NE(seen.find("Fifth"), std::string::npos) << seen;
}

TEST_F(HelpTest, NoMemoryGivesTwo) {
    for (int nth : {1, 2, 3, 4}) {  // text, window record, window cells, buffer of popup_show
        pt::memory_refuse(nth);
        EXPECT_EQ(help_show(0), 2) << nth;
        pt::memory_refuse(0);
        for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
    }
}

TEST_F(HelpTest, AtSignLineEndsTheTopic) {
    ASSERT_EQ(help_write_files("forg.kst", {"Shown\n@\nHidden"}), 0);
    std::string seen;
    pt::on_key_read([&] { seen = pt::screen_dump(); });
    push_key(key_enter);
    EXPECT_EQ(help_show(0), 0);
    EXPECT_NE(seen.find("Shown"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Hidden"), std::string::npos) << seen;
}

}  // namespace
