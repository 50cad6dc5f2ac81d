// The operations on quillpad.cfg and the paired copy and delete, on a test drive.
#include "printer_files/controls_file.h"

#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "tests/printer_files/installation.h"

using namespace printer_files;
using namespace pf_test;

using ControlsFile = PrinterFilesTest;

namespace {

// Byte 30 of a table record holds the slot number that ties the printer to its word in the
// directory of quillpad.cfg. The record comes in by value, so the caller's copy keeps its own
// slot.
Bytes with_slot(Bytes record, uint8_t slot) {
    record[30] = slot;
    return record;
}

// Builds the name field as a copy writes it: blanks up to byte 28 and no zero byte behind the
// name, unlike installer_record. The name must fit in 29 characters, since a longer one would run
// over byte 29 and the slot in byte 30.
Bytes with_name(Bytes record, const std::string& name) {
    std::fill(record.begin(), record.begin() + 29, uint8_t{' '});
    std::copy(name.begin(), name.end(), record.begin());
    return record;
}

}  // namespace

TEST_F(ControlsFile, OpenReadsTheSlotTheHeadAndTheEntries) {
    Installation in = make_installation(3);
    install(in);
    ControlsView v;
    // The result is the slot, not the printer number. The two agree here because each record names
    // the slot of its own position; the delete test below shows them apart.
    ASSERT_EQ(controls_open(3, false, v), 3);
    EXPECT_EQ(v.directory.count, 3);
    EXPECT_EQ(v.section.head.words[head_printer_type], 3);
    EXPECT_EQ(v.section.head.words[head_error_timeout], 103);
    // The stored section gives code 0 two bytes, so a length of 0 shows that the entries were not
    // loaded.
    EXPECT_EQ(v.section.codes[0].length, 0);  // head only

    ASSERT_EQ(controls_open(3, true, v), 3);
    EXPECT_EQ(v.load.stop, LoadStop::end_mark);
    EXPECT_EQ(controls_section_bytes(v.section), in.sections[2]);
    EXPECT_STREQ(v.section.codes[4].label.data(), "Boldface  On   |");
    expect_files(in.tbl, in.cfg);
}

