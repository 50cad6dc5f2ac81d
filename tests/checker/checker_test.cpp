// qpcheck on damaged fixtures built byte by byte from the files' layouts: what it finds, what
// --repair writes, that a second check is clean, that the programs' readers take the repaired files,
// and that a repair failed at any file call loses nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checker/check_directory.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "printer_files/table_file.h"
#include "suite/catalogue/catalogue.h"
#include "tests/harness/child_process.h"
#include "tests/harness/host_files.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

using namespace catalogue;

namespace {

namespace fs = std::filesystem;

// Low byte first: word(124) is 7C 00 and word(-1) is FF FF. The braces list two characters, so a
// zero byte counts towards the length instead of ending the string.
std::string word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// A catalogue record: the 9 name bytes as given (NULs after a shorter text), then the layout's
// fields.
std::string cat_record(const std::string& name, const std::string& created = "94/12/01",
                       const std::string& changed = "95/01/02") {
    // The offsets must fill exactly 799 bytes: the name at 0, five words from 9, 25 words from 21,
    // the dates at 71 and 80, ten 11-byte entries from 89 and 100 six-byte entries from 199 (199 +
    // 600 = 799). Each replace swaps equal lengths, since a longer or shorter piece would shift
    // all that follows. A ninth name character takes the place of the terminating zero, which is
    // how KEEPKEEPX becomes an unterminated name.
    std::string r(799, '\0');
    r.replace(0, name.size(), name);
    r.replace(9, 2, word(3));
    r.replace(11, 2, word(26));
    r.replace(13, 2, word(5));
    r.replace(15, 2, word(10));
    r.replace(17, 2, word(6));
    // Seven words in use, 9, 19 and so on up to 69; the other eighteen hold -1.
    for (int i = 0; i < 25; ++i) r.replace(21 + 2 * i, 2, word(i < 7 ? 9 + 10 * i : -1));
    r.replace(71, created.size(), created);
    r.replace(80, changed.size(), changed);
    for (int i = 0; i < 10; ++i) r.replace(89 + 11 * i, 10, std::string(10, ' '));
    for (int i = 0; i < 100; ++i) r.replace(199 + 6 * i, 4, "\xFF\xFF\xFF\xFF");
    return r;
}

// A printer record: name, controls slot, features.
std::string printer(const std::string& name, int slot) {
    // The layout adds up to 129 bytes: the name in 0..29, the slot at 30, a word at 31 and eight
    // 12-byte entries from 33 (33 + 8 * 12 = 129). A name longer than 30 characters would be
    // overwritten by the slot byte.
    std::string r(129, '\0');
    r.replace(0, name.size(), name);
    r[30] = static_cast<char>(slot);
    r.replace(31, 2, word(0x0311));
    // The explicit length keeps the blanks and the dot behind the zero byte. Without it the piece
    // would end at "Attr" and the record would come out short.
    for (int k = 0; k < 8; ++k) r.replace(33 + 12 * k, 12, std::string("Attr\0      .", 12));
    return r;
}

// A section: the 54-byte head (mark 26), an Initialize code, a redefinition, the end mark.
std::string section(char code) {
    // The damage cases cut sections at fixed places: the head ends at 54, the Initialize code at
    // 58, the redefinition at 62, and the end mark makes 63. So substr(0, 58) keeps the head and
    // the Initialize code and drops the rest.
    std::string s = word(26) + std::string(52, '\0');
    s += std::string("\x00\x02\x1B", 3) + code;
    s += std::string("\xFF\x9B\x63\x01", 4);
    s += '\xFE';
    return s;
}

// quillpad.cfg: the count, 61 slot words (the used ones pointing at the sections in order), the
// sections.
std::string controls(const std::vector<std::string>& sections) {
    std::string head = word(static_cast<int>(sections.size()));
    std::string body;
    // Slot words hold offsets from the start of the file, so the first section stands behind the
    // count and the slots, at 2 + 2 * 61 = 124. With 63-byte sections the second stands at 187.
    long at = 2 + 2 * 61;
    for (const std::string& s : sections) {
        head += word(static_cast<int>(at));
        body += s;
        at += static_cast<long>(s.size());
    }
    // Zero marks an unused slot. The padding keeps the head at 124 bytes for any number of
    // sections up to 61, which the offsets above depend on.
    head += std::string(2 * (61 - sections.size()), '\0');
    return head + body;
}

// Slots count from 1, so these two records use the first and second slot words of
// two_printers_cfg. The two functions have to change together, or the pair is no longer sound.
std::string two_printers_tbl() { return printer("Laser", 1) + printer("Dot matrix", 2); }
std::string two_printers_cfg() { return controls({section('E'), section('@')}); }

// Each test gets an empty scratch directory mapped as drive D, because the checker and the
// programs' readers take DOS paths while the tests place and compare the bytes through host paths.
class Checker : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"qp-check"};

    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        platform::drive_map('D', scratch.path().string());
    }
    // Runs also when an ASSERT ends a test early, so a fault plan or a drive change never reaches
    // the next test. The faults go first, so that no planned failure can hit the steps after it.
    void TearDown() override {
        platform::faults_clear();
        platform::set_current_drive('C');
        platform::drive_map('D', "");
    }
    // Without the argument the call only looks; with true it also repairs. Both directory
    // arguments name the same place, so every fixture file lies in one directory.
    checker::Report check(bool repair = false) {
        checker::CheckOptions options;
        options.repair = repair;
        return checker::check_directory("D:\\", "D:\\", options);
    }
    // A missing file reads as "<missing>", which no fixture holds, so a comparison fails with a
    // readable message instead of stopping the test.
    std::string file(const std::string& name) { return scratch.read(name).value_or("<missing>"); }
};

