// The byte format of quillpad.cfg: reading and writing entries, the slot directory and the
// whole-file transforms, compared byte for byte with files laid out by hand.
#include <gtest/gtest.h>

#include "printer_files/controls_format.h"
#include "printer_files/results.h"
#include "tests/printer_files/fixtures.h"

using namespace printer_files;
using namespace pf_test;

namespace {

// The length field marks the end of the code, not a terminator, so a code holding a zero byte
// comes back whole. The number must be a valid one, 0 to 60.
std::string code_of(const ControlsSection& s, int n) {
    const EscapeCode& c = s.codes[static_cast<std::size_t>(n)];
    return std::string(c.code.begin(), c.code.begin() + c.length);
}

// A code of length 0 counts as not set; each comparison adds 0 or 1.
int codes_set(const ControlsSection& s) {
    int n = 0;
    for (const auto& c : s.codes) n += c.length != 0;
    return n;
}

// Takes the entries only, without the 54-byte head that precedes them in a file. The result is
// handed out only through a non-null pointer, so a test interested in the tables alone can leave
// it out.
ControlsSection load(const Bytes& entries, LoadResult* result = nullptr) {
    ControlsSection s;
    // Leftovers from an earlier load must not survive.
    s.codes[9].length = 3;
    s.regular[9] = 9;
    s.ranges[0].in_use = 255;
    LoadResult r = controls_load_section(entries.data(), entries.size(), s);
    if (result) *result = r;
    return s;
}

}  // namespace

TEST(ControlsLoad, ReadsEntriesAndStopsQuietlyAtMalformedOnes) {
    // The used field counts the bytes accepted, including the end mark when one is reached. An
    // entry that stops the load is not counted.
    struct Case {
        const char* what;
        Bytes entries;
        LoadStop stop;
        std::size_t used;
        std::vector<std::pair<int, std::string>> codes;
    };
    // A code entry is a number, a length and that many bytes, so the codes case uses 4 + 3 + 1 =
    // 8. In the filler case the 0xFE after 0xFD belongs to the filler and ends nothing: 2 + 3 + 2
    // + 1 = 8. Length 151 is the longest accepted, 2 + 151 + 1 = 154. Length 152 stops the load
    // after 6 bytes and also clears code 5, which an earlier entry had set.
    const Case cases[] = {
        {"end mark only", {0xFE}, LoadStop::end_mark, 1, {}},
        {"end mark, then another section", {0xFE, 26, 0}, LoadStop::end_mark, 1, {}},
        {"no end mark", {}, LoadStop::end_of_data, 0, {}},
        {"codes", {0, 2, 27, '@', 60, 1, 'z', 0xFE}, LoadStop::end_mark, 8, {{0, "\x1b@"}, {60, "z"}}},
        {"filler with any second byte", {0xFD, 0xFE, 3, 1, 'A', 0xFD, 0x00, 0xFE}, LoadStop::end_mark, 8, {{3, "A"}}},
        {"tag 61 ends the section", {0, 1, 'A', 61, 1, 'B', 1, 1, 'C', 0xFE}, LoadStop::bad_tag, 3, {{0, "A"}}},
        {"tag 0xFC ends the section", {0xFC, 0}, LoadStop::bad_tag, 0, {}},
        {"length 152 empties its code", {0, 1, 'A', 5, 1, 'x', 5, 152, 'y'}, LoadStop::bad_length, 6, {{0, "A"}}},
        {"length 151 is read", [] { Bytes b{7, 151}; b.resize(153, 'q'); b.push_back(0xFE); return b; }(),
         LoadStop::end_mark, 154, {{7, std::string(151, 'q')}}},
        {"code cut short by the end", {0, 1, 'A', 3, 5, 'a', 'b'}, LoadStop::end_of_data, 3, {{0, "A"}}},
        {"a later entry replaces an earlier", {2, 3, 'a', 'b', 'c', 2, 1, 'd', 0xFE}, LoadStop::end_mark, 9, {{2, "d"}}},
        {"zero length", {2, 0, 0xFE}, LoadStop::end_mark, 3, {}},
        {"redefinition cut short", {0xFF, 65, 'x'}, LoadStop::end_of_data, 0, {}},
        {"lone byte that is not an end mark", {0, 0, 7}, LoadStop::end_of_data, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadResult r;
        ControlsSection s = load(c.entries, &r);
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.used, c.used);
        // Counting the set codes catches unexpected ones, such as the leftover in code 9, which a
        // check of the listed codes alone would miss.
        EXPECT_EQ(codes_set(s), static_cast<int>(c.codes.size()));
        for (const auto& [n, text] : c.codes) EXPECT_EQ(code_of(s, n), text) << n;
        // The leftovers must be gone in each case, even where the load stops at the first byte, so
        // clearing the tables cannot depend on reaching an end mark.
        EXPECT_EQ(s.regular[9], 0);
        EXPECT_EQ(s.ranges[0].in_use, 0);
    }
}

