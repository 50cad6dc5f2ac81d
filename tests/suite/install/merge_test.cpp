// The merge of driver files into quillpad.tbl and quillpad.cfg, byte for byte, and what every
// failure leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/faults.h"
#include "platform/testing.h"
#include "printer_files/controls_file.h"
#include "printer_files/table_backup.h"
#include "suite/install/driver_file.h"
#include "suite/install/merge.h"
#include "tests/printer_files/fixtures.h"
#include "tests/suite/install/driver_fixture.h"

using namespace install;
using install_test::bytes_of;
using install_test::driver_text;
using install_test::sample_driver;
using pf_test::Bytes;
using pf_test::get_file;
using pf_test::has_file;
using pf_test::put_file;
using pf_test::word_at;
namespace pf = printer_files;

namespace {

// Runs the merge on real files inside the test environment. The member env is built before SetUp
// runs, so the drivers directory and the printer files belong to that environment and each test
// starts without any.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override { EXPECT_EQ(platform::make_directory("drivers"), 0); }

    // Writes drivers\<file> and gives its path.
    static std::string put_driver(const std::string& file, const std::string& text) {
        std::string path = "drivers\\" + file;
        put_file(path, bytes_of(text));
        return path;
    }
    // The expected section comes from the same parser and section builder that the merge uses. The
    // tests here therefore check where a section is placed, while its bytes are checked in the
    // tests of the driver file reader.
    static Bytes section_of(const std::string& text) {
        DriverDefinition d;
        auto bytes = bytes_of(text);
        EXPECT_EQ(driver_parse(bytes.data(), bytes.size(), d).status, driver_ok);
        return driver_section_bytes(d);
    }
    // The three sample drivers, installed in overwrite mode.
    std::vector<std::string> install_three() {
        std::vector<std::string> paths;
        // Printer n gets n as its printer type and 0x100 + n as its features, so each record and
        // section can be told apart later.
        for (int i = 1; i <= 3; ++i)
            paths.push_back(put_driver("P" + std::to_string(i) + ".DRV", sample_driver("Printer " + std::to_string(i), i)));
        MergeReport report;
        // Overwriting needs no files to start from, so this also works in a fresh environment.
        EXPECT_EQ(install_merge(merge_overwrite, paths, report), merge_done);
        return paths;
    }
    // Looks through the directory for working files that a merge, finished or failed, has left
    // behind.
    static void expect_no_scratch() {
        for (const std::string& name : pf_test::dir_listing()) EXPECT_FALSE(pf_test::is_scratch_name(name)) << name;
    }

    platform::testing::Environment env;
};

}  // namespace

TEST_F(MergeTest, OverwriteWithThreeDriversLaysOutBothFiles) {
    // Filler longer than the new table and the new controls file, so that any byte kept from the
    // old files shows up in the sizes or the contents.
    put_file("quillpad.tbl", Bytes(129 * 5, 'x'));  // replaced whole
    put_file("quillpad.cfg", Bytes(500, 'y'));
    install_three();

    Bytes tbl = get_file("quillpad.tbl");
    ASSERT_EQ(tbl.size(), 387u);
    Bytes cfg = get_file("quillpad.cfg");
    EXPECT_EQ(word_at(cfg, 0), 3);
    // The sections start right after the directory: one count word and 61 slot words are 62 words,
    // or 124 bytes.
    std::size_t at = 124;
    for (int p = 1; p <= 3; ++p) {
        // Byte 30 of a record names the printer's slot. In a fresh pair, printer p gets slot p.
        EXPECT_EQ(tbl[static_cast<std::size_t>(p - 1) * 129 + 30], p) << "slot of printer " << p;
        // Slot word p is at byte 2 * p, because word 0 holds the count. Its value is the file
        // offset of the section.
        EXPECT_EQ(word_at(cfg, 2 * static_cast<std::size_t>(p)), at) << "slot word " << p;
        Bytes section = section_of(sample_driver("Printer " + std::to_string(p), p));
        EXPECT_EQ(pf_test::slice(cfg, at, section.size()), section) << "section " << p;
        at += section.size();
    }
    // The sections follow one another without gaps, and nothing comes after the last.
    EXPECT_EQ(cfg.size(), at);
    for (std::size_t w = 4; w < 62; ++w) EXPECT_EQ(word_at(cfg, 2 * w), 0) << "spare word " << w;
    expect_no_scratch();

    // The print driver utility reads what was installed.
    pf::ControlsView view;
    // controls_open takes the printer's place in the table and returns its slot. Here both are 2;
    // after a deletion they can differ.
    ASSERT_EQ(pf::controls_open(2, true, view), 2);
    EXPECT_EQ(view.section.head.words[pf::head_printer_type], 2);
    // The sample's only code is 27, 64 and the printer's number, which makes three bytes.
    EXPECT_EQ(view.section.codes[0].length, 3);
    EXPECT_EQ(view.section.regular[130], 101);
    EXPECT_EQ(view.load.stop, pf::LoadStop::end_mark);
    EXPECT_EQ(view.record.features, 0x102);
}

