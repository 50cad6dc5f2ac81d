// PrinterRecord byte layout, names, attribute names, feature bits and the table transforms.
#include <gtest/gtest.h>

#include "printer_files/printer_record.h"
#include "tests/printer_files/fixtures.h"

using namespace printer_files;
using namespace pf_test;

TEST(PrinterRecord, DecodesEveryFieldAndEncodesBackByteForByte) {
    // The features value has its top four bits set, so a decode that kept only the twelve feature
    // bits would fail the round trip.
    Bytes raw = installer_record("Laser One", 7, 0xF123);
    raw[29] = 'Z';  // the utility never changes byte 29, whatever it holds
    PrinterRecord r = record_decode(raw.data());
    EXPECT_EQ(record_name(r), "Laser One");
    EXPECT_EQ(r.controls_slot, 7);
    EXPECT_EQ(r.features, 0xF123);
    // The stored field is "Attr1", a NUL, five blanks and the full stop; the text shows the NUL as
    // a blank and keeps all 12 characters.
    EXPECT_EQ(attribute_name_text(r, 1), "Attr1      .");
    EXPECT_EQ(attribute_name_text(r, 8), "Attr8      .");
    EXPECT_EQ(record_bytes(r), raw);
    EXPECT_EQ(raw[31], 0x23);  // little-endian features word at offset 31
    EXPECT_EQ(raw[32], 0xF1);
}

TEST(PrinterRecord, NameEndsAtNulOrByte29AndListsRightAligned) {
    struct Case { std::string name; uint8_t byte29; std::string shown; };
    const Case cases[] = {
        {"Epson FX", 0, "Epson FX"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"},   // 29 characters in full
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123", '!', "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"}, // byte 29 never shown
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes raw = installer_record(c.name, 1);
        raw[29] = c.byte29;
        PrinterRecord r = record_decode(raw.data());
        EXPECT_EQ(record_name(r), c.shown);
        // The name is right-aligned in 30 columns after the number: "Epson FX" has 8 characters
        // and gets 22 blanks, a full 29-character name still gets one.
        EXPECT_EQ(table_list_line(12, r), " 12." + std::string(30 - c.shown.size(), ' ') + c.shown);
    }
}

TEST(PrinterRecord, SetNameBlanksTwentyNineBytesAndKeepsByte29) {
    PrinterRecord r = record_decode(installer_record("Old Long Printer Name", 2).data());
    r.name[29] = 'q';
    record_set_name(r, "New");
    // Setting a name pads with blanks and writes no NUL: 3 letters and 26 blanks fill the 29
    // bytes, which also wipes the rest of the longer old name.
    EXPECT_EQ(std::string(r.name.begin(), r.name.begin() + 29), "New" + std::string(26, ' '));
    EXPECT_EQ(r.name[29], 'q');
    record_set_name(r, std::string(40, 'x'));  // cut to 29
    EXPECT_EQ(std::string(r.name.begin(), r.name.begin() + 29), std::string(29, 'x'));
    EXPECT_EQ(r.name[29], 'q');
}

TEST(PrinterRecord, AttributeNameEditKeepsTwelfthByte) {
    Bytes raw = installer_record("P", 1);
    const char bold[12] = {'B', 'o', 'l', 'd', 0, ' ', ' ', ' ', ' ', ' ', ' ', '.'};
    std::copy(bold, bold + 12, raw.begin() + 33);
    PrinterRecord r = record_decode(raw.data());
    EXPECT_EQ(attribute_name_text(r, 1), "Bold       .");
    // "Italic" is padded with five blanks up to the eleventh byte, and the full stop in the
    // twelfth stays.
    attribute_name_set(r, 1, "Italic");
    EXPECT_EQ(attribute_name_text(r, 1), "Italic     .");
    attribute_name_set(r, 1, "ABCDEFGHIJKLMN");  // 11 characters at most
    EXPECT_EQ(attribute_name_text(r, 1), "ABCDEFGHIJK.");
    EXPECT_EQ(attribute_name_text(r, 2), "Attr2      .");  // the others untouched
}

TEST(PrinterRecord, FeatureToggleChangesOnlyItsOwnBitAndKeepsBits12To15) {
    uint16_t word = 0xF000;
    for (int bit = 0; bit < feature_bits; ++bit) {
        uint16_t after = feature_toggle(word, bit);
        EXPECT_EQ(after ^ word, 1u << bit) << bit;
        EXPECT_TRUE(feature_is_set(after, bit));
        word = after;
    }
    // Starting from 0xF000, setting each feature bit once reaches 0xFFFF, so the loop covers
    // exactly bits 0 to 11. The second pass clears them again and must leave the top four bits
    // alone.
    EXPECT_EQ(word, 0xFFFF);
    for (int bit = 0; bit < feature_bits; ++bit) word = feature_toggle(word, bit);
    EXPECT_EQ(word, 0xF000);
    // Bits outside the feature range are ignored by the toggle and read as not set, even from a
    // word with all bits on.
    for (int bit : {12, 13, 15, -1, 16}) {
        EXPECT_EQ(feature_toggle(word, bit), word) << bit;
        EXPECT_FALSE(feature_is_set(0xFFFF, bit)) << bit;
    }
}

TEST(PrinterRecord, CurrentPrinterOutsideTheListBecomesTheFirst) {
    struct Case { int current, count, expected; };
    // The index counts from zero: 4 is the last of 5 printers, while 5 is one past the end and
    // falls back to 0. An empty list gives 0 as well, so the result alone does not prove that a
    // printer exists.
    for (const Case& c : {Case{7, 5, 0}, Case{4, 5, 4}, Case{5, 5, 0}, Case{-3, 5, 0}, Case{0, 0, 0}})
        EXPECT_EQ(current_printer_fix(c.current, c.count), c.expected) << c.current << "/" << c.count;
}

TEST(TableBytes, RemoveKeepsTheOthersInOrder) {
    Bytes p[5];
    for (int i = 0; i < 5; ++i) p[i] = installer_record("P" + std::to_string(i + 1), static_cast<uint8_t>(i + 1));
    Bytes four = concat({p[0], p[1], p[2], p[3]});
    Bytes t = four;
    // Printers are numbered from 1 and may be given in any order, so {3, 2} takes out p[1] and
    // p[2].
    table_bytes_remove(t, {3, 2});
    EXPECT_EQ(t, concat({p[0], p[3]}));
    t = concat({p[0], p[1], p[2], p[3], p[4]});
    // The repeated 4 must count once. Removing a fourth record twice would also take p[4], which
    // moves up into the gap.
    table_bytes_remove(t, {2, 4, 4});
    EXPECT_EQ(t, concat({p[0], p[2], p[4]}));
    t = four;
    table_bytes_remove(t, {});
    EXPECT_EQ(t, four);
    PrinterRecord r = record_decode(p[4].data());
    table_bytes_append(t, r);
    EXPECT_EQ(t, concat({four, p[4]}));
}