TEST(ControlsLoad, AppliesRedefinitionKindsAndRanges) {
    // The last byte of a redefinition is a set of bits: 1 for regular, 2 for bold, and 4, 8 and 32
    // for ranges 1, 2 and 4. With bits 1 and 2 the two bytes before it are the screen character
    // and its replacement; with a range bit they are the range's regular and bold characters.
    ControlsSection s = load({
        0xFF, 65, 'a', 1,     // regular only
        0xFF, 66, 'b', 2,     // bold only
        0xFF, 67, 'c', 3,     // both
        0xFF, 'r', 'B', 4,    // range 1
        0xFF, 'x', 'y', 40,   // ranges 2 and 4 (8 + 32)
        0xFF, 68, 'd', 0,     // none of the kinds: ignored
        0xFF, 69, 'e', 64,    // ignored
        0xFF, 255, 'f', 3,    // screen character outside the tables: ignored
        0xFE});
    EXPECT_EQ(s.regular[65], 'a');
    // A 0 in a table means that the character is not redefined. Kind 1 must leave the bold table
    // alone, just as kind 2 leaves the regular one.
    EXPECT_EQ(s.bold[65], 0);
    EXPECT_EQ(s.regular[66], 0);
    EXPECT_EQ(s.bold[66], 'b');
    EXPECT_EQ(s.regular[67], 'c');
    EXPECT_EQ(s.bold[67], 'c');
    EXPECT_EQ(s.regular[68], 0);
    EXPECT_EQ(s.regular[69], 0);
    EXPECT_EQ(s.bold[69], 0);
    auto same = [](const RangeRedefinition& r, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        return r.in_use == a && r.regular == b && r.bold == c && r.range_bit == d;
    };
    EXPECT_TRUE(same(s.ranges[0], 255, 'r', 'B', 4));
    // One entry of kind 40 fills two ranges, and each keeps only its own bit, 8 or 32, not the 40
    // it was read from.
    EXPECT_TRUE(same(s.ranges[1], 255, 'x', 'y', 8));
    EXPECT_TRUE(same(s.ranges[2], 0, 0, 0, 0));
    EXPECT_TRUE(same(s.ranges[3], 255, 'x', 'y', 32));
}

TEST(ControlsSave, WritesEntriesInTheirOrderAndMergesEqualRedefinitions) {
    ControlsSection s;
    // Word w has the bytes 1 and w, low byte first, so a word out of place or a swapped byte order
    // shows up in the comparison.
    for (int w = 0; w < head_words; ++w) s.head.words[w] = static_cast<uint16_t>(0x0100 * w + 1);
    // Codes and ranges are filled from the higher number to the lower, to show that the output
    // follows their numbers and not the order of assignment.
    s.codes[30].length = 1;
    s.codes[30].code[0] = 'L';
    s.codes[2].length = 2;
    s.codes[2].code[0] = 27;
    s.codes[2].code[1] = '-';
    s.ranges[3] = {255, 'm', 'n', 32};
    s.ranges[1] = {255, 'k', 'l', 8};
    s.regular[66] = 'y';
    s.bold[66] = 'z';   // different: kind 1 and kind 2
    s.regular[65] = 'x';
    s.bold[65] = 'x';   // equal: one kind 3
    s.bold[10] = 'w';   // bold only
    s.regular[254] = 'R';  // the last character of both tables
    s.bold[254] = 'S';
    s.regular[0] = 'Q'; // scratch entry, never written
    s.bold[0] = 'Q';

    Bytes expected;
    for (int w = 0; w < head_words; ++w) expected.insert(expected.end(), {0x01, static_cast<uint8_t>(w)});
    // Codes come first, then ranges, then a pass over the regular table and one over the bold. The
    // regular pass writes 65 as kind 3 because both tables agree, and the bold pass skips it.
    // Character 66 differs, so it appears in both passes. This is also why 10, which is bold only,
    // comes after 254.
    expected.insert(expected.end(), {2, 2, 27, '-', 30, 1, 'L',
                                     0xFF, 'k', 'l', 8, 0xFF, 'm', 'n', 32,
                                     0xFF, 65, 'x', 3, 0xFF, 66, 'y', 1, 0xFF, 254, 'R', 1,
                                     0xFF, 10, 'w', 2, 0xFF, 66, 'z', 2, 0xFF, 254, 'S', 2, 0xFE});
    EXPECT_EQ(controls_section_bytes(s), expected) << hex(controls_section_bytes(s));
}