TEST_F(MergeTest, AddModeReusesTheSlotOfADeletedPrinter) {
    install_three();
    pf::FirstSaveBackup backup;
    backup.pending = false;
    int current = 0;
    // Takes out the second record, so printer 3 moves up to second place but keeps slot 3, and
    // slot 2 becomes free.
    ASSERT_EQ(pf::printer_delete({2}, backup, current), 0);
    Bytes cfg_before = get_file("quillpad.cfg");

    MergeReport report;
    std::string path = put_driver("NEW.DRV", sample_driver("Newcomer", 9));
    EXPECT_EQ(install_merge(merge_add, {path}, report), merge_done);
    EXPECT_EQ(report.installed, 1);
    Bytes tbl = get_file("quillpad.tbl");
    Bytes cfg = get_file("quillpad.cfg");
    ASSERT_EQ(tbl.size(), 3 * 129u);
    // The new record goes to the end of the table, yet it names slot 2, the one set free.
    EXPECT_EQ(tbl[2 * 129 + 30], 2);
    // A reused slot does not raise the count.
    EXPECT_EQ(word_at(cfg, 0), 3);
    EXPECT_EQ(word_at(cfg, 4), cfg_before.size());  // the new section at the old end of the file
    pf::ControlsView view;
    // Table place and slot now cross over: the third record opens slot 2, and the second opens
    // slot 3 with the old printer 3 in it.
    ASSERT_EQ(pf::controls_open(3, true, view), 2);
    EXPECT_EQ(view.section.head.words[pf::head_printer_type], 9);
    ASSERT_EQ(pf::controls_open(2, true, view), 3);
    EXPECT_EQ(view.section.head.words[pf::head_printer_type], 3);
}

TEST_F(MergeTest, InstalledNamesAndRepeatsInTheListAreSkipped) {
    install_three();
    Bytes tbl = get_file("quillpad.tbl");
    MergeReport report;
    // Of the four drivers only the first "Twin" and "Printer" are new. Names are compared whole,
    // so "Printer" does not match "Printer 1".
    std::vector<std::string> paths = {
        put_driver("AGAIN.DRV", sample_driver("Printer 2", 7)),   // installed already
        put_driver("FIRST.DRV", sample_driver("Twin", 4)),
        put_driver("SECOND.DRV", sample_driver("Twin", 5)),       // same name as the one before
        put_driver("PREFIX.DRV", sample_driver("Printer", 6)),    // a shorter name is another printer
    };
    EXPECT_EQ(install_merge(merge_add, paths, report), merge_done);
    EXPECT_EQ(report.installed, 2);
    // Skipping a name that is already there is no error and gives no message.
    EXPECT_TRUE(report.messages.empty());
    Bytes now = get_file("quillpad.tbl");
    ASSERT_EQ(now.size(), 5 * 129u);
    EXPECT_EQ(std::string(now.begin() + 3 * 129, now.begin() + 3 * 129 + 4), "Twin");
    // Sample 4 has features 0x104 and sample 5 has 0x105. The low byte 0x04 shows that the first
    // of two equal names wins.
    EXPECT_EQ(now[3 * 129 + 31], 0x04);  // the first twin's features
    // A blank follows the name, not a NUL, because the fixture pads the name line to 29 characters
    // and the name is stored with that padding.
    EXPECT_EQ(std::string(now.begin() + 4 * 129, now.begin() + 4 * 129 + 8), std::string("Printer ", 8));
    // The three old records, 3 * 129 = 387 bytes, stay as they were; new ones are only put after
    // them.
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 387), tbl);
}