// The file name must match exactly, and findings give it in upper case even when the fixture wrote
// "OLD.set". The text may stand in the problem or in the place, but a match in the repair wording
// does not count.
bool mentions(const checker::Findings& findings, const std::string& file, const std::string& text) {
    for (const auto& f : findings)
        if (f.file == file && (f.problem.find(text) != std::string::npos || f.where.find(text) != std::string::npos))
            return true;
    return false;
}

// One line for each finding, used as the message of a failed expectation so that the log shows
// what the checker did report.
std::string all_of(const checker::Findings& findings) {
    std::string out;
    for (const auto& f : findings) out += f.file + ": " + f.where + ": " + f.problem + "; " + f.repair + "\n";
    return out;
}

}  // namespace

// Each kind of damage, as the file layouts make it: what is found, whether --repair mends it, what
// the mended file holds.
TEST_F(Checker, EachKindOfDamageIsFoundAndTheRepairableOnesAreMended) {
    // The sound record beside the damage. Repairs of the catalogue have to give it back byte for
    // byte.
    const std::string keep = cat_record("KEEPKEEP");
    const std::string good_tbl = two_printers_tbl(), good_cfg = two_printers_cfg();
    // In the cut controls file the second slot says 200, but the file ends at 124 + 63 = 187; the
    // repair zeroes that slot, leaves the count at 2 and drops the printer that used it. In the
    // section cases the repair keeps the first 58 bytes and adds an end mark, so what follows an
    // unknown tag is lost. The settings "7101" become "1101", as 7 is no monitor value. Where a
    // repairable case lists no files after the repair, as with settings cut short, only the
    // status, the kept original and the second check are tested.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* file;     // the finding's file
        const char* finding;  // text in its problem
        bool repairable;
        std::vector<std::pair<std::string, std::string>> after;  // files after --repair
    } cases[] = {
        {"a partial last record", {{"QUILLPAD.DAT", keep + cat_record("MEMO").substr(0, 100)}, {"KEEPKEEP.FRM", "x"}},
         "QUILLPAD.DAT", "partial record of 100 bytes", true, {{"QUILLPAD.DAT", keep}}},
        {"records appended after a partial record",
         {{"QUILLPAD.DAT", keep + cat_record("MEMO").substr(0, 100) + cat_record("LEDGER")}, {"KEEPKEEP.FRM", "x"},
          {"LEDGER.FRM", "x"}},
         "QUILLPAD.DAT", "with whole records appended after it", true,
         {{"QUILLPAD.DAT", keep + cat_record("LEDGER")}}},
        {"a partial record that may stand in two places",
         {{"QUILLPAD.DAT", keep + cat_record("MEMO").substr(0, 700) + cat_record("LEDGER")}, {"KEEPKEEP.FRM", "x"}},
         "QUILLPAD.DAT", "whose place is unclear", false, {}},
        {"an unterminated name", {{"QUILLPAD.DAT", cat_record("KEEPKEEPX")}, {"KEEPKEEP.FRM", "x"}},
         "QUILLPAD.DAT", "has no terminating zero", true, {{"QUILLPAD.DAT", keep}}},
        {"an unterminated name whose plain name is taken",
         {{"QUILLPAD.DAT", keep + cat_record("KEEPKEEPX")}, {"KEEPKEEP.FRM", "x"}},
         "QUILLPAD.DAT", "has no terminating zero", false, {}},
        {"control bytes in a name", {{"QUILLPAD.DAT", cat_record(std::string("ME\x01MO", 5))}, {"MEMO.FRM", "x"}},
         "QUILLPAD.DAT", "holds control bytes", true, {{"QUILLPAD.DAT", cat_record("MEMO    ")}}},
        {"a name that is no file name", {{"QUILLPAD.DAT", cat_record("A*B")}}, "QUILLPAD.DAT", "not a plain form name",
         false, {}},
        {"a date in another format", {{"QUILLPAD.DAT", cat_record("MEMO", "12/25/94")}, {"MEMO.FRM", "x"}},
         "QUILLPAD.DAT", "date created \"12/25/94\"", false, {}},
        {"two records of one name", {{"QUILLPAD.DAT", cat_record("MEMO") + cat_record("memo ")}, {"MEMO.FRM", "x"}},
         "QUILLPAD.DAT", "is record 0's too", false, {}},
        {"a partial printer record", {{"QUILLPAD.TBL", good_tbl + "xyz"}, {"QUILLPAD.CFG", good_cfg}},
         "QUILLPAD.TBL", "partial record of 3 bytes", true, {{"QUILLPAD.TBL", good_tbl}, {"QUILLPAD.CFG", good_cfg}}},
        {"a controls file cut before the second section",
         {{"QUILLPAD.TBL", good_tbl}, {"QUILLPAD.CFG", word(2) + word(124) + word(200) +
                                                            std::string(118, '\0') + section('E')}},
         "QUILLPAD.CFG", "past the end of the file", true,
         {{"QUILLPAD.TBL", printer("Laser", 1)},
          {"QUILLPAD.CFG", word(2) + word(124) + std::string(120, '\0') + section('E')}}},
        {"a record naming a slot the directory lacks",
         {{"QUILLPAD.TBL", good_tbl + printer("Ghost", 9)}, {"QUILLPAD.CFG", good_cfg}},
         "QUILLPAD.TBL", "does not hold", true, {{"QUILLPAD.TBL", good_tbl}, {"QUILLPAD.CFG", good_cfg}}},
        {"a section cut before its end mark",
         {{"QUILLPAD.TBL", printer("Laser", 1)}, {"QUILLPAD.CFG", controls({section('E')}).substr(0, 124 + 54 + 4)}},
         "QUILLPAD.CFG", "ends without its end mark", true,
         {{"QUILLPAD.TBL", printer("Laser", 1)}, {"QUILLPAD.CFG", controls({section('E').substr(0, 58) + "\xFE"})}}},
        {"a section with an unknown tag",
         {{"QUILLPAD.TBL", printer("Laser", 1)},
          {"QUILLPAD.CFG", controls({section('E').substr(0, 58) + "\x50\x01" + section('E').substr(58)})}},
         "QUILLPAD.CFG", "unknown tag", true,
         {{"QUILLPAD.TBL", printer("Laser", 1)}, {"QUILLPAD.CFG", controls({section('E').substr(0, 58) + "\xFE"})}}},
        {"a controls file without its table", {{"QUILLPAD.CFG", good_cfg}}, "QUILLPAD.CFG", "has no", false, {}},
        {"a damaged pair beside whole backups",
         {{"QUILLPAD.TBL", good_tbl}, {"QUILLPAD.CFG", "\x05"}, {"TBL.BAK", good_tbl}, {"CFG.BAK", good_cfg}},
         "QUILLPAD.CFG", "too short for its slot directory", true, {{"QUILLPAD.TBL", good_tbl}, {"QUILLPAD.CFG", good_cfg}}},
        {"a backup table without its controls file", {{"TBL.BAK", good_tbl}}, "TBL.BAK", "has no", false, {}},
        {"settings outside their lists", {{"QP3.SYS", std::string("7101\0\0", 6)}}, "QP3.SYS", "outside their lists", true,
         {{"QP3.SYS", std::string("1101\0\0", 6)}}},
        {"settings cut short", {{"QP3.SYS", "010"}}, "QP3.SYS", "too short", true, {}},
        {"a short quillpad.sys", {{"quillpad.sys", std::string(12, '\0')}}, "QUILLPAD.SYS", "shorter than its 13",
         false, {}},
        {"a FormSet whose count is wrong",
         {{"OLD.set", word(3) + "XaN_" + std::string(4, '\0')}}, "OLD.SET", "counts 3 forms", false, {}},
        {"a FormSet whose catalogue runs past the end",
         {{"OLD.set", word(0) + "XaN_" + word(900) + word(0)}}, "OLD.SET", "runs past the end", false, {}},
        {"a FormSet member cut short",
         {{"OLD.set", word(1) + "XaN_" + std::string(4, '\0') + word(50) + std::string("MEMO.FRM\0ab", 11)}},
         "OLD.SET", "damaged member", false, {}},
        {"a backup without its end entry",
         {{"qpcntrl1.qpb", std::string("QUILLPAD.DAT\0", 13) + keep + std::string("\0\xFAXaN_\xFA\0", 8)}},
         "QPCNTRL1.QPB", "no end entry", false, {}},
        {"a backup that does not start with the catalogue",
         {{"qpcntrl1.qpb", std::string("MEMO.FRM\0x", 10) + std::string("\0\xFAXaN_\xFA\0@END@\0", 14)}},
         "QPCNTRL1.QPB", "does not start with QUILLPAD.DAT", false, {}},
    };
    // Each case runs the same course: check, compare that nothing changed, repair, compare the
    // result, look for the kept originals and check again. A new kind of damage needs only a new
    // row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one directory. A file left by the case before, a .BAK copy included,
        // would add findings of its own or pass for a kept original.
        for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove_all(entry.path());
        for (const auto& [name, bytes] : c.files) ASSERT_TRUE(scratch.write(name, bytes));

        const checker::Report found = check();
        // Status 1 means damage was found. The expected finding is looked up separately, so
        // another kind of damage reported in its place does not pass.
        EXPECT_EQ(checker::report_status(found), 1) << all_of(found.findings);
        EXPECT_TRUE(mentions(found.findings, c.file, c.finding)) << all_of(found.findings);
        // Checking changes nothing.
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(file(name), bytes) << name;

        const checker::Report repaired = check(true);
        // After a repair the status speaks of what is left: 0 when everything was mended, 1 when
        // some damage has to stay for the user to settle.
        EXPECT_EQ(checker::report_status(repaired), c.repairable ? 0 : 1) << all_of(repaired.left);
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(file(name), bytes) << name;
        // Damage that cannot be mended without guessing, such as two records of one name, must
        // leave every file exactly as it was.
        if (!c.repairable) {
            for (const auto& [name, bytes] : c.files) EXPECT_EQ(file(name), bytes) << name;
        }
        // Each original a repair replaced is kept whole under a .BAK name of its own.
        for (const auto& [name, bytes] : c.files) {
            // A file the repair did not touch needs no copy.
            if (file(name) == bytes) continue;
            bool kept = false;
            // An extension that starts with .B is enough, so the test does not depend on the exact
            // name of the copy. That matters where TBL.BAK and CFG.BAK already hold backups; what
            // counts is that some such file has the original's bytes.
            for (const auto& entry : fs::directory_iterator(scratch.path()))
                kept = kept || (entry.path().extension().string().substr(0, 2) == ".B" &&
                                harness::read_file(entry.path()) == bytes);
            EXPECT_TRUE(kept) << name << " was not kept";
        }
        if (c.repairable) {
            // Counts damage and not findings, because notes may remain in a directory that has
            // been mended.
            const checker::Report again = check();
            EXPECT_EQ(checker::damage_count(again.findings), 0) << all_of(again.findings);
        }
    }
}