TEST(ControlsSave, SectionsLoadAndSaveBackUnchanged) {
    for (const Bytes& section : {bare_section(3), sample_section(1), sample_section(2), sample_section(7)}) {
        ControlsSection s;
        // The head is decoded separately because loading handles only the entries and leaves the
        // head as it is. Encoding the section afterwards needs both parts.
        s.head = head_decode(section.data());
        LoadResult r = controls_load_section(section.data() + 54, section.size() - 54, s);
        EXPECT_EQ(r.stop, LoadStop::end_mark);
        // The bytes match because the samples already hold their entries in the order the writer
        // uses. A section with filler would come back shorter, since filler is not kept.
        EXPECT_EQ(controls_section_bytes(s), section) << hex(section);
    }
    // A head of 54 bytes and the end mark make the shortest complete section.
    EXPECT_EQ(bare_section(3).size(), 55u);
}

TEST(SlotDirectory, AcceptsSoundDirectoriesAndRefusesDamagedOnes) {
    // The count and 61 words take 2 + 2 * 61 = 124 bytes, where section 1 starts. It is 55 bytes
    // long, so section 3 starts at 179.
    Bytes good = CfgBuilder(3, 61).section(1, bare_section(1)).section(3, bare_section(3)).word(2, 0).bytes();
    struct Case { const char* what; Bytes file; int rc; };
    // An offset equal to the file length is allowed, as a deleted last slot leaves one behind:
    // with two words the section runs from 6 to 61, with one word from 4 to 59, so 59 passes and
    // 60 does not. A count of 200 would need 402 bytes where the file has 8. Passing here does not
    // mean that a slot holds a section; slot_check decides that.
    const Case cases[] = {
        {"sound, a never-used word", good, 0},
        {"deleted slot at the end of the file", CfgBuilder(2, 2).section(1, bare_section(1)).word(2, 61).bytes(), 0},
        {"empty installer file", CfgBuilder(0, 61).bytes(), 0},
        {"too short for the count", Bytes{1}, pf_cfg_damaged},
        {"count larger than the file holds", [] { Bytes b = CfgBuilder(0, 3).bytes(); b[0] = 200; return b; }(), pf_cfg_damaged},
        {"slot offset beyond the file", CfgBuilder(1, 1).section(1, bare_section(1)).word(1, 400).bytes(), pf_cfg_damaged},
        {"offset at the end of the file", CfgBuilder(1, 1).section(1, bare_section(1)).word(1, 59).bytes(), 0},
        {"offset one past the end", CfgBuilder(1, 1).section(1, bare_section(1)).word(1, 60).bytes(), pf_cfg_damaged},
        // An older copy turned a never-used 0 into 2 and grew it with the directory.
        {"word inside the directory", CfgBuilder(2, 2).section(1, bare_section(1)).word(2, 4).bytes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotDirectory dir;
        EXPECT_EQ(slot_directory_read(c.file.data(), c.file.size(), dir), c.rc);
    }
    SlotDirectory dir;
    ASSERT_EQ(slot_directory_read(good.data(), good.size(), dir), 0);
    EXPECT_EQ(dir.count, 3);
    EXPECT_EQ(dir.words, (std::vector<uint16_t>{124, 0, 179}));
}

TEST(SlotDirectory, SectionLengthRunsToTheNextHigherOffsetOrTheEnd) {
    // Slot 2 was deleted and points at the start of slot 3's section.
    const long s1 = static_cast<long>(sample_section(1).size());
    // The count and three words take 8 bytes, so slots 2 and 3 get the same offset, 8 plus the
    // length of section 1.
    Bytes f = CfgBuilder(3, 3).section(1, sample_section(1)).section(3, sample_section(3)).word(2, static_cast<uint16_t>(8 + s1)).bytes();
    SlotDirectory dir;
    ASSERT_EQ(slot_directory_read(f.data(), f.size(), dir), 0);
    long len = static_cast<long>(f.size());
    EXPECT_EQ(controls_section_length(1, dir, len), s1);
    // Only a strictly higher offset ends an extent. If slot 3's equal offset counted, slot 2 would
    // have length 0; instead both slots get the rest of the file.
    EXPECT_EQ(controls_section_length(2, dir, len), static_cast<long>(sample_section(3).size()));
    EXPECT_EQ(controls_section_length(3, dir, len), static_cast<long>(sample_section(3).size()));
    // Slot numbers start at 1, so 0 and 4 lie just outside this directory. They give length 0,
    // which is no error code.
    for (int outside : {0, 4, -1}) EXPECT_EQ(controls_section_length(outside, dir, len), 0) << outside;
    struct Case { int slot; int rc; };
    for (Case c : {Case{1, 0}, Case{0, pf_slot_missing}, Case{4, pf_slot_missing}}) EXPECT_EQ(slot_check(c.slot, dir, len), c.rc);
    // Words of 0 and words inside the directory hold no section.
    Bytes old_copy = CfgBuilder(3, 3).section(1, bare_section(1)).word(2, 6).word(3, 0).bytes();
    // Sections start at 8 in this file, so the 6 in word 2 falls inside the directory. The
    // directory object is reused, so the read has to replace the words of the earlier file.
    ASSERT_EQ(slot_directory_read(old_copy.data(), old_copy.size(), dir), 0);
    for (Case c : {Case{1, 0}, Case{2, pf_slot_missing}, Case{3, pf_slot_missing}})
        EXPECT_EQ(slot_check(c.slot, dir, static_cast<long>(old_copy.size())), c.rc) << c.slot;
    // A section too short for its head.
    Bytes cut = CfgBuilder(1, 1).section(1, slice(bare_section(1), 0, 40)).bytes();
    // Reading succeeds because offset 4 lies within the file. Only slot_check looks at the extent,
    // which is 40 bytes here and cannot hold a head of 54.
    ASSERT_EQ(slot_directory_read(cut.data(), cut.size(), dir), 0);
    EXPECT_EQ(slot_check(1, dir, static_cast<long>(cut.size())), pf_cfg_damaged);
}

TEST(ControlsTransform, SaveMovesTheSectionToTheEnd) {
    const Bytes a = sample_section(1), b = sample_section(2), c = sample_section(3), x = sample_section(9);
    struct Case { const char* what; Bytes before; int slot; Bytes after; };
    // A save cuts the slot's whole extent, moves down what followed and appends the new bytes.
    // Stray bytes belong to the section before them, so they go when slot 1 is saved and stay when
    // slot 3 is. In the last case word 2 equals the old file end, 10 plus both lengths; the cut
    // lowers it by the length of a, to the place where x is then appended.
    const Case cases[] = {
        {"printer 2 of three in slot order, spare words stay",
         CfgBuilder(3, 61).section(1, a).section(2, b).section(3, c).bytes(), 2,
         CfgBuilder(3, 61).section(1, a).section(3, c).section(2, x).bytes()},
        {"last section stays last",
         CfgBuilder(3, 3).section(1, a).section(2, b).section(3, c).bytes(), 3,
         CfgBuilder(3, 3).section(1, a).section(2, b).section(3, x).bytes()},
        {"stray bytes after the end mark are dropped with the section",
         CfgBuilder(3, 61).section(1, a).stray(b).section(3, c).section(2, b).bytes(), 1,
         CfgBuilder(3, 61).section(3, c).section(2, b).section(1, x).bytes()},
        {"stray bytes before the section stay",
         CfgBuilder(3, 61).section(1, a).stray(b).section(3, c).section(2, b).bytes(), 3,
         CfgBuilder(3, 61).section(1, a).stray(b).section(2, b).section(3, x).bytes()},
        {"a deleted slot at the end follows the file end to the new section",
         CfgBuilder(3, 4).section(1, a).section(3, c).word(2, static_cast<uint16_t>(10 + a.size() + c.size())).bytes(), 1,
         CfgBuilder(3, 4).section(3, c).section(1, x).word(2, static_cast<uint16_t>(10 + c.size())).bytes()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The transforms change the bytes in place, so each case works on a copy.
        Bytes f = cs.before;
        ASSERT_EQ(controls_bytes_save(f, cs.slot, x), 0);
        EXPECT_EQ(f, cs.after) << hex(f) << "\nexpected\n" << hex(cs.after);
    }
}

TEST(ControlsTransform, AppendCopyGrowsTheDirectoryByOneWord) {
    const Bytes a = sample_section(1), b = sample_section(2), c = sample_section(3);
    Bytes f = CfgBuilder(3, 61).section(1, a).section(2, b).section(3, c).bytes();
    const long old_len = static_cast<long>(f.size());
    int slot = 0;
    // The new slot number comes back through the last argument, while the return value only
    // reports success or an error.
    ASSERT_EQ(controls_bytes_append_copy(f, 2, slot), 0);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(f, CfgBuilder(4, 62).section(1, a).section(2, b).section(3, c).section(4, b).bytes());
    // Slot 4's word is at byte 8. Its section starts at the old end of the file, moved up by the
    // two bytes of the added word.
    EXPECT_EQ(word_at(f, 8), old_len + 2);

    // A word of a never-used slot stays 0; the copy includes stray bytes of the model's extent.
    Bytes g = CfgBuilder(3, 3).section(1, a).stray({0xAA, 0xBB}).section(3, c).word(2, 0).bytes();
    // The extent is taken from the offsets without looking for an end mark, which is why 0xAA and
    // 0xBB are copied too. Raising the 0 in word 2 along with the real offsets would make it 2, no
    // longer recognisable as never used.
    ASSERT_EQ(controls_bytes_append_copy(g, 1, slot), 0);
    EXPECT_EQ(g, CfgBuilder(4, 4).section(1, a).stray({0xAA, 0xBB}).section(3, c).section(4, concat({a, {0xAA, 0xBB}})).word(2, 0).bytes());
}

TEST(ControlsTransform, AppendCopyRefusesWhatCannotBeStored) {
    // 255 slots: a record's slot byte cannot name a 256th.
    CfgBuilder full(255, 255);
    full.section(1, bare_section(1));
    // The count and 255 words take 512 bytes, so these slots all point at section 1. The directory
    // is thus sound, and the number of slots alone stands in the way of the copy.
    for (int k = 2; k <= 255; ++k) full.word(k, 512);
    Bytes f = full.bytes();
    const Bytes f0 = f;
    int slot = 0;
    EXPECT_EQ(controls_bytes_append_copy(f, 1, slot), pf_no_free_slot);
    // Growing past what 16-bit offsets address.
    Bytes big_section = bare_section(2);
    // Filler before the end mark makes the section 40,055 bytes long. One such section fits within
    // 16-bit offsets; two of them and a directory of two words would make 80,116 bytes.
    big_section.insert(big_section.end() - 1, 40000, 0xFD);
    Bytes g = CfgBuilder(1, 1).section(1, big_section).bytes();
    const Bytes g0 = g;
    EXPECT_EQ(controls_bytes_append_copy(g, 1, slot), pf_cfg_would_overflow);
    // The limit applies to the finished file, 4 + 30,000 bytes. Adding the new section to the old
    // one before the cut would give 70,059 and refuse a save that fits.
    EXPECT_EQ(controls_bytes_save(g, 1, Bytes(30000, 0xFE)), 0);  // shrinking and regrowing is fine
    // The successful save has changed the bytes, so the next attempt starts from the original
    // again.
    g = g0;
    // The count and one word add 4 bytes to the 65,535, which takes the result past the limit
    // although the section alone would not exceed it.
    EXPECT_EQ(controls_bytes_save(g, 1, Bytes(65535, 0xFE)), pf_cfg_would_overflow);
    EXPECT_EQ(f, f0);
    EXPECT_EQ(g, g0);
}

TEST(ControlsTransform, RemoveCutsSectionsAndKeepsTheirWords) {
    const Bytes a = sample_section(1), b = sample_section(2), c = sample_section(3), d = sample_section(4),
                e = sample_section(5);
    const uint16_t base = 12;  // 5 words after the count
    struct Case { const char* what; Bytes before; std::vector<int> slots; Bytes after; };
    // Cuts follow the order in the file, not the slot numbers. In the third case d starts at 12;
    // with d and b cut, a starts at 12 and e at 12 plus the length of a, so word 4 points at a and
    // word 2 at e. The count stays, so the other slots keep their numbers. In the fourth case a
    // second cut at slot 2 would take section 3, because word 2 points there after the first.
    const Case cases[] = {
        {"middle printer: its word points at the section that followed",
         CfgBuilder(3, 61).section(1, a).section(2, b).section(3, c).bytes(), {2},
         CfgBuilder(3, 61).section(1, a).section(3, c).word(2, static_cast<uint16_t>(124 + a.size())).bytes()},
        {"last printer: its word points at the end of the file",
         CfgBuilder(3, 3).section(1, a).section(2, b).section(3, c).bytes(), {3},
         CfgBuilder(3, 3).section(1, a).section(2, b).word(3, static_cast<uint16_t>(8 + a.size() + b.size())).bytes()},
        {"printers 2 and 4 of five, sections out of slot order",
         CfgBuilder(5, 5).section(4, d).section(1, a).section(2, b).section(5, e).section(3, c).bytes(), {2, 4},
         CfgBuilder(5, 5).section(1, a).section(5, e).section(3, c).word(4, base).word(2, static_cast<uint16_t>(base + a.size())).bytes()},
        {"a slot named twice is cut once",
         CfgBuilder(3, 3).section(1, a).section(2, b).section(3, c).bytes(), {2, 2},
         CfgBuilder(3, 3).section(1, a).section(3, c).word(2, static_cast<uint16_t>(8 + a.size())).bytes()},
        {"nothing to cut", CfgBuilder(2, 2).section(1, a).section(2, b).bytes(), {},
         CfgBuilder(2, 2).section(1, a).section(2, b).bytes()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        Bytes f = cs.before;
        ASSERT_EQ(controls_bytes_remove(f, cs.slots), 0);
        EXPECT_EQ(f, cs.after) << hex(f) << "\nexpected\n" << hex(cs.after);
    }
}

TEST(ControlsTransform, DamagedFilesAreRefusedUnchanged) {
    const Bytes a = sample_section(1);
    const Bytes damaged[] = {
        CfgBuilder(2, 2).section(1, a).word(2, 900).bytes(),                    // offset beyond the file
        [&] { Bytes b = CfgBuilder(1, 1).section(1, a).bytes(); b[0] = 90; return b; }(),  // count too large
        CfgBuilder(1, 1).section(1, slice(a, 0, 30)).bytes(),                  // extent shorter than a head
    };
    // The three calls get the same bytes one after another, so one comparison at the end shows
    // that none of them changed anything. Errors are negative, and the exact code does not matter
    // here.
    for (const Bytes& before : damaged) {
        Bytes f = before;
        int slot = 0;
        EXPECT_LT(controls_bytes_save(f, 1, a), 0);
        EXPECT_LT(controls_bytes_append_copy(f, 1, slot), 0);
        EXPECT_LT(controls_bytes_remove(f, {1}), 0);
        EXPECT_EQ(f, before);
    }
    Bytes f = CfgBuilder(2, 2).section(1, a).bytes();  // slot 2 never used
    const Bytes f0 = f;
    // Slot 2 is within the count, but its word is 0, so there is no section to replace.
    EXPECT_EQ(controls_bytes_save(f, 2, a), pf_slot_missing);
    // Slot 1 could be cut, but slot 3 lies beyond the count of 2. One bad number refuses the whole
    // list, and slot 1 keeps its section.
    EXPECT_EQ(controls_bytes_remove(f, {1, 3}), pf_slot_missing);
    EXPECT_EQ(f, f0);
}

TEST(EscapeLabels, AreTheSixtyOneTextsInFileOrder) {
    // Sixteen characters each, by escape code number.
    const std::string all =
        "Initialize     |" "Reset          |" "Underline On   |" "Underline Off  |"
        "Boldface  On   |" "Boldface  Off  |" "Letter Qlty On |" "Letter Qlty Off|"
        "<CR> <LF>      |" "FONT 0         |" "FONT 1         |" "FONT 2         |"
        "FONT 3         |" "Superscript On |" "Superscript Off|" "Subscript On   |"
        "Subscript Off  |" "Italics On     |" "Italics Off    |" "User 1  On     |"
        "User 1  Off    |" "User 2  On     |" "User 2  Off    |" "User 3  On     |"
        "User 3  Off    |" "10 CPI On      |" "12 CPI On      |" "17 CPI On      |"
        "Half Linefeed  |" "Page Length    |" "Linedraw  On   |" "Move           |"
        "6 Lines/In On  |" "8 Lines/In On  |" "FONT 4         |" "FONT 5         |"
        "FONT 6         |" "FONT 7         |" "Landscape DRAFT|" "FF Override    |"
        "Gfx Headr DRAFT|" "Gfx Prefx DRAFT|" "Gfx <LF>  DRAFT|" "Landscape FINAL|"
        "Future/Comment |" "Gfx Headr FINAL|" "Gfx Prefx FINAL|" "Gfx <LF>  FINAL|"
        "Draw           |" "Linedraw  Off  |" "Back To Default|" "Attribute Prefx|"
        "Num. Of Copies |" "Bld Linedraw On|" "Print Next Char|" "Linefeed Adjust|"
        "15 CPI On      |" "10 CPI Mask    |" "12 CPI Mask    |" "15 CPI Mask    |"
        "17 CPI Mask    |";
    // A blank too many or too few in the text above would shift the labels after it, so the total
    // is checked before cutting it into pieces of 16.
    ASSERT_EQ(all.size(), 61u * 16u);
    EscapeCodeTable t;
    escape_table_set_labels(t);
    for (int n = 0; n < escape_code_count; ++n) {
        const std::string label = all.substr(16 * static_cast<std::size_t>(n), 16);
        EXPECT_EQ(escape_code_label(n), label) << n;
        // Building a string from the array reads up to its terminator. The next check places that
        // at index 16, so each label needs room for 17 characters.
        EXPECT_EQ(std::string(t[n].label.data()), label) << n;
        EXPECT_EQ(t[n].label[16], '\0') << n;
    }
    // Valid numbers run from 0 to 60; on either side of them the lookup gives null, which a caller
    // has to expect.
    EXPECT_EQ(escape_code_label(61), nullptr);
    EXPECT_EQ(escape_code_label(-1), nullptr);
}

TEST(PrinterControls, SerialSettingsByteIsTheLowByteOfWord25) {
    Bytes raw = bare_section(1);
    raw[50] = 0xE3;  // 9600 baud, no parity, one stop bit, eight data bits
    // The high byte is filled to show that reading ignores it and that setting the low byte clears
    // it: 0x12E3 reads as 0xE3 and becomes 0x005A.
    raw[51] = 0x12;
    PrinterControls h = head_decode(raw.data());
    EXPECT_EQ(serial_settings_byte(h), 0xE3);
    set_serial_settings_byte(h, 0x5A);
    EXPECT_EQ(h.words[head_serial_settings], 0x005A);
    // Encoding writes all 27 words of the head, so the buffer needs 54 bytes. Word 25 lands at
    // bytes 50 and 51, low byte first.
    Bytes out(54);
    head_encode(h, out.data());
    EXPECT_EQ(out[50], 0x5A);
    EXPECT_EQ(out[51], 0x00);
}