TEST_F(MergeTest, DriversThatCannotBeInstalledAreNamedAndTheOthersInstalled) {
    std::vector<std::string> paths = {
        "drivers\\GONE.DRV",
        put_driver("SHORT.DRV", driver_text("Short", {}, 200)),
        put_driver("LONG.DRV", driver_text(std::string(30, 'L'))),
        put_driver("GOOD.DRV", sample_driver("Good", 1)),
    };
    MergeReport report;
    // One good driver is enough for merge_done. The caller has to look at report.messages to learn
    // about the others.
    EXPECT_EQ(install_merge(merge_overwrite, paths, report), merge_done);
    EXPECT_EQ(report.installed, 1);
    EXPECT_EQ(report.messages, (std::vector<std::string>{
                                   "Driver drivers\\GONE.DRV, File not found\n",
                                   "Driver drivers\\SHORT.DRV, Too short: line 200 missing\n",
                                   "Driver drivers\\LONG.DRV, Line 0 cannot be installed\n",
                               }));
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
}

TEST_F(MergeTest, ADriverIsReadToItsLastLineWhateverFollows) {
    std::string comments;
    while (comments.size() < 300 * 1024) comments += "; a comment line after the driver's 260 lines\r\n";
    std::string long_line = sample_driver("Long Line", 2);
    long_line.insert(long_line.find("\r\n") + 2, std::string(300 * 1024, 'x'));  // line 1
    MergeReport report;
    EXPECT_EQ(install_merge(merge_overwrite,
                            {put_driver("LONG.DRV", sample_driver("Commented", 1) + comments),
                             put_driver("WIDE.DRV", long_line)},
                            report),
              merge_done);
    // Both files are over 300 KB, so size alone does not decide. What matters is how far into the
    // file the last of the 260 lines ends.
    EXPECT_EQ(report.installed, 1);
    EXPECT_EQ(report.messages, std::vector<std::string>{"Driver drivers\\WIDE.DRV, File cannot be read\n"});
    Bytes tbl = get_file("quillpad.tbl");
    ASSERT_EQ(tbl.size(), 129u);
    EXPECT_EQ(std::string(tbl.begin(), tbl.begin() + 9), "Commented");
    Bytes cfg = get_file("quillpad.cfg");
    // The controls file has one section and then ends: nothing of the trailing comments gets in.
    EXPECT_EQ(Bytes(cfg.begin() + 124, cfg.end()), section_of(sample_driver("Commented", 1)));
}

TEST_F(MergeTest, NothingInstallableLeavesTheOldFilesInEitherMode) {
    install_three();
    Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
    for (int mode : {merge_add, merge_overwrite}) {
        MergeReport report;
        // The same list ends differently in the two modes. When adding, "Printer 1" is already in
        // the table, so nothing is left to install. When overwriting, the old table does not count
        // and "Printer 1" is installed alone.
        EXPECT_EQ(install_merge(mode, {"drivers\\GONE.DRV", put_driver("P1.DRV", sample_driver("Printer 1", 1))}, report),
                  mode == merge_add ? merge_nothing : merge_done);
        if (mode == merge_add) {
            EXPECT_EQ(get_file("quillpad.tbl"), tbl);
            EXPECT_EQ(get_file("quillpad.cfg"), cfg);
        }
    }
    MergeReport report;
    // If no driver in the list can be read, even overwriting leaves the old pair in place and does
    // not write empty files.
    EXPECT_EQ(install_merge(merge_overwrite, {"drivers\\GONE.DRV"}, report), merge_nothing);
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);  // the printer of the last overwrite
}

