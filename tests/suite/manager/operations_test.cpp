// The forms manager's operations run with lambdas for their prompts: no key is pushed and the
// screen stays as it was (a key read would throw, a drawing would show), and each hook is called in
// the order the command shows its questions, messages and progress.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/faults.h"
#include "suite/manager/backup.h"
#include "suite/manager/categories.h"
#include "suite/manager/formsets.h"
#include "tests/suite/manager/archive_fixture.h"
#include "tests/suite/manager/transfer_fixture.h"

using namespace screen;
using namespace manager;

namespace {

// Prompts that answer from queues, in order, and log every call. An answer missing from its queue
// fails the test and answers as Esc.
struct Recorder {
    std::vector<std::string> log;
    std::deque<std::optional<std::string>> typed;  // ask_text; none: Esc
    std::deque<Answer> answers;                    // ask_answer
    std::deque<int> keys;                          // ask_key
    std::function<bool(int disk, char drive)> insert = [](int, char) { return true; };
    int stop_after = -1;  // stop_requested answers yes once working_on has been called this often

    Prompts prompts() {
        Prompts p;
        p.message = [this](const std::string& text) { log.push_back("message " + text); };
        p.ask_text = [this](const std::string& text, std::string& value, const std::string& mask, int) {
            log.push_back("ask_text " + text + " [" + value + "] " + mask);
            if (typed.empty()) ADD_FAILURE() << "no answer for " << text;
            if (typed.empty() || !typed.front()) {
                if (!typed.empty()) typed.pop_front();
                return false;
            }
            value = *typed.front();
            typed.pop_front();
            return true;
        };
        p.ask_answer = [this](const std::string& text, int) {
            log.push_back("ask_answer " + text);
            if (answers.empty()) ADD_FAILURE() << "no answer for " << text;
            const Answer a = answers.empty() ? Answer::esc : answers.front();
            if (!answers.empty()) answers.pop_front();
            return a;
        };
        p.ask_key = [this](const std::string& text, std::initializer_list<int>) {
            log.push_back("ask_key " + text);
            if (keys.empty()) ADD_FAILURE() << "no key for " << text;
            const int k = keys.empty() ? key_esc : keys.front();
            if (!keys.empty()) keys.pop_front();
            return k;
        };
        p.insert_disk = [this](int disk, char drive) {
            log.push_back("insert " + std::to_string(disk) + drive);
            return insert(disk, drive);
        };
        p.progress_show = [this](const std::string& text, const std::string& path) {
            log.push_back("progress " + text + path);
        };
        p.progress_name = [this](const std::string& name) { log.push_back("  " + name); };
        p.progress_remove = [this] { log.push_back("progress removed"); };
        p.working_on = [this](const std::string& name) { log.push_back("working on " + name); };
        p.stop_requested = [this] {
            long n = 0;
            for (const std::string& l : log) n += l.rfind("working on ", 0) == 0;
            return stop_after >= 0 && n >= stop_after;
        };
        return p;
    }
};

using Log = std::vector<std::string>;

class OperationsTest : public ArchiveTest {
protected:
    ~OperationsTest() override {
        EXPECT_EQ(pt::screen_dump(), screen) << "the operations draw nothing themselves";
    }
    const std::string screen = pt::screen_dump();
    Recorder r;
};

}  // namespace

TEST_F(OperationsTest, CloseAndOpenAskAndTellThroughTheirPromptsAlone) {
    three_forms();
    const Tree before = forms_tree();
    // A name that cannot name a FormSet is asked for again.
    r.typed = {"A B", "S"};
    EXPECT_EQ(formset_close(dir, r.prompts()), CloseResult::done);
    EXPECT_EQ(r.log, (Log{"ask_text Enter the name of the Closed FormSet :  [         ] AAAAAAAA",
                          "ask_text Enter the name of the Closed FormSet :  [         ] AAAAAAAA",
                          "progress Closing Current FormSet now ....C:\\FORMS\\S.SET", "  A.LST", "  A.TAB",
                          "  A.FRM", "  B.FRM", "  C.FRM", "progress removed"}));
    EXPECT_TRUE(exists("S.SET"));
    EXPECT_FALSE(exists("QUILLPAD.DAT"));

    r.log.clear();
    EXPECT_EQ(formset_open(dir, "s", r.prompts()), OpenResult::done);
    EXPECT_EQ(r.log, (Log{"progress Opening Current FormSet now ....C:\\FORMS\\S.SET", "  A.LST", "  A.TAB",
                          "  A.FRM", "  B.FRM", "  C.FRM", "progress removed"}));
    Tree opened = forms_tree();
    EXPECT_EQ(opened["OPENSET.DAT"], "S");
    opened.erase("OPENSET.DAT");
    opened.erase("S.SET");
    EXPECT_EQ(opened, before);

    // Closing again offers the open set's name; N at the overwrite question refuses, then Esc at
    // the name cancels: nothing changes either time.
    const Tree open_dir = forms_tree();
    r.log.clear();
    r.typed = {"S", std::nullopt};
    r.answers = {Answer::no};
    EXPECT_EQ(formset_close(dir, r.prompts()), CloseResult::refused);
    EXPECT_EQ(formset_close(dir, r.prompts()), CloseResult::cancelled);
    EXPECT_EQ(r.log, (Log{"ask_text Enter the name of the Closed FormSet :  [S] AAAAAAAA",
                          "ask_answer Compress FormSet already exists, Overwrite (Y/N) ? ",
                          "ask_text Enter the name of the Closed FormSet :  [S] AAAAAAAA"}));
    EXPECT_EQ(forms_tree(), open_dir);
}

