// Copy, move and delete of tagged forms on fixture directories: both directories compared whole
// afterwards, the questions answered each way, the destination's 100-record limit, the stop
// question, refused destinations and hostile tag-list lines.
#include "tests/suite/manager/transfer_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "common/safe_file.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "screen/drive_prompt.h"

using namespace common;
using namespace screen;

namespace {

const std::string not_found_r = "File not found 'R       ' ... Press any key to continue";
const std::string overwrite = "  File already exists, Overwrite (Y/N) ? ";
const std::string full = " FormSet to copy to is full... Press any key to continue";

DirectoryPicture without(DirectoryPicture p, std::initializer_list<const char*> names) {
    for (const char* n : names) p.erase(n);
    return p;
}

}  // namespace

TEST_F(TransferTest, CopyTakesEachFileSetWithItsRecordAndLeavesTheSourceAlone) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "Q", "R", "S       ", "t"});
    // The destination is made; R has no file and is reported once.
    EXPECT_EQ(to(TransferKind::copy, "C:\\DEST", {'x'}), TransferResult::done);
    EXPECT_EQ(source(), before);
    const DirectoryPicture d = destination();
    EXPECT_EQ(without(d, {"QUILLPAD.DAT"}),
              without(before, {"QUILLPAD.DAT", "T.LST"}));
    // Records in the order copied, byte for byte; S (on disk only) and R (not copied) have none.
    EXPECT_EQ(d.at("QUILLPAD.DAT"), record_of(before.at("QUILLPAD.DAT"), "P") +
                                        record_of(before.at("QUILLPAD.DAT"), "Q") +
                                        record_of(before.at("QUILLPAD.DAT"), "T"));
    EXPECT_EQ(times_shown(not_found_r), 1u);
    EXPECT_TRUE(was_shown(" Copy tagged forms to :"));
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(TransferTest, MoveRemovesWhatReachedTheDestinationAndKeepsTheRest) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "Q", "R", "S", "T"});
    EXPECT_EQ(to(TransferKind::move, "C:\\DEST\\", {'x'}), TransferResult::done);
    const DirectoryPicture s = source();
    // P, Q and T moved with their records; R stays in the catalogue; S, on disk only, has no record
    // to remove and stays too. T.LST, without a T.TAB, is not part of T's set: it stays, uncopied.
    EXPECT_EQ(without(s, {"QUILLPAD.DAT"}), without(before, {"QUILLPAD.DAT", "P.FRM", "P.TAB", "P.LST",
                                                              "Q.FRM", "Q.TAB", "T.FRM"}));
    EXPECT_EQ(s.at("QUILLPAD.DAT"), record_of(before.at("QUILLPAD.DAT"), "R"));
    const DirectoryPicture d = destination();
    EXPECT_EQ(without(d, {"QUILLPAD.DAT"}),
              without(before, {"QUILLPAD.DAT", "R.FRM", "T.LST"}));
    EXPECT_EQ(d.at("QUILLPAD.DAT"), record_of(before.at("QUILLPAD.DAT"), "P") +
                                        record_of(before.at("QUILLPAD.DAT"), "Q") +
                                        record_of(before.at("QUILLPAD.DAT"), "T"));
}