// Notes are findings that leave the status at 0. The suite's own files come first, as a real
// directory that must show no damage.
TEST_F(Checker, ASoundDirectoryIsCleanAndFormsOutOfStepAreNotes) {
    harness::copy_suite_files(QP_SUITE_DIR, scratch.path());
    const checker::Report demo = check();
    EXPECT_EQ(checker::report_status(demo), 0) << all_of(demo.findings);

    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove_all(entry.path());
    // One mismatch each way: GONE has a record but no form, LOOSE has a form but no record. MEMO
    // has both and must not be mentioned.
    scratch.write("QUILLPAD.DAT", cat_record("MEMO") + cat_record("GONE"));
    scratch.write("MEMO.FRM", "x\r\n");
    scratch.write("LOOSE.FRM", "y\r\n");
    const checker::Report r = check();
    EXPECT_EQ(checker::report_status(r), 0);
    EXPECT_TRUE(mentions(r.findings, "QUILLPAD.DAT", "GONE has no GONE.FRM")) << all_of(r.findings);
    EXPECT_TRUE(mentions(r.findings, "LOOSE.FRM", "not in QUILLPAD.DAT")) << all_of(r.findings);
    // The exact count shows that nothing beyond the two expected notes is reported.
    EXPECT_EQ(r.findings.size(), 2u) << all_of(r.findings);
}