TEST_F(OperationsTest, AnOpenIntoAnOpenDirectoryClosesItWithTheSamePrompts) {
    three_forms();
    write("NEXT.SET", "not a FormSet");
    const Tree before = forms_tree();
    r.answers = {Answer::no};
    EXPECT_EQ(formset_open(dir, "NEXT", r.prompts()), OpenResult::not_opened);
    EXPECT_EQ(r.log, Log{"ask_answer " + std::string(close_open_formset_question)});
    EXPECT_EQ(forms_tree(), before);

    // Y: the close asks for its name; a set that cannot be read is then refused.
    r.log.clear();
    r.answers = {Answer::yes};
    r.typed = {"CUR"};
    EXPECT_EQ(formset_open(dir, "NEXT", r.prompts()), OpenResult::not_a_formset);
    ASSERT_EQ(r.log.size(), 9u);
    EXPECT_EQ(r.log[1], "ask_text Enter the name of the Closed FormSet :  [         ] AAAAAAAA");
    EXPECT_EQ(r.log[2], "progress Closing Current FormSet now ....C:\\FORMS\\CUR.SET");
    EXPECT_TRUE(exists("CUR.SET"));
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
}

// A backup that fills diskette 1 goes on on diskette 2 when the insert hook says the next one is
// in; the restore asks for both through the same hook and joins them.
TEST_F(OperationsTest, BackupAndRestoreChangeDiskettesThroughTheInsertHook) {
    three_forms();
    const Tree before = forms_tree();
    const std::string drive_a = env.host_dir('A');
    std::map<int, Tree> diskettes;  // what was taken out of the drive, by diskette
    auto swap_to = [&](int disk) {
        const Tree now = tree_of(drive_a);
        if (!now.empty()) diskettes[disk - 1] = now;
        std::filesystem::remove_all(drive_a);
        std::filesystem::create_directory(drive_a);
        for (const auto& [name, bytes] : diskettes[disk]) std::ofstream(drive_a + "/" + name) << bytes;
        platform::faults_clear();
        return true;
    };
    platform::FaultPlan plan;
    plan.disk_full_after = 6000;
    platform::faults_set(plan);
    r.answers = {Answer::yes};
    r.keys = {'C'};
    r.typed = {"A"};
    r.insert = [&](int disk, char) { return disk == 1 || swap_to(disk); };
    EXPECT_EQ(backup_forms(dir, r.prompts()), BackupResult::complete);
    EXPECT_EQ(r.log, (Log{"ask_answer  Backup the current FormSet (Y/N) ? ",
                          "ask_key Disks needed : 360K= 1  720K= 1  1.2M= 1  1.4M= 1 ('C'=Continue ESC=Exit)",
                          "ask_text  Enter backup disk drive : [ ] A", "insert 1A", "progress  Now backing up : ",
                          "  QUILLPAD.DAT", "  A", "insert 2A", "  B", "  C", "progress removed"}));
    diskettes[2] = tree_of(drive_a);

    std::filesystem::remove_all(host("FORMS"));
    std::filesystem::create_directory(host("FORMS"));
    r.log.clear();
    r.typed = {"A"};
    r.insert = [&](int disk, char) { return swap_to(disk); };
    EXPECT_EQ(restore_forms(dir, r.prompts()), RestoreResult::complete);
    EXPECT_EQ(r.log, (Log{"ask_text  Enter disk drive to restore from : [ ] A", "insert 1A",
                          "progress  Now Restoring  : ", "  QUILLPAD.DAT", "  A.LST", "  A.TAB", "  A.FRM",
                          "insert 2A", "  B.FRM", "  C.FRM", "progress removed"}));
    Tree expected = before;
    for (const char* loose : {"C.LST", "NOTES.TXT"}) expected.erase(loose);
    EXPECT_EQ(forms_tree(), expected);
}