TEST_F(MergeTest, ANewControlsFileHoldsSixtyOneSlotsAndTheDriversLeftOutAreCounted) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 64; ++i) paths.push_back(put_driver("D" + std::to_string(i) + ".DRV", driver_text("Drv " + std::to_string(i))));
    // Drv 62, 63 and 64 find no slot. This second "Drv 63" must not be counted again, so the
    // message says 3 and not 4.
    paths.push_back(put_driver("AGAIN.DRV", driver_text("Drv 63")));  // a name left out already
    paths.push_back(put_driver("SHORT.DRV", driver_text("Short", {}, 10)));
    MergeReport report;
    // merge_no_slot does not mean that nothing was written: the first 61 drivers are installed all
    // the same.
    EXPECT_EQ(install_merge(merge_overwrite, paths, report), merge_no_slot);
    EXPECT_EQ(report.installed, 61);
    // A driver that cannot be read has its own message and is not part of the count. The count
    // comes last and has no line feed.
    EXPECT_EQ(report.messages, (std::vector<std::string>{"Driver drivers\\SHORT.DRV, Too short: line 10 missing\n",
                                                         "3 driver(s) not installed: no free slot in Quillpad.cfg"}));
    Bytes cfg = get_file("quillpad.cfg");
    EXPECT_EQ(word_at(cfg, 0), 61);
    EXPECT_EQ(get_file("quillpad.tbl").size(), 61 * 129u);
    EXPECT_EQ(word_at(cfg, 124), 26);  // the first section's head mark, right after the directory

    Bytes tbl = get_file("quillpad.tbl");
    // The directory is full now, so adding changes neither file. The report is the one used above,
    // and its old messages must be gone.
    EXPECT_EQ(install_merge(merge_add, {put_driver("MORE.DRV", driver_text("More"))}, report), merge_no_slot);
    EXPECT_EQ(report.messages, std::vector<std::string>{"1 driver(s) not installed: no free slot in Quillpad.cfg"});
    EXPECT_EQ(get_file("quillpad.tbl"), tbl);
    EXPECT_EQ(get_file("quillpad.cfg"), cfg);
}

TEST_F(MergeTest, ATableWithAStrayPieceIsNotAddedTo) {
    install_three();
    Bytes tbl = get_file("quillpad.tbl");
    // The table is now 388 bytes long, no longer a multiple of the 129 bytes of a record.
    tbl.push_back(0);
    put_file("quillpad.tbl", tbl);
    Bytes cfg = get_file("quillpad.cfg");
    MergeReport report;
    // The whole merge is refused although the driver itself is good, and both files stay as they
    // are, stray byte included.
    EXPECT_EQ(install_merge(merge_add, {put_driver("X.DRV", sample_driver("X", 1))}, report), merge_nothing);
    EXPECT_EQ(report.messages, std::vector<std::string>{"\nBad Tbl Structure"});
    EXPECT_EQ(get_file("quillpad.tbl"), tbl);
    EXPECT_EQ(get_file("quillpad.cfg"), cfg);
}

TEST_F(MergeTest, AControlsFileCutShortOrDamagedIsNotAddedTo) {
    install_three();
    const Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
    Bytes past_end = cfg;
    // Slot word 2 is at byte 4. It now points one byte beyond the end of the file.
    platform::write_le16(past_end.data() + 4, static_cast<uint16_t>(cfg.size() + 1));  // slot 2 past the end
    // Each row damages the file in another way. With 150 bytes only 26 are left after the
    // directory, fewer than the 54 of a section head, and a single byte does not even hold the
    // count word.
    const struct {
        const char* what;
        Bytes controls;
    } cases[] = {
        {"cut to 200 bytes", pf_test::slice(cfg, 0, 200)},  // slot words 2 and 3 past the end
        {"cut inside the first head", pf_test::slice(cfg, 0, 150)},
        {"a slot word past the end", past_end},
        {"one byte", Bytes{3}},
    };
    const std::string path = put_driver("NEW.DRV", sample_driver("Newcomer", 9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_file("quillpad.cfg", c.controls);
        MergeReport report;
        EXPECT_EQ(install_merge(merge_add, {path}, report), merge_nothing);
        EXPECT_EQ(report.installed, 0);
        EXPECT_EQ(report.messages, std::vector<std::string>{" Quillpad.cfg is damaged - nothing was changed "});
        // The table is compared in each turn but not written again: the next turn relies on it
        // being unchanged.
        EXPECT_EQ(get_file("quillpad.tbl"), tbl);
        EXPECT_EQ(get_file("quillpad.cfg"), c.controls);
    }
    // Overwriting starts both files anew.
    MergeReport report;
    // The controls file is still the one-byte file of the last row, so overwriting must not depend
    // on reading the old one.
    EXPECT_EQ(install_merge(merge_overwrite, {path}, report), merge_done);
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
}

TEST_F(MergeTest, ANewPrinterNeverGetsASlotAnotherRecordNames) {
    install_three();
    Bytes tbl = get_file("quillpad.tbl");
    // A search that looks only at the count and at zero words would take slot 5 for a free one.
    tbl[2 * 129 + 30] = 5;  // printer 3 names slot 5, beyond the count, whose word is still 0
    put_file("quillpad.tbl", tbl);
    MergeReport report;
    // The result is not checked. Whether the merge adds the drivers or refuses, no two records may
    // name the same slot afterwards.
    install_merge(merge_add,
                  {put_driver("A.DRV", sample_driver("Alpha", 4)), put_driver("B.DRV", sample_driver("Beta", 5)),
                   put_driver("C.DRV", sample_driver("Gamma", 6))},
                  report);
    const Bytes now = get_file("quillpad.tbl");
    std::set<int> slots;
    // insert reports false in second when the slot was already in the set, that is, when an
    // earlier record names it.
    for (std::size_t r = 0; r < now.size() / 129; ++r) EXPECT_TRUE(slots.insert(now[r * 129 + 30]).second) << "record " << r + 1;
}

TEST_F(MergeTest, AMergePastWhatTheStoreReadsIsRefusedBeforeAnythingIsWritten) {
    // One printer whose section fills the file up to 65,400 bytes.
    Bytes big = bytes_of(std::string(54, '\0'));
    big[0] = 26;
    // The section comes to 65,276 bytes with its end mark, and the directory of 124 bytes brings
    // the file to 65,400.
    big.resize(65400 - 124 - 1, 0xFD);
    big.push_back(0xFE);
    Bytes cfg = pf_test::CfgBuilder(1, 61).section(1, big).bytes();
    Bytes tbl = pf_test::installer_record("Big", 1);
    put_file("quillpad.tbl", tbl);
    put_file("quillpad.cfg", cfg);

    std::string codes;
    for (int i = 0; i < 150; ++i) codes += "65 ";
    // Two codes of 150 bytes each make a section of 359 bytes. Only 135 bytes are left below the
    // limit of 65,535.
    std::string fat = driver_text("Fat", {{64, codes + "~ 0"}, {65, codes + "~ 1"}});
    MergeReport report;
    EXPECT_EQ(install_merge(merge_add, {put_driver("FAT.DRV", fat)}, report), merge_nothing);
    EXPECT_EQ(report.installed, 0);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find("65535"), std::string::npos) << report.messages[0];
    EXPECT_EQ(get_file("quillpad.tbl"), tbl);
    EXPECT_EQ(get_file("quillpad.cfg"), cfg);
    // A small driver still fits.
    EXPECT_EQ(install_merge(merge_add, {put_driver("SLIM.DRV", driver_text("Slim"))}, report), merge_done);
}