TEST_F(TransferTest, OverwriteQuestionIsAskedPerFileAndOnlyEnterWithYesReplaces) {
    struct Case {
        const char* what;
        std::vector<int> answers;  // three questions: .LST, .TAB, .FRM
        bool replaced;
    };
    const Case cases[] = {
        {"Y Enter each time", {'Y', key_enter, 'y', key_enter, 'Y', key_enter}, true},
        {"N Enter", {'N', key_enter, 'N', key_enter, 'N', key_enter}, false},
        {"Y then Esc", {'Y', key_esc, 'Y', key_esc, 'Y', key_esc}, false},
        {"Enter on the blank", {key_enter, key_enter, key_enter}, false},
    };
    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == TransferKind::move ? " (move)" : " (copy)"));
            std::filesystem::remove_all(host("FORMS"));
            std::filesystem::remove_all(host("DEST"));
            std::filesystem::create_directory(host("FORMS"));
            std::filesystem::create_directory(host("DEST"));
            standard_forms();
            const std::string old_record = record_bytes({"P", 3, "OLD"});
            const std::string other = record_bytes({"Z", 0});
            for (const char* f : {"P.FRM", "P.TAB", "P.LST"})
                std::ofstream(host(std::string("DEST/") + f), std::ios::binary) << "old " << f;
            std::ofstream(host("DEST/QUILLPAD.DAT"), std::ios::binary) << other + old_record + other;
            const DirectoryPicture before = source(), dest_before = destination();
            tag({"P"});
            shown.clear();
            pt::keys_push_text("C:\\DEST");
            push_keys({key_enter});
            for (int k : c.answers) push_key_codes({k});
            EXPECT_EQ(forms_transfer(kind, dir, prompts), TransferResult::done);
            // Each of the three questions took its answer.
            EXPECT_TRUE(was_shown(overwrite));
            EXPECT_EQ(pt::keys_left(), 0u);
            const DirectoryPicture d = destination();
            if (c.replaced) {
                for (const char* f : {"P.FRM", "P.TAB", "P.LST"}) EXPECT_EQ(d.at(f), before.at(f)) << f;
                // Replaced in place: the record count stays.
                EXPECT_EQ(d.at("QUILLPAD.DAT"), other + record_of(before.at("QUILLPAD.DAT"), "P") + other);
            } else {
                EXPECT_EQ(d, dest_before);
            }
            // A move removes P only when all of it reached the destination.
            if (kind == TransferKind::move && c.replaced) {
                EXPECT_FALSE(exists("P.FRM"));
                EXPECT_EQ(record_of(read("QUILLPAD.DAT"), "P"), "");
            } else {
                EXPECT_EQ(source(), before);
            }
        }
    }
}

TEST_F(TransferTest, DestinationCatalogueStopsAtOneHundredRecords) {
    standard_forms();
    std::filesystem::create_directory(host("DEST"));
    std::string ninety_nine;
    for (int i = 0; i < 99; ++i) ninety_nine += record_bytes({"F" + std::to_string(i)});
    std::ofstream(host("DEST/QUILLPAD.DAT"), std::ios::binary) << ninety_nine;
    tag({"P", "Q"});
    // 99: P is copied, then the limit stops the loop.
    EXPECT_EQ(to(TransferKind::copy, "C:\\DEST", {'x'}), TransferResult::done);
    EXPECT_TRUE(was_shown(full));
    EXPECT_TRUE(std::filesystem::exists(host("DEST/P.FRM")));
    EXPECT_FALSE(std::filesystem::exists(host("DEST/Q.FRM")));
    const std::string hundred = ninety_nine + record_of(read("QUILLPAD.DAT"), "P");
    EXPECT_EQ(destination().at("QUILLPAD.DAT"), hundred);

    // 100: refused before anything is copied, and a move then changes nothing either.
    const DirectoryPicture before = source(), dest_before = destination();
    shown.clear();
    tag({"Q"});
    EXPECT_EQ(to(TransferKind::move, "C:\\DEST", {'x'}), TransferResult::failed);
    EXPECT_TRUE(was_shown(full));
    EXPECT_EQ(source(), before);
    EXPECT_EQ(destination(), dest_before);
}

