// qp3param and both forms of qptrn.$$$.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/faults.h"
#include "platform/testing.h"
#include "suite/setup/handoff_files.h"
#include "tests/harness/host_files.h"

namespace {

using harness::file_exists;
using harness::read_file;
using harness::write_file;

class HandoffFiles : public ::testing::Test {
protected:
    // Has to stay the first member: the paths below are built from its drive directory, and
    // members are initialised in the order of their declaration.
    platform::testing::Environment env;
    std::string c = env.host_dir('C');
    std::string sys = c + "/QP3.SYS";
    std::string param = c + "/QP3PARAM";
    std::string transfer = c + "/QPTRN.$$$";
};

TEST_F(HandoffFiles, ParamFileFromTheSettings) {
    // The text for qp3param is what follows the four flag characters, up to a zero byte or the end
    // of the file, and it gets a zero of its own. With 100 bytes to work in, 96 remain after the
    // flags, so 150 characters are cut to 96.
    struct Case {
        std::string settings;  // "" = no QP3.SYS
        int result;
        std::string param;     // "-" = no qp3param afterwards
    } cases[] = {
        {std::string("0101\0\0", 6), 0, std::string(1, '\0')},
        {std::string("1111P 11 12.0 LPT1 66 0.0 0.0 0.0") + '\0', 0,
         std::string("P 11 12.0 LPT1 66 0.0 0.0 0.0") + '\0'},  // 29 characters: 30 bytes
        {std::string("1111P 11 12.0 LPT1"), 0, std::string("P 11 12.0 LPT1") + '\0'},  // no zero byte
        {"1111" + std::string(150, 'x'), 0, std::string(96, 'x') + '\0'},  // the 100-byte work buffer
        {"", 1, "-"},
        {"\x01", 1, "-"},
    };
    for (const Case& k : cases) {
        // An earlier file is there each time, so that both replacing and deleting it can be seen.
        write_file(param, "old");
        std::remove(sys.c_str());
        // "\x01" is only a marker in the table for a settings file that exists but is empty; an
        // empty string there means no file at all.
        if (k.settings == "\x01") write_file(sys, "");
        else if (!k.settings.empty()) write_file(sys, k.settings);
        EXPECT_EQ(setup::qp3param_write(), k.result);
        if (k.param == "-") {
            EXPECT_FALSE(file_exists(param)) << "an earlier qp3param is always deleted";
        } else {
            EXPECT_EQ(read_file(param), k.param);
        }
    }
    write_file(sys, std::string("0101P 11") + '\0');
    EXPECT_EQ(setup::qp3param_write(), 0);
    // "P 11" and its zero byte: the text is handed on whatever the four flags in front of it say.
    EXPECT_EQ(read_file(param).size(), 5u);

    // A read-only settings file does not open for reading and writing: no qp3param.
    ::chmod(sys.c_str(), 0444);
    // The successful call above left a qp3param behind, so the check after this one also shows
    // that a failed call deletes it.
    EXPECT_EQ(setup::qp3param_write(), 1);
    EXPECT_FALSE(file_exists(param));
}

TEST_F(HandoffFiles, SingleFormIsOneLineWithoutLineEnd) {
    // A backslash is put between directory and name, but not doubled when the directory already
    // ends in one, as "A:\" does.
    ASSERT_EQ(setup::transfer_write_form("C:\\FORMS", "INVOICE"), 0);
    EXPECT_EQ(read_file(transfer), "C:\\FORMS\\INVOICE");
    ASSERT_EQ(setup::transfer_write_form("A:\\", "X"), 0);
    EXPECT_EQ(read_file(transfer), "A:\\X");
}

TEST_F(HandoffFiles, ListHasCrLfLinesAndTheEndMark) {
    ASSERT_EQ(setup::transfer_write_list({"INVOICE", "ORDER"}), 0);
    // The end mark is eight "@" with no line end behind it.
    EXPECT_EQ(read_file(transfer), "INVOICE\r\nORDER\r\n@@@@@@@@");
    std::vector<std::string> names;
    EXPECT_EQ(setup::transfer_read_list(names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"INVOICE", "ORDER"}));

    const std::string longest(78, 'L');  // with its line feed, the most a line read holds
    // "@X" begins like the end mark but is an ordinary name, and must come back as one.
    ASSERT_EQ(setup::transfer_write_list({longest, "@X"}), 0);
    // names still holds the first list; reading replaces the content and does not add to it.
    EXPECT_EQ(setup::transfer_read_list(names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{longest, "@X"}));

    ASSERT_EQ(setup::transfer_write_list({}), 0);
    EXPECT_FALSE(file_exists(transfer)) << "a list with no names is not kept";
}