TEST_F(MergeTest, EveryFailedFileCallLeavesBothFilesAsTheyWereOrBothMerged) {
    install_three();
    const Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
    std::vector<std::string> paths = {put_driver("A.DRV", sample_driver("Alpha", 4)),
                                      put_driver("B.DRV", sample_driver("Beta", 5))};
    for (int mode : {merge_add, merge_overwrite}) {
        // The calls of a merge that succeeds.
        MergeReport report;
        // Sets the call count back to zero, so that the number read after the merge is that of
        // this merge alone.
        platform::faults_clear();
        // The result serves as the expected new pair. In the second mode it starts from whatever
        // the last fault run left behind, which does not matter because overwriting ignores the
        // old contents.
        ASSERT_EQ(install_merge(mode, paths, report), merge_done);
        const long calls = platform::faults_call_count();
        const Bytes new_tbl = get_file("quillpad.tbl"), new_cfg = get_file("quillpad.cfg");
        // Without calls to count, the loop below would not run and the test would pass without
        // checking anything.
        ASSERT_GT(calls, 10);
        for (long k = 1; k <= calls; ++k) {
            // A single failing call lets the merge clean up after itself. When all later calls
            // fail too, the cleaning up fails as well.
            for (bool from_then_on : {false, true}) {
                // Each run starts from the same old pair, since the one before may have finished
                // its merge.
                put_file("quillpad.tbl", tbl);
                put_file("quillpad.cfg", cfg);
                platform::FaultPlan plan;
                plan.fail_call = k;
                plan.fail_from_then_on = from_then_on;
                platform::faults_set(plan);
                int result = install_merge(mode, paths, report);
                // The faults must be off before the files are opened and read, or the checks
                // themselves would fail.
                platform::faults_clear();
                // The state that counts is the one after the next open, which settles a replace
                // that was broken off halfway.
                pf_test::next_open();
                Bytes t = get_file("quillpad.tbl"), c = get_file("quillpad.cfg");
                SCOPED_TRACE("mode " + std::to_string(mode) + " call " + std::to_string(k) + (from_then_on ? " on" : ""));
                if (result == merge_done && report.installed == 2) {
                    EXPECT_EQ(t, new_tbl);
                    EXPECT_EQ(c, new_cfg);
                } else if (result == merge_done) {
                    // A driver that could not be read is named; the other one is installed.
                    EXPECT_EQ(report.messages.size(), 1u);
                    // One driver of the two is in: adding gives 387 + 129 = 516 bytes, overwriting
                    // 129.
                    EXPECT_EQ(t.size(), (mode == merge_add ? tbl.size() : 0) + 129);
                } else {
                    EXPECT_EQ(result, merge_nothing);
                    // A merge that gives up must say why.
                    EXPECT_FALSE(report.messages.empty());
                    // With every call failing from some point on, the controls file's replace and
                    // the table's put-back can both fail: the next open finishes the pair new.
                    if (!(from_then_on && t == new_tbl && c == new_cfg)) {
                        EXPECT_EQ(t, tbl);
                        EXPECT_EQ(c, cfg);
                    }
                }
                expect_no_scratch();
            }
        }
    }
}

