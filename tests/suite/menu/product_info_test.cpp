// The product information screen: the product list, its help topics and its colours.
#include <algorithm>

#include "data/tools/help_source.h"
#include "fixture.h"
#include "platform/dos_case.h"
#include "screen/help_file.h"
#include "suite/menu/product_list.h"
#include "tests/harness/host_files.h"

using namespace screen;

namespace {

constexpr int list_top = 4, list_left = 19, list_rows = 18, list_columns = 43;
int product_row(int i) { return list_top + 1 + i; }
constexpr int product_column = list_left + 2;

std::string read_source(const std::string& name) {
    return harness::read_file(std::string(QP_SOURCE_DIR) + "/data/help/" + name);
}

std::vector<std::string> pinfo_topics() {
    std::vector<std::string> topics;
    std::string error;
    EXPECT_TRUE(helpsrc::parse_help_source(read_source("pinfo.txt"), "pinfo.txt", menu::product_count, topics, error))
        << error;
    return topics;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The row of a snapshot holding the text, or -1.
int row_with(const Snapshot& s, const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (s.rows[r].find(text) != std::string::npos) return r;
    return -1;
}

int highlighted_product(const Snapshot& s, int highlight) {
    int found = -1;
    for (int i = 0; i < menu::product_count; ++i)
        if (s.attr(product_row(i), product_column) == highlight) found = found < 0 ? i : -2;
    return found;
}

}  // namespace

class ProductInfoTest : public MenuTest {
protected:
    void install_help_files() {
        ASSERT_EQ(help_write_files("pinfo.kst", pinfo_topics()), 0);
    }
};

TEST(ProductList, FourteenCentredTextsInTheOrderOfTheHelpTopics) {
    const std::vector<std::string> topics = pinfo_topics();
    ASSERT_EQ(topics.size(), 14u);
    for (int i = 0; i < menu::product_count; ++i) {
        const std::string text = menu::product_text(i);
        ASSERT_EQ(text.size(), 37u) << i;
        const std::string name = trimmed(text);
        const auto left = text.find_first_not_of(' ');
        const auto right = text.size() - 1 - text.find_last_not_of(' ');
        EXPECT_GE(left, 1u) << i;
        EXPECT_TRUE(left == right || left + 1 == right) << i << ": '" << text << "'";
        // Each topic opens with the product's name as its heading.
        const std::string heading = topics[static_cast<std::size_t>(i)].substr(0, topics[static_cast<std::size_t>(i)].find('\n'));
        EXPECT_EQ(heading.rfind(platform::dos_upper(name), 0), 0u) << i << ": " << heading;
    }
    EXPECT_EQ(menu::product_text(14), nullptr);
    EXPECT_EQ(menu::product_text(-1), nullptr);
}

TEST_F(ProductInfoTest, ListsTheProductsAndShowsTheChosenTopic) {
    install_help_files();
    push_keys({key_f5, key_down, key_down, key_down, key_enter, key_esc, key_esc, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    ASSERT_EQ(shots.size(), 8u);

    // The information window in role 2 over rows 1 to 23 with its heading, the list centred in a
    // single frame at row 4, column 19; the date line and the status bar stay.
    const Snapshot& list = shots[1];
    EXPECT_EQ(list.text(3, 23, 35), "KEST Publishing Product Information");
    EXPECT_EQ(list.attr(3, 23), 0x1F);
    EXPECT_EQ(list.attr(1, 0), 0x1F);
    EXPECT_EQ(list.ch(1, 0), ' ');
    EXPECT_EQ(list.attr(23, 79), 0x1F);
    EXPECT_EQ(list.text(0, 2, 6), "Sunday");
    EXPECT_EQ(list.text(24, 71, 8), "ESC=Exit");
    EXPECT_EQ(list.ch(list_top, list_left), 218);
    EXPECT_EQ(list.ch(list_top + list_rows - 1, list_left + list_columns - 1), 217);
    for (int i = 0; i < menu::product_count; ++i)
        EXPECT_EQ(list.text(product_row(i), product_column, 37), menu::product_text(i)) << i;
    EXPECT_EQ(highlighted_product(list, 0x70), 0);
    EXPECT_EQ(list.attr(product_row(1), product_column), 0x1F);

    // Enter on the fourth item shows topic 3 in the help window.
    const Snapshot& help = shots[5];
    EXPECT_NE(row_with(help, "Help Window"), -1) << pt::screen_dump();
    const int heading_row = row_with(help, "RELAY DEPOT POSTSCRIPT DRIVER");
    EXPECT_NE(heading_row, -1);
    EXPECT_EQ(row_with(help, "Turn it on in \"F3 Quillpad's Configuration\"."), heading_row + 12);

    // After the help window the list comes back on the fourth item; Esc returns to a fresh menu.
    EXPECT_EQ(row_with(shots[6], "Help Window"), -1);
    EXPECT_EQ(highlighted_product(shots[6], 0x70), 3);
    EXPECT_EQ(row_with(shots[7], "KEST Publishing Product Information"), -1);
    EXPECT_EQ(shots[7].text(2, 24, 32), "Quillpad Version 6.0 - Main Menu");
    EXPECT_EQ(shots[7].attr(8, 26), 0x70);
}

TEST_F(ProductInfoTest, EveryProductHasATopic) {
    install_help_files();
    const std::vector<std::string> topics = pinfo_topics();
    push_keys({key_f5});
    for (int i = 0; i < menu::product_count; ++i) push_keys({key_enter, key_esc, key_down});
    push_keys({key_esc, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    // Reads: the menu, then per product the list, its help window and the list again.
    ASSERT_EQ(shots.size(), 1u + 3u * menu::product_count + 2u);
    for (int i = 0; i < menu::product_count; ++i) {
        const std::string& topic = topics[static_cast<std::size_t>(i)];
        const Snapshot& help = shots[2 + 3 * static_cast<std::size_t>(i)];
        EXPECT_NE(row_with(help, topic.substr(0, topic.find('\n'))), -1) << i;
        EXPECT_EQ(highlighted_product(shots[3 + 3 * static_cast<std::size_t>(i)], 0x70), i) << i;
    }
}

TEST_F(ProductInfoTest, WithoutTheHelpFilesTheListComesBackAtOnce) {
    for (bool index_only_missing : {false, true}) {
        shots.clear();
        if (index_only_missing) {
            install_help_files();
            std::remove(host("pinfo.ndx").c_str());
        }
        push_keys({key_f5, key_down, key_enter, key_esc, key_esc});
        EXPECT_EQ(run_qpmain("2"), 27);
        ASSERT_EQ(shots.size(), 5u);
        EXPECT_EQ(row_with(shots[3], "Help Window"), -1);
        EXPECT_EQ(highlighted_product(shots[3], 0x70), 1);
    }
}

TEST_F(ProductInfoTest, ColourFileChangesTheRolesOfTheScreen) {
    std::string colours(22, '\0');
    const uint8_t defaults[11] = {0x07, 0x1E, 0x0F, 0x1C, 0x70, 0x3F, 0x70, 0x4E, 0x1F, 25, 80};
    for (int i = 0; i < 11; ++i) colours[static_cast<std::size_t>(i)] = static_cast<char>(defaults[i]);
    colours[8] = 0x2E;  // role 2: yellow on green
    colours[4] = 0x4F;  // role 7: white on red
    write_file("KESTCLR.CFG", colours);
    push_keys({key_f5, key_down, key_esc, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[1].attr(3, 23), 0x2E);
    EXPECT_EQ(shots[1].attr(list_top, list_left), 0x2E);
    EXPECT_EQ(highlighted_product(shots[2], 0x4F), 1);
    EXPECT_EQ(shots[2].attr(product_row(0), product_column), 0x2E);
    // The main menu's attributes are its own.
    EXPECT_EQ(shots[0].attr(8, 26), 0x70);
    EXPECT_EQ(shots[0].attr(2, 24), 0x1F);
}

TEST_F(ProductInfoTest, NoMemoryForTheWindowGoesBackToTheMainMenu) {
    // After F5 the menu takes its window off the screen (one allocation), then the information
    // window is made: refused, the screen is skipped and the main menu is drawn again.
    after_read = [](std::size_t reads) {
        if (reads == 1) pt::memory_refuse(2);
    };
    push_keys({key_f5, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    pt::memory_refuse(0);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(row_with(shots[1], "KEST Publishing Product Information"), -1);
    EXPECT_EQ(shots[1].text(2, 24, 32), "Quillpad Version 6.0 - Main Menu");
    EXPECT_EQ(shots[1].attr(8, 26), 0x70);
}

TEST_F(ProductInfoTest, NoMemoryAtAnyStepComesBackToAFreshMainMenu) {
    // One allocation refused after F5, for each allocation the screen makes in turn (its window,
    // the window's show, the list's window and its show, and the hides on the way back): the
    // screen is left or skipped, and the main menu comes back whole.
    install_help_files();
    for (long nth = 1; nth <= 9; ++nth) {
        shots.clear();
        after_read = [nth](std::size_t reads) {
            if (reads == 1) pt::memory_refuse(nth);
        };
        push_keys({key_f5, key_esc, key_esc});
        EXPECT_EQ(run_qpmain("2"), 27) << nth;
        pt::memory_refuse(0);
        platform::key_discard();
        ASSERT_GE(shots.size(), 2u) << nth;
        const Snapshot& menu = shots.back();
        EXPECT_EQ(row_with(menu, "KEST Publishing Product Information"), -1) << nth << "\n" << pt::screen_dump();
        EXPECT_EQ(menu.text(2, 24, 32), "Quillpad Version 6.0 - Main Menu") << nth;
        EXPECT_EQ(menu.text(8, 26, 28), "F1 Quillpad's Forms Designer") << nth;
        EXPECT_EQ(menu.attr(8, 26), 0x70) << nth;
        EXPECT_EQ(menu.text(16, 26, 28), "F5 KEST Product Information ") << nth;
    }
    after_read = nullptr;
}

TEST_F(ProductInfoTest, AltHShowsTheItemsTopicInTheListAndNothingInTheMainMenu) {
    install_help_files();
    push_keys({key_f5, key_down, key_down, key_alt_h, key_esc, key_esc, key_alt_h, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    ASSERT_EQ(shots.size(), 8u);
    // Alt-H on the third product: its topic over the list, which goes on afterwards.
    EXPECT_NE(row_with(shots[4], "Help Window"), -1);
    EXPECT_NE(row_with(shots[4], "QUILLPAD NETWORK EDITION"), -1);
    EXPECT_EQ(row_with(shots[5], "Help Window"), -1);
    EXPECT_EQ(highlighted_product(shots[5], 0x70), 2);
    // The main menu's items have no topic, though pinfo.kst is still the help file.
    EXPECT_EQ(row_with(shots[7], "Help Window"), -1);
    EXPECT_EQ(shots[7].rows, shots[6].rows);
    EXPECT_EQ(shots[7].attr(8, 26), 0x70);
}
