// The command-line dispatch and the main menu's actions with stand-ins for the forms manager and
// the configuration screens (linked in place of the library's own), so that which screen ran and
// the forms manager's "load form" result can be seen.
#include <cstdio>

#include "fixture.h"
#include "suite/menu/entry.h"
#include "suite/menu/suite_screens.h"

using namespace screen;

namespace {

int manager_runs = 0;
int configuration_runs = 0;
int manager_result = 0;  // what the stand-in forms manager gives
std::string manager_directory;  // the forms directory it last showed

}  // namespace

namespace menu {

int run_forms_manager() {
    ++manager_runs;
    return manager_result;
}

int run_configuration() {
    ++configuration_runs;
    return 0;
}

std::string forms_directory_shown() { return manager_directory; }

}  // namespace menu

TEST_F(MenuTest, ModesRunTheirScreenAndEnd) {
    const struct {
        const char* argument;
        int manager, configuration;
    } cases[] = {
        {"0", 1, 0}, {"x", 1, 0}, {"", 1, 0}, {"1", 0, 1}, {"3", 0, 0}, {"-1", 0, 0}, {"27", 0, 0},
    };
    for (const auto& c : cases) {
        manager_runs = configuration_runs = 0;
        manager_result = 1000;
        write_file("qp3param", "old");
        EXPECT_EQ(run_qpmain(c.argument), 0) << '"' << c.argument << '"';
        EXPECT_EQ(manager_runs, c.manager) << '"' << c.argument << '"';
        EXPECT_EQ(configuration_runs, c.configuration) << '"' << c.argument << '"';
        // Only the main menu hands over to the designer.
        EXPECT_EQ(read_file("qp3param"), "old") << '"' << c.argument << '"';
    }
    EXPECT_TRUE(shots.empty());
}

// The monitor setting of QP3.SYS is put in force at the start: a monochrome monitor ("0") draws
// in bold, underline and reverse only; colour, black and white, a damaged or missing file do not.
TEST_F(MenuTest, TheMonitorSettingChoosesAMonochromeDisplay) {
    const struct {
        const char* file;  // nullptr: none
        bool monochrome;
    } cases[] = {{"0111", true}, {"1111", false}, {"2111", false}, {"9111", false}, {nullptr, false}, {"0111", true}};
    for (const auto& c : cases) {
        if (c.file) write_file("QP3.SYS", std::string(c.file) + std::string(2, '\0'));
        else std::filesystem::remove(host("QP3.SYS"));
        run_qpmain("3");
        EXPECT_EQ(platform::video_monochrome(), c.monochrome) << (c.file ? c.file : "no QP3.SYS");
    }
}

TEST_F(MenuTest, FormsManagerLoadResultEndsTheMenuForTheDesigner) {
    const std::string text = "P 11 12.0 LPT1 66 0.0 0.0 0.0";
    const struct {
        int result;                       // of the forms manager
        std::initializer_list<int> keys;  // after F2
        int code;
        int manager;                      // runs
        bool handed_over;                 // qp3param written from QP3.SYS
    } cases[] = {
        {1000, {}, 0, 1, true},
        {0, {key_esc}, 27, 1, false},
        {27, {key_f4}, 3, 1, false},
        {1, {key_f2, key_esc}, 27, 2, false},
    };
    for (const auto& c : cases) {
        manager_runs = configuration_runs = 0;
        manager_result = c.result;
        shots.clear();
        write_file("QP3.SYS", "1111" + text + '\0');
        write_file("qp3param", "old");
        push_keys({key_f2});
        push_keys(c.keys);
        EXPECT_EQ(run_qpmain("2"), c.code) << c.result;
        EXPECT_EQ(pt::keys_left(), 0u) << c.result;
        EXPECT_EQ(manager_runs, c.manager) << c.result;
        EXPECT_EQ(read_file("qp3param"), c.handed_over ? text + '\0' : "old") << c.result;
        // Every return from the forms manager draws the menu afresh on the first item.
        for (std::size_t i = 1; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].text(2, 24, 32), "Quillpad Version 6.0 - Main Menu") << c.result;
            EXPECT_EQ(shots[i].attr(8, 26), 0x70) << c.result;
        }
    }
}

TEST_F(MenuTest, ConfigurationComesBackToTheMenu) {
    manager_runs = configuration_runs = 0;
    push_keys({key_down, key_down, key_enter, key_f3, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    EXPECT_EQ(configuration_runs, 2);
    EXPECT_EQ(manager_runs, 0);
}

// F1 after the forms manager showed another forms directory hands that directory alone to the
// designer in qptrn.$$$ (it makes its new form there); the suite directory itself, a forms manager
// that never ran, and a form the forms manager chose leave the transfer file alone.
TEST_F(MenuTest, TheDesignerGetsTheFormsDirectoryTheFormsManagerLastShowed) {
    const struct {
        std::string shown;
        int manager_result;
        std::initializer_list<int> keys;
        std::string transfer;  // qptrn.$$$ afterwards ("" none)
    } cases[] = {
        {"C:\\SAMPLES\\", 0, {key_f2, key_f1}, "C:\\SAMPLES\\"},
        {"c:\\samples", 0, {key_f2, key_f1}, "c:\\samples\\"},
        {"C:\\", 0, {key_f2, key_f1}, ""},
        {"", 0, {key_f1}, ""},
        {"C:\\SAMPLES\\", 1000, {key_f2}, "C:\\SAMPLES\\FORM"},
    };
    for (const auto& c : cases) {
        manager_result = c.manager_result;
        manager_directory = c.shown;
        std::filesystem::remove(host("qptrn.$$$"));
        // A form the forms manager chose is named in the file it wrote.
        if (c.manager_result == 1000) write_file("qptrn.$$$", "C:\\SAMPLES\\FORM");
        push_keys(c.keys);
        EXPECT_EQ(run_qpmain("2"), 0) << c.shown;
        EXPECT_EQ(file_exists("qptrn.$$$") ? read_file("qptrn.$$$") : "", c.transfer) << c.shown;
    }
    manager_directory.clear();
}
