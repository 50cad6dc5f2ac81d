// Saving a form: NAME.FRM and its catalogue record byte for byte (a new record as the catalogue
// makes one; an edited record keeps every byte the designer does not own), and the save under
// every file call failing in turn, followed by the user's next step.
#include "tests/designer/fixture.h"

#include <chrono>
#include <ctime>

#include "designer/form_store.h"
#include "platform/faults.h"
#include "platform/file_lock.h"
#include "tests/harness/lock_holder.h"

using namespace designer;

namespace {

const FormPlace place{"C:\\FORMS\\", "EDIT"};

// A record with bytes in every field the designer does not own: a name with bytes after its NUL,
// option bits beyond 0-2, custom tab stops, categories with bytes after their NULs, a field table
// with values.
std::string odd_record(const std::string& name9) {
    std::string r = name9;
    r += le16(7) + le16(40) + le16(3) + le16(17) + le16(8) + le16(0xF0F7);
    for (int i = 0; i < 25; ++i) r += le16(i * 3 + 1);
    r += std::string("93/02/01\0", 9) + std::string("93/02/02\0", 9);
    for (int i = 0; i < 10; ++i) r += std::string("Cat\0", 4) + std::string(7, static_cast<char>('a' + i));
    for (int i = 0; i < 100; ++i) r += std::string{static_cast<char>(i), 1, 2, 3} + le16(i * 7);
    return r;
}

}  // namespace