TEST_F(TransferTest, EscDuringTheCopyAsksWhetherToStop) {
    struct Case {
        std::vector<int> typed;  // waiting when P is done
        bool q_copied;
    };
    const Case cases[] = {
        {{key_esc, 'c', 'C'}, true},
        {{key_esc, 'c', key_esc}, false},
        // A key typed before the Esc does not hide it; it goes with the Esc.
        {{'x', key_esc, key_esc}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        std::filesystem::remove_all(host("DEST"));
        standard_forms();
        tag({"P", "Q"});
        shown.clear();
        pt::keys_push_text("C:\\DEST");
        push_keys({key_enter});
        for (int k : c.typed) push_key_codes({k});
        EXPECT_EQ(forms_transfer(TransferKind::copy, dir, prompts), TransferResult::done);
        EXPECT_TRUE(was_shown(" Press ESC to stop copying of 'C' to continue..."));
        EXPECT_TRUE(std::filesystem::exists(host("DEST/P.FRM")));
        EXPECT_EQ(std::filesystem::exists(host("DEST/Q.FRM")), c.q_copied);
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(TransferTest, DeleteAllRemovesRecordsAndFilesOfCataloguedForms) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "R", "S"});
    EXPECT_EQ(erase(2), TransferResult::done);
    const DirectoryPicture s = source();
    // R had no file (no error); S is on disk only and not in the catalogue, so it stays.
    EXPECT_EQ(without(s, {"QUILLPAD.DAT"}), without(before, {"QUILLPAD.DAT", "P.FRM", "P.TAB", "P.LST"}));
    EXPECT_EQ(s.at("QUILLPAD.DAT"),
              record_of(before.at("QUILLPAD.DAT"), "Q") + record_of(before.at("QUILLPAD.DAT"), "T"));
}

TEST_F(TransferTest, ConfirmEachFormAsksPerFormAndEscChangesNothing) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "Q", "R"});
    // A mode other than 1 or 2 asks again; then 1 for P, 3 (asked again) and 2 for Q, 1 for R.
    push_keys({'7', key_enter});
    EXPECT_EQ(erase(1, {'1', key_enter, '3', key_enter, '2', key_enter, '1', key_enter}), TransferResult::done);
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_TRUE(was_shown(" 1=Confirm each form  2=Delete All  ESC=Exit"));
    EXPECT_TRUE(was_shown(" (FORM: P       ) 1=Delete this file  2=Skip  ESC=Exit :"));
    EXPECT_TRUE(was_shown(" (FORM: Q       ) 1=Delete this file  2=Skip  ESC=Exit :"));
    const DirectoryPicture s = source();
    EXPECT_EQ(without(s, {"QUILLPAD.DAT"}), without(before, {"QUILLPAD.DAT", "P.FRM", "P.TAB", "P.LST"}));
    EXPECT_EQ(s.at("QUILLPAD.DAT"),
              record_of(before.at("QUILLPAD.DAT"), "Q") + record_of(before.at("QUILLPAD.DAT"), "T"));

    // Esc at the second question, after the first form was confirmed: neither its files nor its
    // record go, so the catalogue never names a form the disk lost.
    // The answers are typed once the first question is up: an Esc typed ahead while the tagged
    // forms are gone through would be taken there as the stop key.
    const DirectoryPicture now = source();
    tag({"Q", "T"});
    pt::on_key_read([this] {
        shown.push_back(pt::screen_row_text(24));
        if (shown.back().starts_with(" (FORM: Q") && pt::keys_left() == 0) push_keys({'1', key_enter, key_esc});
    });
    EXPECT_EQ(erase(1), TransferResult::done);
    EXPECT_TRUE(was_shown(" (FORM: T       ) 1=Delete this file  2=Skip  ESC=Exit :"));
    EXPECT_EQ(source(), now);
    EXPECT_FALSE(std::filesystem::exists(host("FORMS/QUILLPAD.$$W")));
}

TEST_F(TransferTest, DeletingEveryRecordLeavesNoCatalogue) {
    write("QUILLPAD.DAT", records({{"P"}}));
    write("P.FRM", "p");
    tag({"P"});
    EXPECT_EQ(erase(2), TransferResult::done);
    EXPECT_TRUE(source().empty());
}

