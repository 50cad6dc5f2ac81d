// The designer's screens: the new form's name, the editing screen's status and help lines, the
// save question on Esc, a save that fails, help, the page settings dialogue, a form of 1,000 lines
// of the widest width, and the command line.
#include "tests/designer/fixture.h"

#include "data/tools/help_source.h"
#include "designer/designer_screen.h"
#include "designer/form_store.h"
#include "designer/help_topics.h"
#include "platform/video.h"

using namespace screen;

using designer::help_line_editing;

TEST_F(DesignerTest, ANewFormIsNamedSavedWithItsPageSettingsAndCatalogued) {
    write("QUILLPAD.DAT", new_record("OTHER   ", 1, 2, 5, 10, 6, "94/01/01", "94/01/01"));
    const std::string other = read("QUILLPAD.DAT");
    // Names that are not plain are refused with the message, then a good one is taken.
    push(key_codes({"A B", key_enter, key_enter, ".", key_enter, key_enter, "CON", key_enter, key_enter, key_enter,
                    key_enter, "new1", key_enter}));
    // Typed text, a page size of Legal, 12 CPI and 8 LPI, then F2 and Esc.
    push(key_codes({"Tax form", key_f7, key_right, key_right, key_right, key_right, key_down, key_right, key_down,
                    key_right, key_enter, key_f2, key_esc}));
    EXPECT_EQ(run({"C:\\FORMS\\"}), 0);
    EXPECT_TRUE(shown(" Enter the new form's name :"));
    int refused = 0;
    for (const Snapshot& s : shots) refused += s.rows[24].find(designer::message_invalid_name) == 0;
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(read("NEW1.FRM"), "Tax form\r\n");
    EXPECT_EQ(read("QUILLPAD.DAT"), other + new_record("NEW1    ", 1, 9, 3, 12, 8, "94/12/25", "94/12/25"));
    // Saved: Esc leaves at once.
    EXPECT_FALSE(shown(designer::question_save));
}

TEST_F(DesignerTest, TheStatusLineAndTheHelpLineFollowTheEditing) {
    push(key_codes({"ab", key_insert, key_f3, key_f4, key_f8, key_esc, key_esc, 'n'}));
    EXPECT_EQ(run({"C:\\FORMS\\NOTE"}), 0);
    // Screen k read key k, after key k - 1 was handled.
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots[0].rows[0], " Form: NOTE      Line: 1      Col: 1    Overwrite" + std::string(31, ' '));
    EXPECT_EQ(shots[0].rows[24], help_line_editing);
    EXPECT_EQ(shots[0].attr(0, 0), 0x70);
    EXPECT_EQ(shots[0].attr(5, 10), 0x1F);
    EXPECT_EQ(shots[3].text(0, 0, 72), " Form: NOTE      Line: 1      Col: 3    Insert                   Changed");
    EXPECT_EQ(shots[4].text(0, 0, 72), " Form: NOTE      Line: 1      Col: 3    Insert     Draw: Single  Changed");
    EXPECT_EQ(shots[5].text(0, 51, 12), "Draw: Double");
    EXPECT_EQ(shots[6].text(24, 0, 20), " Mark the lines with");
    EXPECT_EQ(shots[6].attr(1, 0), 0x3F) << "the block's line";
    EXPECT_EQ(shots[7].rows[24], help_line_editing);
    EXPECT_EQ(shots[8].text(24, 0, 22), designer::question_save);
    EXPECT_FALSE(exists("NOTE.FRM")) << "N leaves without saving";
}