// The editor gets the record's categories and the name, what it changes is written back before it
// is closed, and an editor that cannot show them saves nothing.
TEST_F(OperationsTest, CategoriesAreSavedAsTheEditorLeftThemBeforeItCloses) {
    const std::string p = record_bytes({"P"}), q = record_bytes({"Q", 2, "FIRST"});
    write("QUILLPAD.DAT", p + q);
    FormEntry e;
    e.status = status_catalogue_only;
    std::strncpy(e.name, "Q", 8);
    std::vector<std::string> calls;
    CategoryEditor editor;
    editor.edit = [&](const std::string& name, CategoryTexts& categories) {
        calls.push_back("edit " + name + " " + categories[0]);
        categories[0] = "CHANGED1ST";
        categories[2] = "THIRD";
        return true;
    };
    editor.close = [&] { calls.push_back("close " + read("QUILLPAD.DAT").substr(799 + record_categories_at, 33)); };
    EXPECT_EQ(update_categories(dir, e, editor), CategoriesResult::saved);
    // Category 2 as a new record holds it; category 3 written over the blanks of one.
    const std::string slots = std::string("CHANGED1ST\0", 11) + std::string(10, ' ') + '\0' +
                              std::string("THIRD\0    \0", 11);
    EXPECT_EQ(calls, (std::vector<std::string>{"edit Q FIRST", "close " + slots}));
    EXPECT_STREQ(e.category, "CHANGED1");
    std::string expected = q;
    expected.replace(record_categories_at, 33, slots);
    EXPECT_EQ(read("QUILLPAD.DAT"), p + expected);

    // Not shown: nothing saved, nothing to close. Not catalogued: the editor is not asked.
    calls.clear();
    editor.edit = [&](const std::string&, CategoryTexts& categories) {
        categories[0] = "LOST";
        return false;
    };
    EXPECT_EQ(update_categories(dir, e, editor), CategoriesResult::not_saved);
    e.status = status_disk_only;
    editor.edit = [&](const std::string&, CategoryTexts&) {
        ADD_FAILURE() << "asked for a form on disk only";
        return true;
    };
    EXPECT_EQ(update_categories(dir, e, editor), CategoriesResult::not_saved);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(read("QUILLPAD.DAT"), p + expected);
}

namespace {

class TransferOperationsTest : public TransferTest {
protected:
    ~TransferOperationsTest() override { EXPECT_EQ(pt::screen_dump(), screen); }
    const std::string screen = pt::screen_dump();
    Recorder r;
};

}  // namespace

TEST_F(TransferOperationsTest, CopyStopsWhenTheStopHookSaysSoAndDeleteAsksPerForm) {
    standard_forms();
    tag({"P", "Q", "R"});
    r.typed = {"C:\\DEST"};
    r.stop_after = 1;
    EXPECT_EQ(forms_transfer(TransferKind::copy, dir, r.prompts()), TransferResult::done);
    EXPECT_EQ(r.log, (Log{"ask_text  Copy tagged forms to : [" + std::string(45, ' ') + "] %45A", "working on P"}));
    DirectoryPicture copied = destination();
    copied.erase("QUILLPAD.DAT");
    EXPECT_EQ(copied, (DirectoryPicture{{"P.FRM", source().at("P.FRM")}, {"P.TAB", source().at("P.TAB")},
                                        {"P.LST", source().at("P.LST")}}));

    // Delete, confirming each form: 1 deletes P, 2 keeps Q, and R (no files) goes with its record.
    r.log.clear();
    r.stop_after = -1;
    r.typed = {"1", "1", "2", "1"};
    EXPECT_EQ(forms_transfer(TransferKind::erase, dir, r.prompts()), TransferResult::done);
    EXPECT_EQ(r.log, (Log{"ask_text  1=Confirm each form  2=Delete All  ESC=Exit [ ] A", "working on P",
                          "working on Q", "working on R",
                          "ask_text  (FORM: P       ) 1=Delete this file  2=Skip  ESC=Exit : [ ] A",
                          "ask_text  (FORM: Q       ) 1=Delete this file  2=Skip  ESC=Exit : [ ] A",
                          "ask_text  (FORM: R       ) 1=Delete this file  2=Skip  ESC=Exit : [ ] A"}));
    EXPECT_FALSE(exists("P.FRM"));
    EXPECT_TRUE(exists("Q.FRM"));
    EXPECT_EQ(read("QUILLPAD.DAT"), records({{"Q", 2}, {"T", 4}}));
}