TEST_F(TransferTest, RefusalsAndNothingToDo) {
    standard_forms();
    const DirectoryPicture before = source();
    // Esc at the prompts does nothing.
    push_keys({key_esc});
    EXPECT_EQ(forms_transfer(TransferKind::copy, dir, prompts), TransferResult::done);
    push_keys({key_esc});
    EXPECT_EQ(forms_transfer(TransferKind::erase, dir, prompts), TransferResult::done);
    // No tag list.
    EXPECT_EQ(to(TransferKind::copy, "C:\\DEST", {'x'}), TransferResult::failed);
    EXPECT_TRUE(was_shown(" No tagged files exist for this operation... Press any key to continue"));
    // A destination that cannot be made (its parent is missing) or typed blank.
    tag({"P"});
    shown.clear();
    EXPECT_EQ(to(TransferKind::copy, "C:\\NO\\SUCH", {'x'}), TransferResult::failed);
    EXPECT_EQ(to(TransferKind::copy, "", {'x'}), TransferResult::failed);
    EXPECT_EQ(times_shown("Invalid directory name.... Press any key to continue"), 2u);
    // A directory without a catalogue: nothing is done and nothing shown.
    std::filesystem::create_directory(host("BARE"));
    std::ofstream(host("BARE/P.FRM")) << "p";
    shown.clear();
    pt::keys_push_text("C:\\DEST");
    push_keys({key_enter});
    EXPECT_EQ(forms_transfer(TransferKind::copy, "C:\\BARE\\", prompts), TransferResult::failed);
    EXPECT_FALSE(std::filesystem::exists(host("DEST/P.FRM")));
    EXPECT_EQ(source(), before);
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(TransferTest, ADeviceOrAFileAsDestinationIsRefusedOnce) {
    standard_forms();
    write("NOTES.TXT", "a file, not a directory");
    const DirectoryPicture before = source();
    tag({"P", "Q"});
    // Every entry of C:\ and C:\FORMS, directories too.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const std::string& d : {env.host_dir('C'), host("FORMS")})
            for (const auto& e : std::filesystem::directory_iterator(d)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const DirectoryPicture root_before = picture(env.host_dir('C'));
    const std::vector<std::string> entries_before = entries();
    for (const char* spelling : {"NUL", "con", "PRN", "LPT1", "AUX", "C:\\NUL", "nul.txt", "C:\\FORMS\\AUX\\",
                                 "C:\\FORMS\\NOTES.TXT"}) {
        for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
            shown.clear();
            EXPECT_EQ(to(kind, spelling, {'x'}), TransferResult::failed) << spelling;
            EXPECT_EQ(times_shown("Invalid directory name.... Press any key to continue"), 1u) << spelling;
            EXPECT_FALSE(was_shown("Disk is full")) << spelling;
            EXPECT_EQ(source(), before) << spelling;
            EXPECT_EQ(picture(env.host_dir('C')), root_before) << spelling;
            EXPECT_EQ(entries(), entries_before) << spelling;
            EXPECT_EQ(pt::keys_left(), 0u) << spelling;
        }
    }
}

TEST_F(TransferTest, TheFormsDirectoryItselfIsNoDestinationHoweverItIsWritten) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "Q", "S"});
    for (const char* spelling : {"C:\\FORMS", "c:\\forms\\", "C:\\FORMS\\.", "C:\\FORMS\\..\\FORMS", "\\FORMS",
                                 "FORMS", ".\\FORMS\\"}) {
        shown.clear();
        EXPECT_EQ(to(TransferKind::move, spelling, {'x'}), TransferResult::failed) << spelling;
        EXPECT_TRUE(was_shown(" Forms cannot be copied onto themselves")) << spelling;
        EXPECT_EQ(source(), before) << spelling;
    }
    // Another drive letter onto the forms directory, or onto the drive above it.
    platform::drive_map('D', host("FORMS"));
    platform::drive_map('E', env.host_dir('C'));
    for (const char* spelling : {"D:\\", "d:", "D:\\.", "E:\\FORMS", "e:\\forms\\"}) {
        shown.clear();
        EXPECT_EQ(to(TransferKind::move, spelling, {'x'}), TransferResult::failed) << spelling;
        EXPECT_TRUE(was_shown(" Forms cannot be copied onto themselves")) << spelling;
        EXPECT_EQ(source(), before) << spelling;
    }
    platform::drive_map('D', "");
    platform::drive_map('E', "");
    // With the forms directory current, ".\" is the same directory too.
    ASSERT_EQ(platform::change_directory("C:\\FORMS"), 0);
    EXPECT_EQ(to(TransferKind::move, ".\\", {'x'}), TransferResult::failed);
    EXPECT_EQ(source(), before);
}

