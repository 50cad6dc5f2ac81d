// The operations on quillpad.tbl, on a test drive.
#include "printer_files/table_file.h"

#include "printer_files/results.h"
#include "tests/printer_files/installation.h"

using namespace printer_files;
using namespace pf_test;

using TableFile = PrinterFilesTest;

// Each case cuts the table to a byte count and divides it by the 129-byte record. 130 bytes give
// one record and one stray byte; 645 give five, so a current printer of 7 becomes 0 while 4 stays.
TEST_F(TableFile, ListCountsWholeRecordsAndResetsACurrentPrinterBeyondThem) {
    struct Case { std::size_t bytes; int count; std::size_t stray; int current, current_after; };
    const Case cases[] = {{0, 0, 0, 0, 0}, {130, 1, 1, 0, 0}, {5 * 129, 5, 0, 7, 0}, {5 * 129, 5, 0, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bytes t;
        for (int p = 1; p <= 5; ++p) t = concat({t, installer_record("Name " + std::to_string(p), 1)});
        // Five records make 645 bytes, so this only ever cuts, and the fill character is not used.
        t.resize(c.bytes, 'x');
        put_file("quillpad.tbl", t);
        TableList list;
        int current = c.current;
        EXPECT_EQ(table_list(list, current), c.count);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.lines.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(list.stray_bytes, c.stray);
        EXPECT_EQ(current, c.current_after);
        if (c.count > 0) {
            EXPECT_EQ(list.lines[0], " 1." + std::string(24, ' ') + "Name 1");
        }
        // Listing is read-only: neither the stray byte nor the reset of the current printer may
        // reach the file.
        EXPECT_EQ(get_file("quillpad.tbl"), t);
    }
    // A missing table is an error, unlike the empty one in the first case, which lists as 0
    // printers.
    EXPECT_TRUE(platform::file_delete("quillpad.tbl") == 0);
    TableList list;
    int current = 3;
    EXPECT_EQ(table_list(list, current), pf_tbl_cannot_open);
    EXPECT_EQ(printer_files_message(pf_tbl_cannot_open), "Cannot open  Quillpad.tbl  file");
}

TEST_F(TableFile, ReadRecordGivesTheBytesReadAndKeepsTheBufferPastTheEnd) {
    Installation in = make_installation(2);
    in.tbl.push_back('x');  // a piece of a third record
    put_file("quillpad.tbl", in.tbl);
    PrinterRecord r;
    EXPECT_EQ(table_read_record(2, r), 129);
    EXPECT_EQ(record_bytes(r), in.records[1]);
    // Record 3 starts at byte 258 of 259, so one byte is read. The return value reports it, but r
    // must still hold printer 2 whole.
    EXPECT_EQ(table_read_record(3, r), 1);
    EXPECT_EQ(record_bytes(r), in.records[1]);
    EXPECT_EQ(table_read_record(4, r), 0);
    EXPECT_EQ(table_read_record(0, r), 0);
}

TEST_F(TableFile, WriteRecordReplacesOnlyThatRecord) {
    Installation in = make_installation(3);
    install(in);
    PrinterRecord r = record_decode(in.records[1].data());
    r.features = feature_toggle(0xF000, feature_copies);
    attribute_name_set(r, 3, "Italic");
    ASSERT_EQ(table_write_record(2, r, backup), 0);
    expect_files(concat({in.records[0], record_bytes(r), in.records[2]}), in.cfg);
    // Byte 32 of the second record: the 0xF0 of the starting features with bit 0x04 switched on by
    // the toggle.
    EXPECT_EQ(get_file("quillpad.tbl")[129 + 32], 0xF4);
    expect_no_scratch();

    EXPECT_EQ(table_write_record(0, r, backup), pf_no_such_printer);
    PrinterRecord stranger = r;
    stranger.controls_slot = 99;
    // The slot in the record has to match one in the table. Number 2 exists but names slot 2, and
    // number 4 is past the end, so both are refused.
    for (int n : {2, 4}) EXPECT_EQ(table_write_record(n, stranger, backup), pf_no_such_printer) << "no record names 99";
    // Another user deleted printer 1 meanwhile: printer 2 is printer 1 now, and found there by its slot.
    const Bytes shifted = concat({record_bytes(r), in.records[2]});
    put_pair(shifted, in.cfg);
    r.features = 0x0001;
    // The call still passes 2, but record 2 of the file now names slot 3. The record naming slot 2
    // is the first, so the new features go there and the other keeps its bytes.
    ASSERT_EQ(table_write_record(2, r, backup), 0);
    expect_files(concat({record_bytes(r), in.records[2]}), in.cfg);
    EXPECT_EQ(platform::file_delete("quillpad.tbl"), 0);
    EXPECT_EQ(table_write_record(1, r, backup), pf_tbl_cannot_find);
    EXPECT_EQ(printer_files_message(pf_tbl_cannot_find), "  Cannot find  Quillpad.tbl ");
    // A refused write must not create the table as a side effect.
    EXPECT_FALSE(has_file("quillpad.tbl"));
}

TEST_F(TableFile, AppendAndRemoveRewriteTheWholeTable) {
    Installation in = make_installation(4);
    install(in);
    PrinterRecord extra = record_decode(installer_record("Extra", 9).data());
    EXPECT_EQ(table_append_record(extra, backup), 5);
    expect_files(concat({in.tbl, record_bytes(extra)}), in.cfg);

    int current = 3;
    // Both numbers count in the table as it was before the call: of five records, 1, 4 and Extra
    // remain. The current printer, 3, was among those removed and becomes 0.
    ASSERT_EQ(table_remove_records({3, 2}, backup, current), 0);
    EXPECT_EQ(current, 0);
    // The controls file keeps its bytes, although no record names slots 2 and 3 any more.
    expect_files(concat({in.records[0], in.records[3], record_bytes(extra)}), in.cfg);
    EXPECT_EQ(table_remove_records({4}, backup, current), pf_no_such_printer);
    expect_no_scratch();
}

TEST_F(TableFile, ChangesThatWouldMisalignRecordsAreRefused) {
    Installation in = make_installation(1);
    in.tbl.push_back(0);  // 130 bytes: the next record would start at 130
    install(in);
    int current = 0;
    PrinterRecord r = record_decode(in.records[0].data());
    EXPECT_EQ(table_append_record(r, backup), pf_tbl_damaged);
    EXPECT_EQ(table_remove_records({1}, backup, current), pf_tbl_damaged);
    // Rewriting the record in place keeps the length and is allowed.
    attribute_name_set(r, 1, "Bold");
    EXPECT_EQ(table_write_record(1, r, backup), 0);
    Bytes expected = record_bytes(r);
    // The odd byte must survive behind the rewritten record, so the file stays 130 bytes long.
    expected.push_back(0);
    expect_files(expected, in.cfg);
}