TEST_F(DesignerTest, EscWithChangesAsksAndEscStaysYSavesAndLeaves) {
    push(key_codes({"a", key_esc, key_esc, "b", key_esc, 'x', 'Y'}));
    EXPECT_EQ(run({"C:\\FORMS\\Q"}), 0);
    EXPECT_EQ(read("Q.FRM"), "ab\r\n");
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(DesignerTest, ASaveThatFailsIsSaidAndTheFormStaysOpen) {
    write("Q.FRM", "old\r\n");
    std::filesystem::permissions(form_host("Q.FRM"), std::filesystem::perms::owner_read);
    push(key_codes({"new", key_esc, 'y', key_enter, key_f2, key_enter, key_esc, 'n'}));
    EXPECT_EQ(run({"C:\\FORMS\\Q"}), 1);
    int said = 0;
    for (const Snapshot& s : shots)
        said += s.rows[24].find(" Cannot write Q.FRM - the form is not saved... Press any key to continue") == 0;
    EXPECT_EQ(said, 2);
    EXPECT_EQ(read("Q.FRM"), "old\r\n");
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
}

TEST_F(DesignerTest, F1AndAltHShowTheDesignersHelp) {
    push({key_f1, key_esc, key_alt_h, key_esc, key_f7, key_f1, key_esc, key_esc, key_esc});
    EXPECT_EQ(run({"C:\\FORMS\\H"}), 0);
    int editing = 0, page = 0;
    for (const Snapshot& s : shots)
        for (const std::string& row : s.rows) {
            editing += row.find("EDITING A FORM") != std::string::npos;
            page += row.find("PAGE SETTINGS") != std::string::npos;
        }
    EXPECT_EQ(editing, 2);
    EXPECT_EQ(page, 1);
}

// The help source holds exactly the topics the designer shows.
TEST(DesignerHelp, TheHelpSourceHasTheDesignersTopics) {
    std::vector<std::string> topics;
    std::string error;
    const std::string source = harness::read_file(std::string(QP_SOURCE_DIR) + "/data/help/qp.txt");
    EXPECT_TRUE(helpsrc::parse_help_source(source, "qp.txt", designer::help_topic_count, topics, error))
        << error;
}

TEST_F(DesignerTest, ThePageSettingsDialogueChangesOnlyOnEnter) {
    write("P.FRM", "x\r\n");
    write("QUILLPAD.DAT", new_record("P       ", 1, 2, 1, 10, 6, "94/01/01", "94/01/01"));
    const std::string catalogue = read("QUILLPAD.DAT");
    // Changed and left with Esc: nothing changed, nothing to save.
    push({key_f7, key_right, key_down, key_left, key_esc, key_esc});
    EXPECT_EQ(run({"C:\\FORMS\\P"}), 0);
    EXPECT_EQ(read("QUILLPAD.DAT"), catalogue);
    bool dialogue = false;
    for (const Snapshot& s : shots)
        dialogue = dialogue || s.rows[9].find("Page size           :  2 11x8\xAB") != std::string::npos;
    EXPECT_TRUE(dialogue);
    // Enter takes them; the form is then changed.
    push({key_f7, key_left, key_down, key_left, key_down, ' ', key_enter, key_esc, 'y'});
    EXPECT_EQ(run({"C:\\FORMS\\P"}), 0);
    std::string expected = catalogue;
    expected.replace(13, 6, le16(0) + le16(17) + le16(8));
    expected.replace(80, 8, "94/12/25");
    EXPECT_EQ(read("QUILLPAD.DAT"), expected);
}

// A form of 1,000 lines of the widest width (297 characters) opens, scrolls sideways and down to
// its end, and saves back with one character changed; its record counts 1,000 lines of width 298
// (the line feed counted).
TEST_F(DesignerTest, AThousandLinesOfTheWidestWidth) {
    std::string text;
    for (int n = 0; n < 1000; ++n) {
        std::string line(designer::max_line_length, static_cast<char>('a' + n % 26));
        line.replace(0, 4, std::to_string(1000 + n));
        text += line + "\r\n";
    }
    write("WIDE.FRM", text);
    push({key_ctrl_end, key_end, 'Z', key_f2, key_esc});
    EXPECT_EQ(run({"C:\\FORMS\\WIDE"}), 0);
    ASSERT_GE(shots.size(), 3u);
    // After Ctrl+End and End: the last 23 lines, from column 297 - 80 + 1 on.
    const Snapshot& end = shots[2];
    EXPECT_EQ(end.text(0, 0, 40), " Form: WIDE      Line: 1000   Col: 297  ");
    EXPECT_EQ(end.rows[23], std::string(80, static_cast<char>('a' + 999 % 26)));
    EXPECT_EQ(end.rows[1], std::string(80, static_cast<char>('a' + 977 % 26)));
    std::string expected = text;
    expected[expected.size() - 3] = 'Z';
    EXPECT_EQ(read("WIDE.FRM"), expected);
    const std::string record = read("QUILLPAD.DAT");
    ASSERT_EQ(record.size(), 799u);
    EXPECT_EQ(record.substr(9, 4), le16(1000) + le16(298));
}

TEST_F(DesignerTest, TheCommandLineNamesTheFormTheMonitorAndTheSounds) {
    // A name that is not a form's, and a forms directory that is not there: said, nothing opened.
    push({key_enter});
    EXPECT_EQ(run({"/M=C", "C:\\FORMS\\A", "B"}), 1);
    EXPECT_TRUE(shown(" A B is not a form name - nothing opened... Press any key to continue"));
    push({key_enter});
    EXPECT_EQ(run({"C:\\NOWHERE\\FORM"}), 1);
    EXPECT_TRUE(shown(" The forms directory C:\\NOWHERE\\ is not there... Press any key to continue"));

    // /M=M shows the form in the monochrome mode and gives the mode back at the end; /N keeps the
    // error tone quiet, /I is taken.
    int mode = 0;
    pt::on_key_read([&] { mode = platform::video_mode(); });
    push({key_up, key_esc});
    EXPECT_EQ(run({"/m=m", "/I", "/N", "C:\\FORMS\\M"}), 0);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(platform::video_mode(), 3);
    EXPECT_TRUE(pt::sounds().empty());
    push({key_up, key_esc});
    EXPECT_EQ(run({"C:\\FORMS\\M"}), 0);
    EXPECT_EQ(pt::sounds().size(), 1u) << "Up on the first line";

    // Without a form: the new form's name is asked in the current directory; Esc there leaves.
    push({key_esc});
    EXPECT_EQ(run({"/M=B"}), 0);
}