TEST_F(ControlsFile, OpenReportsMissingAndDamagedFilesAndChangesNothing) {
    Installation in = make_installation(2);
    struct Case { const char* what; Bytes tbl, cfg; int printer, rc; };
    // Each case spoils one thing in an otherwise good pair. The offset of 9000 sits in slot 2's
    // word while printer 1 is opened, so a bad word makes the file damaged even for a printer that
    // does not use it. Setting the count's high byte to 0x7F turns 2 into 0x7F02, or 32514, far
    // more than 61 words. The last case leaves 20 bytes of printer 2's section, less than its
    // 54-byte head.
    const Case cases[] = {
        {"no such printer", in.tbl, in.cfg, 3, pf_no_such_printer},
        {"slot beyond the count", concat({in.records[0], with_slot(in.records[1], 5)}), in.cfg, 2, pf_slot_missing},
        {"slot 0", concat({in.records[0], with_slot(in.records[1], 0)}), in.cfg, 2, pf_slot_missing},
        {"slot offset beyond the file", in.tbl, CfgBuilder(2, 61).section(1, in.sections[0]).word(2, 9000).bytes(), 1, pf_cfg_damaged},
        {"count larger than the directory", in.tbl, [&] { Bytes b = in.cfg; b[1] = 0x7F; return b; }(), 1, pf_cfg_damaged},
        {"section cut short", in.tbl, slice(in.cfg, 0, in.cfg.size() - in.sections[1].size() + 20), 2, pf_cfg_damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_pair(c.tbl, c.cfg);
        ControlsView v;
        EXPECT_EQ(controls_open(c.printer, true, v), c.rc);
        expect_files(c.tbl, c.cfg);
    }
    // With only quillpad.cfg gone the error names that file. Once the table is gone too, the
    // table's error wins, because the slot has to come from the record first.
    EXPECT_EQ(platform::file_delete("quillpad.cfg"), 0);
    ControlsView v;
    EXPECT_EQ(controls_open(1, false, v), pf_cfg_cannot_open);
    EXPECT_EQ(printer_files_message(pf_cfg_cannot_open), "Cannot open  Quillpad.cfg  file");
    EXPECT_EQ(platform::file_delete("quillpad.tbl"), 0);
    EXPECT_EQ(controls_open(1, false, v), pf_tbl_cannot_open);
}

TEST_F(ControlsFile, ReusedSlotWithStrayBytesLoadsUpToItsEndMark) {
    // Slot 2 was reused by the installer: its old section stays behind slot 1's end mark.
    Installation in = make_installation(3);
    Bytes old2 = sample_section(12);
    // The sections stand in the order 1, 3, 2, so a loader that took the file order for the slot
    // order would fetch the wrong one. The stray bytes have no directory word and can be reached
    // only by reading on past slot 1's end mark.
    Bytes cfg = CfgBuilder(3, 61).section(1, in.sections[0]).stray(old2).section(3, in.sections[2]).section(2, in.sections[1]).bytes();
    put_pair(in.tbl, cfg);
    for (int p = 1; p <= 3; ++p) {
        ControlsView v;
        ASSERT_EQ(controls_open(p, true, v), p);
        EXPECT_EQ(controls_section_bytes(v.section), in.sections[static_cast<std::size_t>(p - 1)]) << p;
    }
    // Saving printer 1 drops the stray bytes.
    ControlsView v;
    ASSERT_EQ(controls_open(1, true, v), 1);
    // The save cuts from slot 1's offset up to the next section in the file, which takes the stray
    // bytes along, and then appends the new section. That is why slot 1 comes last in the expected
    // file and the other two move down.
    ASSERT_EQ(controls_save_section(1, v.section, backup), 0);
    expect_files(in.tbl, CfgBuilder(3, 61).section(3, in.sections[2]).section(2, in.sections[1]).section(1, in.sections[0]).bytes());
}

TEST_F(ControlsFile, WriteHeadChangesOnlyTheFiftyFourBytes) {
    Installation in = make_installation(3);
    install(in);
    ControlsView v;
    ASSERT_EQ(controls_open(2, false, v), 2);
    // The cast stores -5 as 0xFFFB, which lies in the file low byte first, as FB FF.
    v.section.head.words[head_page_width] = static_cast<uint16_t>(-5);
    set_serial_settings_byte(v.section.head, 0xE3);
    ASSERT_EQ(controls_write_head(v.slot, v.section.head, backup), 0);
    Bytes expected = in.cfg;
    // A slot's word sits at twice its number, because the count fills the first two bytes. The
    // head starts at the offset held there, and word w of the head lies 2 * w bytes further on.
    const std::size_t head = word_at(in.cfg, 4);  // slot 2's word in the directory
    expected[head + 12] = 0xFB;  // word 6, the page width: -5
    expected[head + 13] = 0xFF;
    expected[head + 50] = 0xE3;  // word 25, the serial settings in its low byte
    expected[head + 51] = 0x00;
    expect_files(in.tbl, expected);
    expect_no_scratch();
    EXPECT_EQ(platform::file_delete("quillpad.cfg"), 0);
    // A head is written into an existing file, so a missing one has its own result and message
    // here, distinct from the one controls_open gives.
    EXPECT_EQ(controls_write_head(2, v.section.head, backup), pf_cfg_cannot_find);
    EXPECT_EQ(printer_files_message(pf_cfg_cannot_find), "  Cannot find  Quillpad.cfg ");
}

TEST_F(ControlsFile, SaveSectionWritesTheEditedTablesAtTheEnd) {
    Installation in = make_installation(3);
    install(in);
    ControlsView v;
    ASSERT_EQ(controls_open(2, true, v), 2);
    // Code 17 falls behind codes 0 and 4, and character 155 is set to the same value in both
    // tables. A save should therefore write one more code entry and a single table entry with mode
    // 3, meaning both, rather than two entries.
    v.section.codes[17].length = 2;
    v.section.codes[17].code[0] = 27;
    v.section.codes[17].code[1] = '4';
    v.section.regular[155] = 'c';
    v.section.bold[155] = 'c';
    ASSERT_EQ(controls_save_section(2, v.section, backup), 0);
    // The first 63 bytes of the old section are kept: the 54-byte head, 4 bytes for code 0 and 5
    // for code 4. The new entries follow and 0xFE closes the section. Saved sections go to the end
    // of the file, hence the order 1, 3, 2 below.
    Bytes edited = concat({slice(in.sections[1], 0, 54 + 9), {17, 2, 27, '4'}, {0xFF, 155, 'c', 3, 0xFE}});
    expect_files(in.tbl, CfgBuilder(3, 61).section(1, in.sections[0]).section(3, in.sections[2]).section(2, edited).bytes());

    ControlsView again;
    ASSERT_EQ(controls_open(2, true, again), 2);
    EXPECT_EQ(controls_section_bytes(again.section), edited);
    expect_no_scratch();
}

TEST_F(ControlsFile, CopyAddsTheRecordAndTheSectionTogether) {
    Installation in = make_installation(5);
    install(in);
    // The copy becomes printer 6 and also takes slot 6, one past the old count. Everything in the
    // record but the name and the slot comes from printer 3.
    EXPECT_EQ(printer_copy(3, "Copy of three", backup), 6);
    Bytes new_record = with_name(with_slot(in.records[2], 6), "Copy of three");
    // The directory grows from 61 words to 62, so the first section starts at 126 instead of 124
    // and every stored offset rises by 2.
    CfgBuilder cfg(6, 62);
    for (int p = 1; p <= 5; ++p) cfg.section(p, in.sections[static_cast<std::size_t>(p - 1)]);
    cfg.section(6, in.sections[2]);
    expect_files(concat({in.tbl, new_record}), cfg.bytes());
    // Slot 6's word is at byte 12. The new section begins where the old file ended, pushed on by
    // the 2 bytes the directory gained.
    EXPECT_EQ(word_at(get_file("quillpad.cfg"), 12), in.cfg.size() + 2);

    // The copy is a printer like the others.
    ControlsView v;
    ASSERT_EQ(controls_open(6, true, v), 6);
    EXPECT_EQ(controls_section_bytes(v.section), in.sections[2]);
    EXPECT_EQ(record_name(v.record), "Copy of three" + std::string(16, ' '));
    for (uint8_t k = 0; k < 8; ++k) EXPECT_EQ(attribute_name_text(v.record, k + 1), attribute_name_text(record_decode(in.records[2].data()), k + 1));
    expect_no_scratch();
}

TEST_F(ControlsFile, CopyRefusesAnInstallationItCannotExtend) {
    Installation in = make_installation(2);
    // With two slots in use a copy would take slot 3. As a record already names it, going ahead
    // would leave two printers on one section, so the copy must stop before either file is
    // written.
    Bytes shared = concat({in.tbl, with_slot(in.records[0], 3)});  // a record already names slot N + 1
    put_pair(shared, in.cfg);
    EXPECT_EQ(printer_copy(1, "X", backup), pf_cfg_damaged);
    expect_files(shared, in.cfg);
    put_pair(in.tbl, in.cfg);
    EXPECT_EQ(printer_copy(3, "X", backup), pf_no_such_printer);
    expect_files(in.tbl, in.cfg);
}

TEST_F(ControlsFile, DeleteRemovesRecordsAndSectionsTogether) {
    Installation in = make_installation(5);
    install(in);
    int current = 4;
    // The numbers may come in any order. They are positions in the table before the delete, so
    // removing one must not shift the meaning of the other.
    ASSERT_EQ(printer_delete({4, 2}, backup, current), 0);
    EXPECT_EQ(current, 0);
    const auto& s = in.sections;
    // The count stays 5 and slots are not renumbered, since the remaining records still name 1, 3
    // and 5. The word of a cut slot ends up at the place of the cut: with 80 bytes in the first
    // section, word 2 becomes 124 + 80 = 204, which is now also where section 3 starts.
    Bytes cfg = CfgBuilder(5, 61).section(1, s[0]).section(3, s[2]).section(5, s[4])
                    .word(2, static_cast<uint16_t>(124 + s[0].size()))
                    .word(4, static_cast<uint16_t>(124 + s[0].size() + s[2].size())).bytes();
    expect_files(concat({in.records[0], in.records[2], in.records[4]}), cfg);
    for (int p = 1; p <= 3; ++p) {
        ControlsView v;
        // Printers 1, 2 and 3 now use slots 1, 3 and 5, which is 2 * p - 1, and their sections
        // have the indexes 0, 2 and 4.
        ASSERT_EQ(controls_open(p, true, v), 2 * p - 1);
        EXPECT_EQ(controls_section_bytes(v.section), s[static_cast<std::size_t>(2 * p - 2)]);
    }
    expect_no_scratch();
}

TEST_F(ControlsFile, DeleteRefusesToLoseAPrinter) {
    Installation in = make_installation(3);
    // Printer 3 names slot 2 as well, so cutting slot 2's section for printer 2 would take it from
    // printer 3.
    Bytes shared = concat({in.records[0], in.records[1], with_slot(in.records[2], 2)});
    // Printer 4 names slot 4, whose word points at printer 3's section.
    Bytes four = concat({in.tbl, with_slot(in.records[0], 4)});
    Bytes four_cfg = CfgBuilder(4, 61).section(1, in.sections[0]).section(2, in.sections[1]).section(3, in.sections[2])
                         .word(4, static_cast<uint16_t>(124 + in.sections[0].size() + in.sections[1].size())).bytes();
    struct Case { const char* what; Bytes tbl, cfg; std::vector<int> numbers; int rc; };
    // The list {3, 1, 2, 2} has four entries for three printers, so the check for deleting all
    // must go by distinct numbers. In the last two cases the slots differ but the offsets are
    // equal, so comparing slot numbers alone would miss the sharing.
    const Case cases[] = {
        {"all printers", in.tbl, in.cfg, {1, 2, 3}, pf_cannot_delete_all},
        {"all printers, one twice", in.tbl, in.cfg, {3, 1, 2, 2}, pf_cannot_delete_all},
        {"number beyond the table", in.tbl, in.cfg, {4}, pf_no_such_printer},
        {"slot shared with a printer that stays", shared, in.cfg, {2}, pf_slot_shared},
        {"section shared through another slot word", four, four_cfg, {4}, pf_slot_shared},
        {"the same, the other way round", four, four_cfg, {3}, pf_slot_shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_pair(c.tbl, c.cfg);
        int current = 2;
        EXPECT_EQ(printer_delete(c.numbers, backup, current), c.rc);
        // A refused delete leaves the caller's current printer alone, while a successful one sets
        // it to 0.
        EXPECT_EQ(current, 2);
        expect_files(c.tbl, c.cfg);
    }
    // Deleting both printers of the shared section cuts it once.
    put_pair(four, four_cfg);
    int both = 0;
    ASSERT_EQ(printer_delete({3, 4}, backup, both), 0);
    // Both words finish at the end of the shortened file, because nothing follows the section that
    // was cut. Cutting twice would remove bytes that belong to something else or run past the end.
    const uint16_t end = static_cast<uint16_t>(124 + in.sections[0].size() + in.sections[1].size());
    expect_files(concat({in.records[0], in.records[1]}),
                 CfgBuilder(4, 61).section(1, in.sections[0]).section(2, in.sections[1]).word(3, end).word(4, end).bytes());
    EXPECT_EQ(printer_files_message(pf_cannot_delete_all), " ERROR - Cannot delete ALL printers ");
    // Nothing tagged: both files are written back as they were.
    put_pair(in.tbl, in.cfg);
    int current = 2;
    EXPECT_EQ(printer_delete({}, backup, current), 0);
    expect_files(in.tbl, in.cfg);
}

TEST_F(ControlsFile, SingleFileCopyAndRemoveMatchThePairedOperations) {
    Installation in = make_installation(3);
    install(in);
    EXPECT_EQ(controls_append_copy(1, backup), 4);
    // This call takes slots, not printer numbers, and touches only quillpad.cfg. Removing the
    // section does not take back the directory growth: the count stays 4 with 62 words, and word 4
    // points at the end of the file.
    EXPECT_EQ(controls_remove_sections({4}, backup), 0);
    CfgBuilder cfg(4, 62);
    for (int p = 1; p <= 3; ++p) cfg.section(p, in.sections[static_cast<std::size_t>(p - 1)]);
    cfg.word(4, static_cast<uint16_t>(in.cfg.size() + 2));
    expect_files(in.tbl, cfg.bytes());
}

TEST_F(ControlsFile, FilesBeyondTheOldBufferAreReadWholeAndLongerOnesRefused) {
    // A 40,000-byte controls file: longer than 26,394 bytes, within 16-bit offsets.
    Installation in = make_installation(2);
    Bytes big = sample_section(1);
    // The filler goes in right behind the 54-byte head, and its length is what the file still
    // needs to reach exactly 40,000 bytes.
    big.insert(big.begin() + 54, 40000 - 124 - big.size() - in.sections[1].size(), 0xFD);
    Bytes cfg = CfgBuilder(2, 61).section(1, big).section(2, in.sections[1]).bytes();
    ASSERT_EQ(cfg.size(), 40000u);
    put_pair(in.tbl, cfg);
    ControlsView v;
    ASSERT_EQ(controls_open(2, true, v), 2);
    ASSERT_EQ(controls_save_section(2, v.section, backup), 0);
    expect_files(in.tbl, cfg);  // the last section saved back in place, nothing cut

    ASSERT_EQ(controls_open(1, true, v), 1);
    ASSERT_EQ(controls_save_section(1, v.section, backup), 0);
    // The save writes the section anew from the loaded tables, so the filler bytes are gone and
    // what remains equals the plain sample section.
    expect_files(in.tbl, CfgBuilder(2, 61).section(2, in.sections[1]).section(1, in.sections[0]).bytes());

    // The 70,000 extra bytes put the end of the file past 65,535, the highest offset a directory
    // word can hold. Reading and every kind of rewrite must refuse it with the same result and
    // leave it untouched.
    Bytes huge = CfgBuilder(2, 61).section(1, in.sections[0]).section(2, in.sections[1]).stray(Bytes(70000, 0)).bytes();
    put_pair(in.tbl, huge);
    EXPECT_EQ(controls_open(1, true, v), pf_cfg_too_long);
    EXPECT_EQ(controls_save_section(1, v.section, backup), pf_cfg_too_long);
    EXPECT_EQ(printer_copy(1, "X", backup), pf_cfg_too_long);
    int current = 0;
    EXPECT_EQ(printer_delete({1}, backup, current), pf_cfg_too_long);
    expect_files(in.tbl, huge);
}

TEST_F(ControlsFile, APrinterWithoutASectionCanBeDeleted) {
    // Printer 4 names slot N + 1 and printer 5 slot 0: their sections were never written.
    Installation in = make_installation(3);
    Bytes tbl = concat({in.tbl, with_slot(in.records[0], 4), with_slot(in.records[1], 0)});
    put_pair(tbl, in.cfg);
    ControlsView v;
    EXPECT_EQ(controls_open(4, true, v), pf_slot_missing);
    EXPECT_EQ(printer_copy(1, "X", backup), pf_cfg_damaged);  // the copy's slot 4 is taken
    int current = 3;
    // Neither printer has a section to cut, so only the two records go and quillpad.cfg keeps its
    // bytes. The current printer becomes 0 although printer 3 itself stays.
    ASSERT_EQ(printer_delete({5, 4}, backup, current), 0);
    EXPECT_EQ(current, 0);
    expect_files(in.tbl, in.cfg);
    // With the record that named slot 4 gone, the copy refused above now succeeds.
    EXPECT_EQ(printer_copy(1, "X", backup), 4);

    // Deleting one with a section and one without cuts only the one section.
    put_pair(tbl, in.cfg);
    ASSERT_EQ(printer_delete({2, 4}, backup, current), 0);
    // Printer 5 moves up to third place and keeps its slot 0. Word 2 now holds 204, the new start
    // of section 3.
    expect_files(concat({in.records[0], in.records[2], with_slot(in.records[1], 0)}),
                 CfgBuilder(3, 61).section(1, in.sections[0]).section(3, in.sections[2])
                     .word(2, static_cast<uint16_t>(124 + in.sections[0].size())).bytes());
}

TEST_F(ControlsFile, ADirectoryWordLeftInsideTheDirectoryByAnOlderCopyIsNoSection) {
    // Slot 2 was never used; an older copy of a printer added 2 to its 0 (and the directory has
    // grown by one word since, moving it to 4).
    const auto& s = make_installation(4).sections;
    const auto& r = make_installation(4).records;
    Bytes tbl = concat({r[0], r[2], r[3]});
    // With 62 words the directory ends at byte 126, so an offset of 4 cannot be a section. Unlike
    // the 9000 tested earlier, it does not make the file damaged: the other printers must still
    // open, and only a record naming slot 2 gets pf_slot_missing.
    Bytes cfg = CfgBuilder(4, 62).section(1, s[0]).section(3, s[2]).section(4, s[3]).word(2, 4).bytes();
    put_pair(tbl, cfg);
    for (int p = 1; p <= 3; ++p) {
        ControlsView v;
        ASSERT_EQ(controls_open(p, true, v), p == 1 ? 1 : p + 1);
        EXPECT_EQ(controls_section_bytes(v.section), s[static_cast<std::size_t>(p == 1 ? 0 : p)]);
    }
    put_pair(concat({tbl, with_slot(r[1], 2)}), cfg);
    ControlsView v;
    EXPECT_EQ(controls_open(4, true, v), pf_slot_missing);

    put_pair(tbl, cfg);
    ASSERT_EQ(printer_copy(1, "Copy", backup), 4);
    // The copy adds 2 to each old word, slot 2's included, so its 4 becomes 6 and is still inside
    // the directory, which now ends at 128.
    Bytes copied = CfgBuilder(5, 63).section(1, s[0]).section(3, s[2]).section(4, s[3]).section(5, s[0]).word(2, 6).bytes();
    expect_files(concat({tbl, with_name(with_slot(r[0], 5), "Copy")}), copied);
    int current = 0;
    ASSERT_EQ(printer_delete({2}, backup, current), 0);
    // Section 3 is cut, so word 3 falls to the place where section 4 now starts. Word 2 lies
    // before the cut and stays 6.
    const uint16_t at = static_cast<uint16_t>(128 + s[0].size());
    expect_files(concat({r[0], r[3], with_name(with_slot(r[0], 5), "Copy")}),
                 CfgBuilder(5, 63).section(1, s[0]).section(4, s[3]).section(5, s[0]).word(2, 6).word(3, at).bytes());
}
