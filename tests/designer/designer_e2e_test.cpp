// End to end in tmux, from a copy of the build's suite directory: F1 in the main menu starts the
// shipped designer qp through qpstart, a form is made with line drawing and saved, the forms
// manager lists it, Load Form & Edit opens it again and F5 prints it to the file printer; and F1
// after the forms manager showed another directory makes the new form there.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

class DesignerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(scratch.path().empty());
        suite = scratch.path() / "suite";
        fs::create_directories(suite);
        harness::copy_suite_files(QP_SUITE_DIR, suite);
        for (const char* program : {"qpstart", "qpmain", "qp"})
            ASSERT_TRUE(fs::exists(suite / program)) << program << " is missing from " << QP_SUITE_DIR;
        harness::write_file(scratch.path() / "platform.conf", "sound: off\nprinter: file print.out\n");
    }
    harness::RunOptions options() const {
        harness::RunOptions o;
        o.directory = suite.string();
        o.environment = {{"QUILLPAD_CONFIG", (scratch.path() / "platform.conf").string()}};
        return o;
    }
    static bool main_menu_up(const harness::TmuxSession& s) {
        return s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu") && s.wait_for_text("F5 KEST Product");
    }
    static bool manager_up(const harness::TmuxSession& s) {
        return s.wait_for_text_at(0, 56, "Quillpad's Forms Manager") &&
               s.wait_for_text_at(2, 59, "F1 Load Form & Edit");
    }
    // The settings of a fresh installation load both add-ons around a designer run; neither is
    // there, so the launcher asks for each and Esc skips it.
    static void skip_the_add_ons(harness::TmuxSession& s) {
        for (const char* label : {"Relay Depot PROGRAM DISK", "Glimpse PROGRAM DISK"}) {
            ASSERT_TRUE(s.wait_for_text(label)) << s.dump();
            s.send_keys({"Escape"});
            ASSERT_TRUE(s.wait_for_text_gone(label)) << s.dump();
        }
    }
    static bool designer_up(const harness::TmuxSession& s, const std::string& name) {
        return s.wait_for_text_at(0, 0, " Form: " + name) && s.wait_for_text_at(24, 0, "F1 Help F2 Save");
    }
    // Today as MM/DD/YY, the dates the forms list shows for a form saved now.
    static std::string today() {
        const std::time_t now = std::time(nullptr);
        char text[9];
        std::strftime(text, sizeof text, "%m/%d/%y", std::localtime(&now));
        return text;
    }
    std::string read(const fs::path& dir, const std::string& name) const {
        const auto path = harness::find_any_case(dir, name);
        return path ? harness::read_file(*path) : "(none)";
    }

    harness::ScratchDir scratch{"qpdesigner-e2e"};
    fs::path suite;
};

}  // namespace

TEST_F(DesignerEndToEnd, MakeAFormSeeItInTheFormsListAndPrintIt) {
    harness::TmuxSession s("./qpstart", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    // F1: past the add-ons' prompts the designer asks for the new form's name.
    s.send_keys({"F1"});
    skip_the_add_ons(s);
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " Enter the new form's name :")) << s.dump();
    s.send_text("boxes");
    s.send_keys({"Enter"});
    ASSERT_TRUE(designer_up(s, "BOXES")) << s.dump();
    // A box drawn with the cursor keys, a word in it, saved.
    s.send_keys({"F3", "Right", "Right", "Right", "Right", "Right", "Down", "Down", "Left", "Left", "Left", "Left",
                 "Left", "Up", "Up", "F3", "Down", "Right"});
    s.send_text("Hi");
    ASSERT_TRUE(s.wait_for_text_at(2, 0, "│Hi  │")) << s.dump();
    EXPECT_EQ(s.row(1), "┌────┐");
    EXPECT_EQ(s.row(3), "└────┘");
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text_gone("Changed")) << s.dump();
    const std::string frm = "\xDA\xC4\xC4\xC4\xC4\xBF\r\n\xB3Hi  \xB3\r\n\xC0\xC4\xC4\xC4\xC4\xD9\r\n";
    EXPECT_EQ(read(suite, "BOXES.FRM"), frm);
    // Saved: Esc leaves without a question, and the launcher shows the main menu again.
    s.send_keys({"Escape"});
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    // The forms list: BOXES first by name, a new record's page settings, today's dates, 24 bytes;
    // its record counts 3 lines of width 7.
    s.send_keys({"F2"});
    ASSERT_TRUE(manager_up(s)) << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(6, 1, "  │BOXES   │Cust.│10 │6  │     │" + today() + "│" + today() + "│24    "))
        << s.dump();
    const std::string catalogue = read(suite, "QUILLPAD.DAT");
    ASSERT_EQ(catalogue.size() % 799, 0u);
    const std::string record = catalogue.substr(catalogue.size() - 799);
    EXPECT_EQ(record.substr(0, 13), std::string("BOXES   \0\x03\0\x07\0", 13));

    // Load Form & Edit on it: the designer opens it; F5 prints it on the first printer (9-pin
    // ESC/P: initialize, 10 CPI, 6 LPI, the lines, form feed, reset).
    s.send_keys({"F1", "Enter"});
    skip_the_add_ons(s);
    ASSERT_TRUE(designer_up(s, "BOXES")) << s.dump();
    EXPECT_EQ(s.row(2), "│Hi  │");
    s.send_keys({"F5"});
    const std::string printed = "\x1B@\x12\x1BP\x1B" "2" + frm + "\x0C\x1B@";
    ASSERT_TRUE(harness::wait_until([&] { return read(suite, "print.out").size() >= printed.size(); })) << s.dump();
    EXPECT_EQ(read(suite, "print.out"), printed);
    s.send_keys({"Escape"});
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}

TEST_F(DesignerEndToEnd, F1AfterTheFormsManagerShowedAnotherDirectoryMakesTheFormThere) {
    // Without QP3.SYS the launcher starts the designer without options and add-ons.
    fs::remove(*harness::find_any_case(suite, "QP3.SYS"));
    const auto samples = harness::find_any_case(suite, "SAMPLES");
    ASSERT_TRUE(samples.has_value());
    const std::size_t records = read(*samples, "QUILLPAD.DAT").size() / 799;
    harness::TmuxSession s("./qpstart", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"F2"});
    ASSERT_TRUE(manager_up(s)) << s.dump();
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms directory :")) << s.dump();
    s.send_keys({"End"});
    s.send_text("\\SAMPLES");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("RECEIPT")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("(Y/N)")) << s.dump();
    s.send_keys({"Enter"});
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    s.send_keys({"F1"});
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " Enter the new form's name :")) << s.dump();
    s.send_text("S1");
    s.send_keys({"Enter"});
    ASSERT_TRUE(designer_up(s, "S1")) << s.dump();
    s.send_text("x");
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " Save changes (Y/N) ?")) << s.dump();
    s.send_text("y");
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    EXPECT_EQ(read(*samples, "S1.FRM"), "x\r\n");
    EXPECT_EQ(read(*samples, "QUILLPAD.DAT").size(), (records + 1) * 799);
    EXPECT_EQ(read(suite, "S1.FRM"), "(none)");
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}