// The repaired files open in the programs' own readers with every record they could read before.
TEST_F(Checker, RepairedFilesOpenInTheFormsListAndThePrinterList) {
    // Four kinds of damage at once: an unterminated name and 50 stray bytes in the catalogue, a
    // printer on slot 7 where only two are filled, and two stray bytes in the table. The missing
    // form files are only notes, so the repair can still end with status 0.
    scratch.write("QUILLPAD.DAT", cat_record("MEMO") + cat_record("KEEPKEEPX") + std::string(50, 'z'));
    scratch.write("QUILLPAD.TBL", two_printers_tbl() + printer("Ghost", 7) + "ab");
    scratch.write("QUILLPAD.CFG", two_printers_cfg());
    ASSERT_EQ(checker::report_status(check(true)), 0);

    // Two records are expected: MEMO as it was, and KEEPKEEPX under its first eight characters.
    CatalogueIndex* index = catalogue_index_load("D:\\");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(catalogue_index_count(*index), 2);
    EXPECT_NE(catalogue_index_find(*index, "MEMO"), nullptr);
    EXPECT_NE(catalogue_index_find(*index, "KEEPKEEP"), nullptr);
    catalogue_index_free(index);

    // table_list takes no directory, so D has to be the current drive before the call. TearDown
    // switches back.
    ASSERT_TRUE(platform::set_current_drive('D'));
    printer_files::TableList list;
    int current = 0;
    // Laser and Dot matrix remain; the Ghost record is gone, and with it the two bytes that stood
    // behind it.
    EXPECT_EQ(printer_files::table_list(list, current), 2);
    EXPECT_EQ(list.stray_bytes, 0u);
}

