// The first-save backup and its questions and messages.
#include "printer_files/table_backup.h"

#include <sys/stat.h>

#include <functional>

#include "platform/dos_path.h"
#include "platform/faults.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "tests/printer_files/installation.h"

using namespace printer_files;
using namespace pf_test;

namespace {

// Records what the backup shows and answers its questions from a script.
struct PromptLog {
    std::vector<std::string> help, messages, questions;
    std::vector<int> answers;
    std::vector<std::tuple<int, int, int>> colours;

    // The hooks capture this log's address, so it must outlive the prompts and stay where it is.
    // Assigning a fresh PromptLog to it keeps the address and is fine.
    BackupPrompts hooks() {
        BackupPrompts p;
        p.help_line = [this](const std::string& t) { help.push_back(t); };
        p.message_box = [this](const std::string& t) { messages.push_back(t); };
        p.ask_yes_no = [this](const std::string& t) {
            questions.push_back(t);
            // An exhausted script answers N, so a question repeated too often ends in a failed
            // check instead of an endless loop. int{} makes both returns the same type, as the
            // lambda needs.
            if (answers.empty()) return int{'N'};
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        p.set_status_colour = [this](int r, int b, int f) { colours.emplace_back(r, b, f); };
        return p;
    }
};

const char* space_question = "   Insufficient disk space to  BACKUP  files - Proceed (Y/N)  ";

}  // namespace

class Backup : public PrinterFilesTest {
protected:
    void SetUp() override {
        // A save makes a backup only while pending is true, so every test starts with it set.
        backup.pending = true;
        backup.prompts = log.hooks();
        in = make_installation(3);
        install(in);
    }
    // Saves record 1 with a new name and requires success. It edits a decoded copy, so in keeps
    // the original bytes to compare with, and tests can use it after a failed or declined backup
    // to show that the save still works.
    void change_a_record() {
        PrinterRecord r = record_decode(in.records[0].data());
        attribute_name_set(r, 1, "Changed");
        ASSERT_EQ(table_write_record(1, r, backup), 0);
    }
    PromptLog log;
    Installation in;
};

TEST_F(Backup, FirstChangeCopiesBothFilesOnceWithTheirMessages) {
    put_file("tbl.bak", Bytes(5000, 'o'));  // an old, longer backup is replaced, not appended to
    change_a_record();
    EXPECT_FALSE(backup.pending);
    EXPECT_EQ(get_file("tbl.bak"), in.tbl);
    EXPECT_EQ(get_file("cfg.bak"), in.cfg);
    ASSERT_EQ(log.help.size(), 1u);
    EXPECT_EQ(log.help[0], "           BACKING  UP  ->  Quillpad.tbl and Quillpad.cfg                ");
    EXPECT_EQ(log.colours, (std::vector<std::tuple<int, int, int>>{{5, 1, 15}}));
    EXPECT_TRUE(log.messages.empty());

    // Later saves of the run make no new backup.
    ControlsView v;
    // The table already differs from in.tbl here, so a second backup would show up in the
    // comparisons below.
    ASSERT_EQ(controls_open(2, true, v), 2);
    ASSERT_EQ(controls_save_section(2, v.section, backup), 0);
    int current = 0;
    ASSERT_EQ(printer_delete({3}, backup, current), 0);
    EXPECT_EQ(get_file("tbl.bak"), in.tbl);
    EXPECT_EQ(get_file("cfg.bak"), in.cfg);
    EXPECT_EQ(log.help.size(), 1u);
    expect_no_scratch();
}

// Whichever save comes first in a run copies both files as they were before it.
TEST_F(Backup, EverySaveCallMakesTheBackupWhenItIsTheFirst) {
    const PrinterRecord record = record_decode(in.records[0].data());
    const PrinterControls head = head_decode(in.sections[0].data());
    struct Case {
        const char* what;
        std::function<int()> save;
    } cases[] = {
        {"table_write_record", [&] { return table_write_record(1, record, backup); }},
        {"table_append_record", [&] { return table_append_record(record, backup); }},
        {"table_remove_records", [&] { int current = 1; return table_remove_records({2}, backup, current); }},
        {"controls_write_head", [&] { return controls_write_head(1, head, backup); }},
        {"controls_save_section", [&] { ControlsSection section; section.head = head; return controls_save_section(1, section, backup); }},
        {"controls_append_copy", [&] { return controls_append_copy(1, backup); }},
        {"controls_remove_sections", [&] { return controls_remove_sections({2}, backup); }},
        {"printer_copy", [&] { return printer_copy(1, "Copy", backup); }},
        {"printer_delete", [&] { int current = 1; return printer_delete({2}, backup, current); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(in);
        // Gone, if the case before made them.
        static_cast<void>(platform::file_delete("tbl.bak"));
        static_cast<void>(platform::file_delete("cfg.bak"));
        backup.pending = true;
        EXPECT_GE(c.save(), 0);
        EXPECT_FALSE(backup.pending);
        EXPECT_EQ(get_file("tbl.bak"), in.tbl);
        EXPECT_EQ(get_file("cfg.bak"), in.cfg);
    }
}

TEST_F(Backup, ShortSpaceAsksUntilYesOrNo) {
    // 2000 / 129 is 15, so the size is 15 * 129 + 129 = 2064 bytes: still a whole multiple of 129,
    // and well over the 500 bytes reported free.
    in.tbl.resize(2000 / 129 * 129 + 129);  // about 2000 bytes of table
    put_file("quillpad.tbl", in.tbl);
    struct Case { std::vector<int> answers; int result; std::size_t asked; };
    // Either letter case is accepted, and other keys, such as 27 or x, bring the question back:
    // {'x', 27, 'N'} asks three times.
    const Case cases[] = {{{'Y'}, 1, 1}, {{27, 'y'}, 1, 2}, {{'n'}, 0, 1}, {{'x', 27, 'N'}, 0, 3}};
    for (const Case& c : cases) {
        log = PromptLog{};
        log.answers = c.answers;
        backup.prompts = log.hooks();
        platform::FaultPlan plan;
        plan.free_bytes = 500;
        platform::faults_set(plan);
        // The result tells whether to go on, not whether a copy exists: Y gives 1 although nothing
        // is copied.
        EXPECT_EQ(table_backup(backup), c.result);
        // The plan stays in force until cleared, so it is lifted before the files are checked.
        platform::faults_clear();
        EXPECT_EQ(log.questions, std::vector<std::string>(c.asked, space_question));
        EXPECT_FALSE(has_file("tbl.bak"));
        EXPECT_FALSE(has_file("cfg.bak"));
    }
    // Y: no backup, and the save goes on.
    log = PromptLog{};
    log.answers = {'Y'};
    backup.prompts = log.hooks();
    // This time the backup is reached through a save, which makes none unless pending is set.
    backup.pending = true;
    platform::FaultPlan plan;
    plan.free_bytes = 500;
    platform::faults_set(plan);
    change_a_record();
    platform::faults_clear();
    EXPECT_FALSE(has_file("tbl.bak"));
    EXPECT_NE(get_file("quillpad.tbl"), in.tbl);
}

// The drive's root may lie on a large disk while the suite directory is on a small one of its own:
// the space that counts is the suite directory's.
TEST_F(Backup, TheSpaceCheckMeasuresTheFileSystemOfTheSuiteDirectory) {
    ASSERT_EQ(platform::make_directory("C:\\SUITE"), 0);
    ASSERT_EQ(platform::change_directory("C:\\SUITE"), 0);
    install(in);
    platform::FaultPlan plan;
    plan.small_disk = platform::FaultPlan::SmallDisk{*platform::resolve_path("C:\\SUITE"), 360 * 1024, 1024};
    platform::faults_set(plan);
    log.answers = {'N'};
    EXPECT_EQ(table_backup(backup), 0);
    platform::faults_clear();
    EXPECT_EQ(log.questions, std::vector<std::string>{space_question});
    EXPECT_FALSE(has_file("tbl.bak"));
    ASSERT_EQ(platform::change_directory("C:\\"), 0);
}

TEST_F(Backup, FailuresShowTheirMessageAndAreNotRetried) {
    EXPECT_EQ(platform::file_delete("quillpad.cfg"), 0);
    EXPECT_EQ(table_backup(backup), 0);
    EXPECT_EQ(log.messages, std::vector<std::string>{"  Cannot find  Quillpad.cfg "});
    EXPECT_FALSE(has_file("tbl.bak"));  // the backups are a pair: neither copy is made

    install(in);
    static_cast<void>(platform::file_delete("tbl.bak"));  // none is there when the pair was not made
    backup.pending = true;
    log.messages.clear();
    platform::FaultPlan plan;
    plan.fail_create = true;
    platform::faults_set(plan);
    EXPECT_EQ(table_backup(backup), 0);
    platform::faults_clear();
    EXPECT_EQ(log.messages, std::vector<std::string>{"  Cannot open  TBL.BAK  file "});
    EXPECT_FALSE(has_file("tbl.bak"));

    // The failed backup is not tried again by the save that follows.
    log.messages.clear();
    change_a_record();
    EXPECT_FALSE(has_file("tbl.bak"));
    EXPECT_TRUE(log.messages.empty());

    EXPECT_EQ(platform::file_delete("quillpad.tbl"), 0);
    backup.pending = true;
    EXPECT_EQ(table_backup(backup), 0);
    EXPECT_EQ(log.messages.back(), "  Cannot find  Quillpad.tbl ");
    EXPECT_FALSE(backup.pending);
}

TEST_F(Backup, CopiesAControlsFileLongerThanTheOldBufferWhole) {
    Bytes big = in.cfg;
    big.resize(40000, 0x5A);
    Bytes huge(70000, 0x33);  // longer than any whole-file operation reads: copied whole all the same
    for (const Bytes& cfg : {big, huge}) {
        put_file("quillpad.cfg", cfg);
        // Set again because the previous round's backup cleared it.
        backup.pending = true;
        EXPECT_EQ(table_backup(backup), 1);
        EXPECT_EQ(get_file("cfg.bak"), cfg);
    }
    EXPECT_TRUE(log.messages.empty());
    expect_no_scratch();
}

// Read-only printer files are never replaced: not the backup copy, not the table or the controls
// file; each failure gives the usual message or result, and every file keeps its bytes and mode.
TEST_F(Backup, ReadOnlyFilesAreLeftAsTheyAre) {
    // chmod and stat bypass the DOS name lookup, so they need the file's exact host spelling,
    // whereas get_file also finds it in lower case.
    auto host = [](const std::string& name) { return *platform::drive_host_dir('C') + "/" + name; };
    auto mode = [&](const std::string& name) {
        struct stat st {};
        ::stat(host(name).c_str(), &st);
        // Keeps the permission bits and drops the file type.
        return st.st_mode & 0777;
    };
    // Contents unlike the table's, so an overwrite would show.
    put_file("TBL.BAK", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(host("TBL.BAK").c_str(), 0444), 0);
    EXPECT_EQ(table_backup(backup), 0);
    EXPECT_EQ(log.messages, std::vector<std::string>{"  Cannot open  TBL.BAK  file "});
    EXPECT_EQ(get_file("tbl.bak"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(mode("TBL.BAK"), 0444u);

    // No backup from here on, so the saves meet the read-only table and controls file themselves
    // and not the read-only TBL.BAK.
    backup.pending = false;
    for (const char* name : {"QUILLPAD.TBL", "QUILLPAD.CFG"}) ASSERT_EQ(::chmod(host(name).c_str(), 0444), 0) << name;
    PrinterRecord r = record_decode(in.records[0].data());
    attribute_name_set(r, 1, "Changed");
    EXPECT_EQ(table_write_record(1, r, backup), pf_tbl_write_failed);
    ControlsView v;
    ASSERT_EQ(controls_open(2, true, v), 2);
    EXPECT_EQ(controls_save_section(2, v.section, backup), pf_cfg_write_failed);
    int current = 0;
    // Any negative result will do, since the delete concerns both files and either may be the one
    // refused.
    EXPECT_LT(printer_delete({3}, backup, current), 0);
    expect_files(in.tbl, in.cfg);
    // Renaming a new file over a read-only one needs only write permission on the directory, so
    // the file's mode alone would not prevent it. The old mode together with the old bytes shows
    // that no replacement took place.
    EXPECT_EQ(mode("QUILLPAD.TBL"), 0444u);
    EXPECT_EQ(mode("QUILLPAD.CFG"), 0444u);
    expect_no_scratch();
}