TEST_F(DesignerTest, ANewFormGetsTheRecordTheCatalogueMakesAtTheEnd) {
    const std::string others = odd_record(std::string("FIRST\0abc", 9)) + odd_record(std::string("SECOND\0\0\0", 9));
    write("QUILLPAD.DAT", others);
    ASSERT_EQ(form_save({"C:\\FORMS\\", "NEWFORM"}, {"Hi", std::string(10, 'x')}, PageSettings{0, 12, 8}),
              SaveResult::saved);
    EXPECT_EQ(read("NEWFORM.FRM"), "Hi\r\n" + std::string(10, 'x') + "\r\n");
    EXPECT_EQ(read("QUILLPAD.DAT"), others + new_record("NEWFORM ", 2, 11, 0, 12, 8, "94/12/25", "94/12/25"));

    // A form on disk without a record: created is the date of its file; a catalogue that ends in
    // part of a record gets the new record at the end of its last whole one.
    write("QUILLPAD.DAT", others + "partial");
    write("OLD.FRM", "old\r\n");
    std::filesystem::last_write_time(form_host("OLD.FRM"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    const auto when = std::filesystem::last_write_time(form_host("OLD.FRM"));
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(when - decltype(when)::clock::now() +
                                                                          std::chrono::system_clock::now()));
    char created[9];
    std::strftime(created, sizeof created, "%y/%m/%d", std::localtime(&t));
    ASSERT_EQ(form_save({"C:\\FORMS\\", "OLD"}, {"new"}, PageSettings{}), SaveResult::saved);
    EXPECT_EQ(read("QUILLPAD.DAT"), others + new_record("OLD     ", 1, 4, 5, 10, 6, created, "94/12/25"));

    // No catalogue yet: one of that record alone.
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    ASSERT_EQ(form_save({"C:\\FORMS\\", "A"}, {""}, PageSettings{}), SaveResult::saved);
    EXPECT_EQ(read("A.FRM"), "\r\n");
    EXPECT_EQ(read("QUILLPAD.DAT"), new_record("A       ", 1, 1, 5, 10, 6, "94/12/25", "94/12/25"));
}

TEST_F(DesignerTest, AnEditedFormsRecordChangesOnlyItsCountWidthPageAndDateChanged) {
    const std::string before = odd_record(std::string("OTHER\0\0\0\0", 9));
    const std::string edit = odd_record(std::string("EDIT\0junk", 9));
    const std::string again = odd_record(std::string("edit    \0", 9));
    write("QUILLPAD.DAT", before + edit + again);
    write("EDIT.FRM", "old text\r\n");
    ASSERT_EQ(form_save(place, {"ab", "cde", ""}, PageSettings{2, 15, 6}), SaveResult::saved);
    EXPECT_EQ(read("EDIT.FRM"), "ab\r\ncde\r\n\r\n");
    std::string expected = edit;
    expected.replace(9, 10, le16(3) + le16(4) + le16(2) + le16(15) + le16(6));
    expected.replace(80, 9, std::string("94/12/25\0", 9));
    // The second record of the name is not the form's: it stays as it was.
    EXPECT_EQ(read("QUILLPAD.DAT"), before + expected + again);

    // What it opens: the lines and the record's page settings.
    OpenedForm opened;
    ASSERT_EQ(form_open(place, opened), OpenResult::opened);
    EXPECT_EQ(opened.lines, (FormLines{"ab", "cde", ""}));
    EXPECT_EQ(opened.page, (PageSettings{2, 15, 6}));
    EXPECT_TRUE(opened.on_disk);
    EXPECT_TRUE(opened.catalogued);
}

TEST_F(DesignerTest, AFormThatCannotBeReadOrWrittenIsNotSaved) {
    const std::string catalogue = odd_record(std::string("EDIT\0\0\0\0\0", 9));
    write("QUILLPAD.DAT", catalogue);
    write("EDIT.FRM", "old\r\n");
    std::filesystem::permissions(form_host("EDIT.FRM"), std::filesystem::perms::owner_read);
    EXPECT_EQ(form_save(place, {"new"}, PageSettings{}), SaveResult::form_not_written);
    EXPECT_EQ(read("EDIT.FRM"), "old\r\n");
    EXPECT_EQ(read("QUILLPAD.DAT"), catalogue);
    std::filesystem::permissions(form_host("EDIT.FRM"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(form_host("QUILLPAD.DAT"), std::filesystem::perms::owner_read);
    EXPECT_EQ(form_save(place, {"new"}, PageSettings{}), SaveResult::catalogue_not_written);
    EXPECT_EQ(read("EDIT.FRM"), "old\r\n") << "put back";
    EXPECT_EQ(read("QUILLPAD.DAT"), catalogue);
    EXPECT_EQ(pt::scratch_files_left(), 0);
}

// Another user's program holds the catalogue's lock: the save waits for it, and giving the wait
// up saves nothing.
TEST_F(DesignerTest, ASaveWaitsForAnotherUsersLockAndGivingUpSavesNothing) {
    const std::string catalogue = odd_record(std::string("EDIT\0\0\0\0\0", 9));
    write("QUILLPAD.DAT", catalogue);
    write("EDIT.FRM", "old\r\n");
    harness::LockHolder other(QP_LOCK_HOLDER, {form_host("QUILLPAD.DAT")});
    ASSERT_TRUE(other.holding());
    std::vector<std::string> waits;
    platform::set_lock_wait_hook([&](platform::LockWait state, const std::string& shown) {
        if (state == platform::LockWait::begin) waits.push_back(shown);
        return state != platform::LockWait::poll;
    });
    EXPECT_EQ(form_save(place, {"new"}, PageSettings{}), SaveResult::in_use);
    platform::set_lock_wait_hook({});
    EXPECT_EQ(waits, std::vector<std::string>{"QUILLPAD.DAT"});
    EXPECT_EQ(read("EDIT.FRM"), "old\r\n");
    EXPECT_EQ(read("QUILLPAD.DAT"), catalogue);
    other.release();
    EXPECT_EQ(form_save(place, {"new"}, PageSettings{}), SaveResult::saved);
    EXPECT_EQ(read("EDIT.FRM"), "new\r\n");
}

// Each file call of a save failed in turn, once and from then on, and a real kill of the process
// there, for a new form and an edited one. The
// form and its record are afterwards both as they were or both saved, or the new form stands
// with its old record (a stop between the two replaces); never a part of a file. Then the user's
// next step: the form opens whole, and saving again saves both.
TEST_F(DesignerTest, EveryFileCallOfASaveFailingLeavesBothFilesWholeAndTheNextSaveSavesBoth) {
    const std::string others = odd_record(std::string("OTHER\0\0\0\0", 9));
    const FormLines lines{"\xDA\xC4\xBF", "\xC0\xC4\xD9"};
    const std::string new_text = "\xDA\xC4\xBF\r\n\xC0\xC4\xD9\r\n";
    for (const bool edited : {false, true}) {
        const std::string old_text = edited ? "old\r\n" : "";
        const std::string old_catalogue = others + (edited ? odd_record(std::string("EDIT\0\0\0\0\0", 9)) : "");
        auto reset = [&] {
            platform::faults_clear();
            std::filesystem::remove(form_host("EDIT.FRM"));
            // What a killed run left for the sweep of stale scratch files.
            for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(form_host("EDIT.FRM")).parent_path()))
                if (e.path().filename().string().rfind(".qp-scratch", 0) == 0) std::filesystem::remove(e.path());
            if (edited) write("EDIT.FRM", old_text);
            write("QUILLPAD.DAT", old_catalogue);
        };
        reset();
        platform::faults_set({});
        ASSERT_EQ(form_save(place, lines, PageSettings{}), SaveResult::saved);
        const long calls = platform::faults_call_count();
        const std::string new_catalogue = read("QUILLPAD.DAT");
        ASSERT_GT(calls, 5);
        // Failed once, failed from then on, and a real kill of a child process at the call.
        for (const int stop : {0, 1, 2}) {
            const bool from_then_on = stop != 0, killed = stop == 2;
            for (long n = 1; n <= calls + 1; ++n) {
                SCOPED_TRACE((edited ? "edited, call " : "new, call ") + std::to_string(n) +
                             (killed ? " killed" : from_then_on ? " on" : ""));
                reset();
                platform::FaultPlan plan;
                SaveResult r = SaveResult::saved;
                if (killed) {
                    pt::run_killed_at(n, [&] { form_save(place, lines, PageSettings{}); });
                } else {
                    plan.fail_call = n;
                    plan.fail_from_then_on = from_then_on;
                    platform::faults_set(plan);
                    r = form_save(place, lines, PageSettings{});
                    platform::faults_clear();
                }
                const std::string text = exists("EDIT.FRM") ? read("EDIT.FRM") : "";
                const std::string catalogue = read("QUILLPAD.DAT");
                const bool old_pair = text == old_text && catalogue == old_catalogue;
                const bool new_pair = text == new_text && catalogue == new_catalogue;
                const bool stopped_between = from_then_on && text == new_text && catalogue == old_catalogue;
                EXPECT_TRUE(old_pair || new_pair || stopped_between) << text << " / " << catalogue.size();
                if (!killed) {
                    EXPECT_EQ(r == SaveResult::saved, new_pair);
                    // (A killed process's own scratch file waits for the sweep of stale ones.)
                    EXPECT_EQ(pt::scratch_files_left(), 0);
                }

                OpenedForm opened;
                ASSERT_EQ(form_open(place, opened), OpenResult::opened);
                EXPECT_TRUE(opened.lines == lines || form_file_bytes(opened.lines) == (edited ? old_text : "\r\n"));
                ASSERT_EQ(form_save(place, lines, PageSettings{}), SaveResult::saved);
                EXPECT_EQ(read("EDIT.FRM"), new_text);
                std::string after = read("QUILLPAD.DAT");
                // A new form left without its record is saved as a form on disk: created is then
                // its file's date, which the test clock does not fix.
                if (stopped_between && !edited) after.replace(others.size() + 71, 8, "94/12/25");
                EXPECT_TRUE(after == new_catalogue);
            }
        }
    }
}