TEST_F(HandoffFiles, ListWithUnreadableNameIsRefused) {
    write_file(transfer, "KEEP");
    // Each of these would not come back as written: a line break splits the name, Ctrl-Z ends the
    // text, 79 characters are one more than a line read holds, and eight leading "@" look like the
    // end mark.
    for (const std::string& bad : {std::string("A\r\nB"), std::string("A\x1a"), std::string(79, 'N'),
                                   std::string("@@@@@@@@.FRM")}) {
        // The bad name comes second, behind a good one, and the old file must still be whole:
        // nothing may be replaced before the entire list is accepted.
        EXPECT_EQ(setup::transfer_write_list({"OK", bad}), -1);
        EXPECT_EQ(read_file(transfer), "KEEP");
    }
    platform::FaultPlan plan;
    plan.disk_full_after = 5;
    platform::faults_set(plan);
    // Both names are acceptable, so this failure comes from writing. The old file stays, and the
    // check below makes sure that no scratch file is left.
    EXPECT_EQ(setup::transfer_write_list({"INVOICE", "ORDER"}), -1);
    platform::faults_clear();
    EXPECT_EQ(read_file(transfer), "KEEP");
    EXPECT_EQ(platform::testing::scratch_files_left(), 0);
}

TEST_F(HandoffFiles, ReadingAListStopsAtTheEndMark) {
    // A line that starts with eight "@" ends the list even with more text behind it, while seven
    // are a name. Blanks around a name are dropped, blank lines are skipped, a lone line feed also
    // ends a line, and Ctrl-Z ends the file but keeps the "B" in front of it.
    struct Case {
        std::string file;
        std::vector<std::string> names;
    } cases[] = {
        {"A\r\nB\r\n@@@@@@@@", {"A", "B"}},
        {"A\r\n@@@@@@@@\r\nNEVER\r\n", {"A"}},
        {"  SPACED  \r\n\r\n  \r\nLAST", {"SPACED", "LAST"}},
        {"@@@@@@@@X\r\nB", {}},
        {"A\nB\n@@@@@@@", {"A", "B", "@@@@@@@"}},
        {"A\r\nB\x1aHIDDEN\r\n", {"A", "B"}},
    };
    for (const Case& k : cases) {
        write_file(transfer, k.file);
        std::vector<std::string> names{"stale"};
        EXPECT_EQ(setup::transfer_read_list(names), 0);
        EXPECT_EQ(names, k.names) << k.file;
    }
    std::remove(transfer.c_str());
    std::vector<std::string> names{"stale"};
    // A missing file gives 1, and the vector is emptied here too, so no stale names reach the
    // caller.
    EXPECT_EQ(setup::transfer_read_list(names), 1);
    EXPECT_TRUE(names.empty());
}

TEST_F(HandoffFiles, TakingTheSingleFormDeletesOnlyASingleLineThatFits) {
    // Result 0 means the text was taken and the file deleted, which includes an empty file. 1
    // means there is no single form to take, and 2 that it does not fit the room. "C:\F\FORM1" has
    // exactly 10 characters and fits a room of 10; one more gives 2.
    struct Case {
        std::string file;
        std::size_t room;
        int result;
        std::string text;
        bool stays;
    } cases[] = {
        {"  C:\\FORMS\\INVOICE  ", 126, 0, "C:\\FORMS\\INVOICE", false},
        {"C:\\FORMS\\INVOICE", 126, 0, "C:\\FORMS\\INVOICE", false},
        {"", 126, 0, "", false},
        {"  C:\\FORMS\\INVOICE  \r\n", 126, 1, "", true},
        {"C:\\FORMS\\A\x1aJUNK", 126, 1, "", true},
        {"C:\\FORMS\\INVOICE\x1a", 126, 1, "", true},  // a Ctrl-Z at the end: no text, no byte lost
        {"A\r\nB\r\n@@@@@@@@", 126, 1, "", true},
        {"A\r\nB\r\n@@@@@@@@\x1a", 126, 1, "", true},
        {"  C:\\F\\FORM1  ", 10, 0, "C:\\F\\FORM1", false},  // measured after the trim
        {"C:\\F\\FORM12", 10, 2, "", true},                  // too long: never cut, left in place
    };
    for (const Case& k : cases) {
        write_file(transfer, k.file);
        // The old text must be gone after a refusal as well, not only after a success.
        std::string text = "stale";
        EXPECT_EQ(setup::transfer_take_form(text, k.room), k.result) << k.file;
        EXPECT_EQ(text, k.text) << k.file;
        EXPECT_EQ(file_exists(transfer), k.stays) << k.file;
        if (k.stays) {
            // A refused file must keep every byte, so that a list or a text too long can still be
            // read by someone else.
            EXPECT_EQ(read_file(transfer), k.file);
        }
    }
    std::remove(transfer.c_str());
    // The name is in lower case on the host this time: the file has to be found, and deleted,
    // without regard to case.
    write_file(c + "/qptrn.$$$", "C:\\X\\Y");
    std::string text;
    EXPECT_EQ(setup::transfer_take_form(text, 126), 0);
    EXPECT_EQ(text, "C:\\X\\Y");
    EXPECT_FALSE(file_exists(c + "/qptrn.$$$"));
    // The form can be taken only once; with the file gone the result is 1.
    EXPECT_EQ(setup::transfer_take_form(text, 126), 1);
}

}  // namespace