// A repair that fails at any file call, or stops there for good (every later call failing, as after
// a kill), leaves each file whole (old or repaired), keeps every original it replaced, and the next
// repair finishes the work: the printer pair ends as the repaired pair, no scratch file is left.
TEST_F(Checker, ARepairFailedOrStoppedAtAnyFileCallLosesNothing) {
    // Every file starts out damaged and has exactly one repaired form, so after a stop at any
    // point its bytes can be compared with just two allowed values.
    const std::string catalogue = cat_record("MEMO") + std::string(10, 'z');
    const std::string settings("9101\0\0", 6);
    const std::string repaired_catalogue = cat_record("MEMO");
    const std::string repaired_settings("1101\0\0", 6);
    // The printer pair: a record on a slot the directory lacks, a section cut before its end mark.
    const std::string table = printer("Laser", 1) + printer("Ghost", 9);
    // 124 + 54 + 4 = 182 bytes: the slot directory, the section's head and its Initialize code.
    // The redefinition and the end mark are cut off.
    const std::string cut_controls = controls({section('E')}).substr(0, 124 + 54 + 4);
    const std::string repaired_table = printer("Laser", 1);
    const std::string repaired_controls = controls({section('E').substr(0, 58) + "\xFE"});
    // Starts every round from the same damaged files, clearing away the copies and scratch files
    // of the round before.
    const auto reset = [&] {
        for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove_all(entry.path());
        scratch.write("QUILLPAD.DAT", catalogue);
        scratch.write("MEMO.FRM", "x\r\n");
        scratch.write("QP3.SYS", settings);
        scratch.write("QUILLPAD.TBL", table);
        scratch.write("QUILLPAD.CFG", cut_controls);
    };
    reset();
    // A trial run under an empty plan, with no failure asked for, gives the number of file calls
    // in a full repair. The loops below then stop at each of them in turn.
    platform::faults_set({});
    check(true);
    const long calls = platform::faults_call_count();
    // Guards against an empty test: with a count of 0 the loops would not run and nothing would be
    // tried.
    ASSERT_GT(calls, 10);
    enum Stop { failed_once, failed_from_then_on, killed };
    for (Stop stop : {failed_once, failed_from_then_on, killed})
        for (long n = 1; n <= calls; ++n) {
            SCOPED_TRACE("stop " + std::to_string(stop) + " at call " + std::to_string(n));
            // Has to come before the plan is set, so that the failure hits the repair and not the
            // writing of the fixture.
            reset();
            platform::FaultPlan plan;
            if (stop == killed) {
                plan.signal_call = n;  // SIGKILL there
                // The plan is set inside the child, so the signal ends that process and the test
                // goes on to inspect the directory it left. A normal end with code 0 is accepted
                // too.
                const harness::ChildEnd end = harness::run_in_child([&](int) {
                    platform::faults_set(plan);
                    check(true);
                    return 0;
                });
                EXPECT_TRUE(end.signal == SIGKILL || end.exit_code == 0);
            } else {
                plan.fail_call = n;
                // False lets the calls after the n-th succeed, so the repair meets a single error;
                // true makes the rest fail as well, its own tidying up included.
                plan.fail_from_then_on = stop == failed_from_then_on;
                platform::faults_set(plan);
                check(true);
                // Cleared before the files are inspected, because the repair further down has to
                // run without faults.
                platform::faults_clear();
            }
            const std::string dat = file("QUILLPAD.DAT"), sys = file("QP3.SYS");
            EXPECT_TRUE(dat == catalogue || dat == repaired_catalogue);
            EXPECT_TRUE(sys == settings || sys == repaired_settings);
            const std::string tbl = file("QUILLPAD.TBL"), cfg = file("QUILLPAD.CFG");
            // Table and controls are judged one by one here, so a repaired table beside the old
            // controls is allowed at this point. They have to match only after the next repair.
            EXPECT_TRUE(tbl == table || tbl == repaired_table);
            EXPECT_TRUE(cfg == cut_controls || cfg == repaired_controls);
            // A changed catalogue is accepted only if its original already stands in QUILLPAD.BAK.
            // A stop between replacing the file and keeping the copy would be caught here.
            if (dat != catalogue) {
                EXPECT_EQ(file("QUILLPAD.BAK"), catalogue);
            }
            if (sys != settings) {
                EXPECT_EQ(file("QP3.BAK"), settings);
            }
            // The user runs the repair again.
            EXPECT_EQ(checker::report_status(check(true)), 0);
            // Whatever state the stop left, one more repair must reach the same bytes as a repair
            // that was never disturbed.
            EXPECT_EQ(file("QUILLPAD.DAT"), repaired_catalogue);
            EXPECT_EQ(file("QP3.SYS"), repaired_settings);
            EXPECT_EQ(file("QUILLPAD.TBL"), repaired_table);
            EXPECT_EQ(file("QUILLPAD.CFG"), repaired_controls);
            // No commit record is left; a killed process's own scratch file may wait for the sweep
            // of stale scratch files (it is cleared once older than a few seconds).
            for (const auto& entry : fs::directory_iterator(scratch.path())) {
                const std::string name = entry.path().filename().string();
                // rfind with position 0 tests for a prefix. Only a killed process is excused,
                // since it had no chance to remove its scratch file, and a name containing
                // "commit" is not excused even then.
                if (stop == killed && name.rfind(".qp-scratch-", 0) == 0 && name.find("commit") == std::string::npos)
                    continue;
                EXPECT_EQ(name.rfind(".qp-scratch", 0), std::string::npos) << name;
            }
        }
}