// The merge killed at each of its file calls in a child process, in both modes: the next open
// finds the old pair or the merged one, byte for byte, and nothing beside them.
TEST_F(MergeTest, AKillAtEveryFileCallLeavesTheOldOrTheMergedPairAtTheNextOpen) {
    install_three();
    const Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
    const std::vector<std::string> paths = {put_driver("A.DRV", sample_driver("Alpha", 4)),
                                            put_driver("B.DRV", sample_driver("Beta", 5))};
    for (int mode : {merge_add, merge_overwrite}) {
        SCOPED_TRACE(mode == merge_add ? "add" : "overwrite");
        MergeReport report;
        platform::faults_clear();
        // This uninterrupted run gives the number of calls to try and the new pair to compare
        // with.
        ASSERT_EQ(install_merge(mode, paths, report), merge_done);
        const long calls = platform::faults_call_count();
        const Bytes new_tbl = get_file("quillpad.tbl"), new_cfg = get_file("quillpad.cfg");
        bool seen_new = false;
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("killed at call " + std::to_string(k));
            put_file("quillpad.tbl", tbl);
            put_file("quillpad.cfg", cfg);
            // The child changes its own copy of report, so the parent can judge the outcome only
            // by the files.
            EXPECT_TRUE(platform::testing::run_killed_at(k, [&] { install_merge(mode, paths, report); }));
            pf_test::next_open();
            const Bytes t = get_file("quillpad.tbl"), c = get_file("quillpad.cfg");
            // The two files are compared as a pair: a new table beside an old controls file would
            // have records that name the wrong sections.
            EXPECT_TRUE((t == tbl && c == cfg) || (t == new_tbl && c == new_cfg));
            // At least one late kill must leave the merged pair. Otherwise the check above would
            // also pass if an interrupted merge were taken back at whatever call it stopped.
            seen_new = seen_new || t == new_tbl;
            EXPECT_EQ(platform::testing::scratch_files_left(), 0);
            // Stops at the first failing call, so that one fault is not reported again for each
            // later call.
            if (HasFailure()) return;
        }
        EXPECT_TRUE(seen_new);
    }
}

TEST_F(MergeTest, AReadOnlyPrinterFileIsNotReplacedAndNeitherIsTheOther) {
    install_three();
    const Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
    // Only one of the two files is read-only at a time. The other could be written, and the test
    // shows that it is left alone as well.
    for (const char* name : {"quillpad.tbl", "quillpad.cfg"}) {
        // The mode is set on the host's file, past the DOS file layer. 0444 allows reading only.
        ASSERT_EQ(::chmod(pf_test::host_path(name).c_str(), 0444), 0) << name;
        for (int mode : {merge_add, merge_overwrite}) {
            MergeReport report;
            EXPECT_EQ(install_merge(mode, {put_driver("NEW.DRV", sample_driver("Newcomer", 9))}, report), merge_nothing)
                << name;
            EXPECT_EQ(get_file("quillpad.tbl"), tbl) << name;
            EXPECT_EQ(get_file("quillpad.cfg"), cfg) << name;
            EXPECT_FALSE(report.messages.empty());
        }
        // Makes the file writable again, so that in the next turn the other file is the only
        // read-only one.
        ASSERT_EQ(::chmod(pf_test::host_path(name).c_str(), 0644), 0) << name;
    }
}