TEST_F(TransferTest, TagListLinesThatAreNoPlainFormNameTouchNothing) {
    // A sentinel form beside the forms directory, named by a record of the catalogue too.
    write("QUILLPAD.DAT", records({{"P"}, {"..\\SENT"}, {"C:SENT"}, {"SENT"}}));
    write("P.FRM", "p");
    std::ofstream(host("SENT.FRM"), std::ios::binary) << "sentinel";
    std::ofstream(host("SENT.TAB"), std::ios::binary) << "sentinel tab";
    std::filesystem::create_directory(host("DEST"));
    const std::vector<std::string> hostile = {
        "..\\SENT", "../SENT", "C:SENT", "C:\\SENT", "\\SENT", "/SENT", "..", ".", "SENT.FRM", "SE NT",
        "SENT\x01", "\x1bSENT", "SENTINELS", "CON", "NUL", "PRN", "LPT1", "*", "S?NT", "SE|NT", "SE+NT",
        "SE(NT", "SE:NT"};
    const DirectoryPicture root_before = picture(env.host_dir('C'));
    for (const std::string& line : hostile) {
        for (const TransferKind kind : {TransferKind::copy, TransferKind::move, TransferKind::erase}) {
            tag({line, "P"});
            EXPECT_EQ(kind == TransferKind::erase ? erase(2) : to(kind, "C:\\DEST"), TransferResult::done) << line;
            EXPECT_EQ(picture(env.host_dir('C')).count("SENT.FRM"), 1u) << line;
            EXPECT_EQ(picture(env.host_dir('C')).at("SENT.FRM"), "sentinel") << line;
            EXPECT_EQ(picture(env.host_dir('C')).at("SENT.TAB"), "sentinel tab") << line;
            EXPECT_EQ(without(destination(), {"QUILLPAD.DAT", "P.FRM"}), DirectoryPicture{}) << line;
            // The hostile records stay whatever the operation.
            const std::string cat = read("QUILLPAD.DAT");
            for (const char* r : {"..\\SENT", "C:SENT", "SENT"}) EXPECT_NE(record_of(cat, r), "") << line << r;
            // Put P back for the next round.
            if (!exists("P.FRM")) {
                write("P.FRM", "p");
                write("QUILLPAD.DAT", records({{"P"}}) + cat);
            }
            std::filesystem::remove_all(host("DEST"));
            std::filesystem::create_directory(host("DEST"));
        }
    }
    EXPECT_EQ(picture(env.host_dir('C')).at("SENT.FRM"), root_before.at("SENT.FRM"));
}

TEST_F(TransferTest, ADisketteDriveThatIsNotReadyAsksAndTheCopyGoesOnAfterARetry) {
    standard_forms();
    tag({"P"});
    drive_error_install();
    const std::string prompt = "Drive A not ready(Press any key to retry, 'ESC' to Exit...)";
    pt::on_key_read([&] {
        shown.push_back(pt::screen_row_text(24));
        if (shown.back().compare(0, prompt.size(), prompt) == 0) platform::faults_clear();  // door closed
    });
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    EXPECT_EQ(to(TransferKind::copy, "A:\\", {'x'}), TransferResult::done);
    platform::set_critical_hook({});
    EXPECT_TRUE(was_shown(prompt));
    const DirectoryPicture a = picture(env.host_dir('A'));
    for (const char* f : {"P.FRM", "P.TAB", "P.LST"}) EXPECT_EQ(a.at(f), source().at(f)) << f;
    EXPECT_EQ(a.at("QUILLPAD.DAT"), record_of(read("QUILLPAD.DAT"), "P"));
}