namespace {

// Gives the command's exit code, or -1 when it did not end by exiting. A program the shell cannot
// find gives 127, which matches none of the codes expected below.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The program: its exit codes, the text and JSON reports, and the report of a directory it cannot
// read.
TEST_F(Checker, TheProgramsExitCodesAndReports) {
    const std::string qpcheck = harness::shell_quote((fs::path(QP_SUITE_DIR) / "qpcheck").string());
    // The report goes beside the "forms" directory and not into it, so the checker never meets its
    // own output among the files it checks.
    const std::string out = harness::shell_quote((scratch.path() / "out.txt").string());
    const fs::path dir = scratch.path() / "forms";
    fs::create_directory(dir);
    const std::string d = harness::shell_quote(dir.string());
    harness::write_file(dir / "QUILLPAD.DAT", cat_record("MEMO"));
    harness::write_file(dir / "MEMO.FRM", "x\r\n");
    EXPECT_EQ(shell(qpcheck + " " + d + " >" + out), 0);
    EXPECT_NE(harness::read_file(scratch.path() / "out.txt").find("no damage found"), std::string::npos);

    // Two bytes behind the 799 of the whole record, the smallest damage that still shows in the
    // exit code, the JSON report and the repair.
    harness::write_file(dir / "QUILLPAD.DAT", cat_record("MEMO") + "zz");
    EXPECT_EQ(shell(qpcheck + " --json " + d + " >" + out), 1);
    const std::string json = harness::read_file(scratch.path() / "out.txt");
    EXPECT_NE(json.find("\"status\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"problem\": \"a partial record of 2 bytes after the last whole record\""), std::string::npos)
        << json;
    // Asking for JSON is still only a check, so the damaged bytes must be unchanged for the repair
    // that follows.
    EXPECT_EQ(harness::read_file(dir / "QUILLPAD.DAT"), cat_record("MEMO") + "zz");

    EXPECT_EQ(shell(qpcheck + " --repair " + d + " >" + out), 0);
    const std::string text = harness::read_file(scratch.path() / "out.txt");
    EXPECT_NE(text.find("repaired: QUILLPAD.DAT repaired, the original kept as QUILLPAD.BAK"), std::string::npos) << text;
    EXPECT_EQ(harness::read_file(dir / "QUILLPAD.BAK"), cat_record("MEMO") + "zz");

    // Code 2 stands apart from 1: the check could not be made at all, here for a directory that
    // does not exist and next for an unknown option.
    EXPECT_EQ(shell(qpcheck + " " + harness::shell_quote((scratch.path() / "none").string()) + " >" + out), 2);
    // The error output is joined to the file after the redirection, so a usage message does not
    // clutter the test log.
    EXPECT_EQ(shell(qpcheck + " --bogus >" + out + " 2>&1"), 2);
    EXPECT_EQ(shell(qpcheck + " --help >" + out), 0);
}