// The drive goes away while the catalogue is written anew (after the question about P): the
// drive prompt's retry writes it, and only then are P's files deleted.
TEST_F(TransferTest, ADriveNotReadyWhileTheCatalogueIsWrittenIsRetried) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P"});
    drive_error_install();
    const std::string question = " (FORM: P       ) 1=Delete this file  2=Skip  ESC=Exit :";
    const std::string prompt = "Drive C not ready(Press any key to retry, 'ESC' to Exit...)";
    pt::on_key_read([&] {
        shown.push_back(pt::screen_row_text(24));
        platform::FaultPlan plan;
        if (shown.back().compare(0, question.size(), question) == 0) plan.drives_not_ready = "C";
        platform::faults_set(plan);  // the door opens at the question and is closed at the prompt
    });
    EXPECT_EQ(erase(1, {'1', key_enter, 'x'}), TransferResult::done);
    platform::faults_clear();
    platform::set_critical_hook({});
    EXPECT_TRUE(was_shown(prompt));
    EXPECT_EQ(pt::keys_left(), 0u);
    const DirectoryPicture s = source();
    EXPECT_EQ(without(s, {"QUILLPAD.DAT"}), without(before, {"QUILLPAD.DAT", "P.FRM", "P.TAB", "P.LST"}));
    const std::string cat = before.at("QUILLPAD.DAT");
    EXPECT_EQ(s.at("QUILLPAD.DAT"), record_of(cat, "Q") + record_of(cat, "R") + record_of(cat, "T"));
}

// A catalogue that may not be written stays as it is, with its forms' files, also when the delete
// would remove its last record.
TEST_F(TransferTest, AReadOnlyCatalogueKeepsItsRecordsAndTheirFiles) {
    for (const auto& names : std::vector<std::vector<std::string>>{{"P"}, {"P", "Q"}}) {
        std::string catalogue;
        for (const auto& n : names) catalogue += record_bytes({n});
        write("QUILLPAD.DAT", catalogue);
        for (const auto& n : names) write(n + ".FRM", n);
        ASSERT_EQ(::chmod(host("FORMS/QUILLPAD.DAT").c_str(), 0444), 0);
        const DirectoryPicture before = source();
        tag(names);
        shown.clear();
        EXPECT_EQ(erase(2, {'x'}), TransferResult::failed);
        EXPECT_TRUE(was_shown(" Error writing to quillpad.dat file")) << names.size();
        EXPECT_EQ(source(), before) << names.size();
        ASSERT_EQ(::chmod(host("FORMS/QUILLPAD.DAT").c_str(), 0644), 0);
    }
}

// A copy is not forced to disk file by file; a move forces its copies together before a source
// goes, and when that fails it removes nothing: every form stays in the source as it was.
TEST_F(TransferTest, AMoveWhoseCopiesCannotBeForcedToDiskRemovesNothing) {
    standard_forms();
    const DirectoryPicture before = source();
    tag({"P", "Q"});
    platform::FaultPlan plan;
    plan.fail_commit = true;
    platform::faults_set(plan);
    EXPECT_EQ(to(TransferKind::move, "C:\\DEST\\", {'x'}), TransferResult::failed);
    platform::faults_clear();
    EXPECT_EQ(source(), before);
    EXPECT_TRUE(was_shown("Disk is full. Function Aborted... Press any key to continue"));
    const DirectoryPicture d = destination();
    for (const char* f : {"P.FRM", "P.TAB", "P.LST", "Q.FRM", "Q.TAB"}) EXPECT_EQ(d.at(f), before.at(f)) << f;

    // A copy never forces anything, so the same plan does not stop it.
    platform::faults_set(plan);
    EXPECT_EQ(to(TransferKind::copy, "C:\\OTHER\\", {}), TransferResult::done);
    platform::faults_clear();
    EXPECT_EQ(picture(host("OTHER")).count("P.FRM"), 1u);
}
