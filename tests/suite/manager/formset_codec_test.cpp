// The FormSet member packing and decoding as bytes: exact codes and data for the characteristic
// files, the packer against a byte-at-a-time packer, round trips of random and real-looking
// texts, the check of a member against the bytes it should hold, and damaged members.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "suite/manager/formset_codec.h"

using namespace manager;

// Built twice: as the packing is built here, and with its blocks made of 64-bit words, as on
// machines without SSE2.
#ifdef QP_PORTABLE_BLOCKS
#define CODEC_TESTS FormSetCodecPortableBlocks
#else
#define CODEC_TESTS FormSetCodec
#endif

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The one member of a buffer, decoded; fails the test when it does not read back whole.
Bytes round_trip(const Bytes& file) {
    // The path goes in whole, but only its last part comes back as the name below, so the round
    // trip covers the name cut as well as the bytes.
    Bytes member;
    EXPECT_TRUE(member_append(member, "C:\\FORMS\\X.FRM", file.data(), file.size()));
    MemberView m;
    EXPECT_EQ(member_read(member.data(), member.size(), 0, m), MemberRead::ok);
    EXPECT_EQ(m.name, "X.FRM");
    // In a buffer of one member the end offset must equal the buffer size; a walk over several
    // members uses this offset as the start of the next.
    EXPECT_EQ(m.end, member.size());
    Bytes out;
    EXPECT_TRUE(member_decode(member.data(), m, out));
    return out;
}

// A member as the format states it, a byte at a time: the codes from each value's savings and the
// free values, the data packed from the first byte on. The packer, which scans blocks of bytes,
// must give exactly these bytes.
Bytes plain_member(const Bytes& file) {
    std::array<uint64_t, 256> saving{};
    std::array<bool, 256> present{};
    for (std::size_t i = 0; i < file.size(); ++i) {
        present[file[i]] = true;
        if (i >= 2 && file[i] == file[i - 1] && file[i] == file[i - 2]) ++saving[file[i]];
    }
    std::vector<int> values;
    for (int v = 0; v < 256; ++v)
        if (saving[v] > 0) values.push_back(v);
    std::stable_sort(values.begin(), values.end(), [&](int a, int b) { return saving[a] > saving[b]; });
    std::vector<int> free_codes;
    for (int c = 128; c <= 254; ++c)
        if (!present[c]) free_codes.push_back(c);
    std::vector<std::pair<int, int>> runs;
    for (std::size_t n = 0; n < values.size() && n < free_codes.size(); ++n) runs.emplace_back(values[n], free_codes[n]);
    int line_end = runs.size() < free_codes.size() ? free_codes[runs.size()] : -1;
    if (line_end < 0 && !runs.empty() && runs.back().first == 0) {
        line_end = runs.back().second;
        runs.pop_back();
    }
    std::array<int, 256> code_of;
    code_of.fill(-1);
    for (const auto& [value, code] : runs) code_of[value] = code;
    Bytes data;
    for (std::size_t i = 0; i < file.size();) {
        std::size_t r = 1;
        while (i + r < file.size() && r < 255 && file[i + r] == file[i]) ++r;
        if (r >= 3 && code_of[file[i]] >= 0) {
            data.insert(data.end(), {static_cast<uint8_t>(code_of[file[i]]), static_cast<uint8_t>(r)});
            i += r;
        } else if (line_end >= 0 && file[i] == 13 && i + 1 < file.size() && file[i + 1] == 10) {
            data.push_back(static_cast<uint8_t>(line_end));
            i += 2;
        } else {
            data.push_back(file[i++]);
        }
    }
    Bytes table;
    for (const auto& [value, code] : runs) table.insert(table.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(code)});
    if (line_end >= 0) table.insert(table.end(), {0, static_cast<uint8_t>(line_end)});
    Bytes member = {static_cast<uint8_t>(data.size() & 0xFF), static_cast<uint8_t>(data.size() >> 8), 'X', 0};
    member.insert(member.end(), data.begin(), data.end());
    member.insert(member.end(), {static_cast<uint8_t>(table.size()), 0});
    member.insert(member.end(), table.begin(), table.end());
    return member;
}

Bytes packed(const Bytes& file) {
    Bytes member;
    EXPECT_TRUE(member_append(member, "X", file.data(), file.size()));
    return member;
}

}  // namespace

TEST(CODEC_TESTS, CharacteristicFilesPackToExactBytes) {
    const struct {
        const char* what;
        Bytes file, table, data;
    } cases[] = {
        {"300 blanks and a line end", bytes_of(std::string(300, ' ') + "\r\n"), {' ', 128, 0, 129},
         {128, 255, 128, 45, 129}},
        {"byte 128 present: the first run gets 129", Bytes{128, 'a', 'a', 'a', 'a'}, {'a', 129, 0, 130},
         {128, 129, 4}},
        {"no runs, line ends or high bytes", bytes_of("AB AB"), {0, 128}, bytes_of("AB AB")},
        {"a bare CR or LF is not a line end", bytes_of("a\rb\nc\n\r"), {0, 128}, bytes_of("a\rb\nc\n\r")},
        // 4 saves 3 for 'x' and 'b' each: the smaller value first; 'a' saves 5.
        {"savings order the codes, ties by value", bytes_of("xxxxx-bbbbb-aaaaaaa"), {'a', 128, 'b', 129, 'x', 130, 0, 131},
         {130, 5, '-', 129, 5, '-', 128, 7}},
        {"256 blanks: a run of 255 and one byte", bytes_of(std::string(256, ' ')), {' ', 128, 0, 129},
         {128, 255, ' '}},
        {"258 blanks: two runs", bytes_of(std::string(258, ' ')), {' ', 128, 0, 129}, {128, 255, 128, 3}},
        {"two equal bytes stay bytes", bytes_of("aab"), {0, 128}, bytes_of("aab")},
        {"empty file", Bytes{}, {0, 128}, Bytes{}},
    };
    for (const auto& c : cases) {
        const MemberCodes codes = member_codes(c.file.data(), c.file.size());
        EXPECT_EQ(member_table(codes), c.table) << c.what;
        EXPECT_EQ(member_pack(c.file.data(), c.file.size(), codes), c.data) << c.what;
        EXPECT_EQ(round_trip(c.file), c.file) << c.what;
    }
}

TEST(CODEC_TESTS, MemberLayoutIsLengthNameDataTableLengthTable) {
    const Bytes file = bytes_of(std::string(300, ' ') + "\r\n");
    Bytes member;
    ASSERT_TRUE(member_append(member, "C:\\FORMS\\INVOICE.FRM", file.data(), file.size()));
    const Bytes expected = {5, 0, 'I', 'N', 'V', 'O', 'I', 'C', 'E', '.', 'F', 'R', 'M', 0,
                            128, 255, 128, 45, 129, 4, 0, ' ', 128, 0, 129};
    EXPECT_EQ(member, expected);
}

TEST(CODEC_TESTS, UsedUpFreeCodes) {
    // Every value 128..254 but 253 and 254 occurs: two free codes for three run values, none left
    // for line ends.
    Bytes file;
    for (int v = 128; v <= 252; ++v) file.push_back(static_cast<uint8_t>(v));
    for (const char* run : {"aaaaaa", "bbbbb", "cccc"}) file.insert(file.end(), run, run + std::strlen(run));
    file.push_back('\r');
    file.push_back('\n');
    MemberCodes codes = member_codes(file.data(), file.size());
    EXPECT_EQ(member_table(codes), (Bytes{'a', 253, 'b', 254}));
    EXPECT_EQ(codes.line_end, -1);
    EXPECT_EQ(round_trip(file), file);

    // A run of 0 bytes that would take the last code would read as the line-end pair: it stays
    // uncoded and its code becomes the line-end code.
    Bytes zeros;
    for (int v = 128; v <= 252; ++v) zeros.push_back(static_cast<uint8_t>(v));
    for (int i = 0; i < 6; ++i) zeros.push_back('a');
    for (int i = 0; i < 3; ++i) zeros.push_back(0);
    zeros.insert(zeros.end(), {'\r', '\n', 0, 0, 0, 0});
    codes = member_codes(zeros.data(), zeros.size());
    EXPECT_EQ(member_table(codes), (Bytes{'a', 253, 0, 254}));
    EXPECT_EQ(member_pack(zeros.data(), zeros.size(), codes).back(), 0) << "the zeros stay bytes";
    EXPECT_EQ(round_trip(zeros), zeros);

    // Every free code used by runs: 127 run values of 3 bytes each in values 0..126.
    Bytes full;
    for (int v = 0; v < 127; ++v) full.insert(full.end(), 3, static_cast<uint8_t>(v));
    full.insert(full.end(), {'\r', '\n'});
    codes = member_codes(full.data(), full.size());
    EXPECT_EQ(codes.runs.size() + (codes.line_end >= 0 ? 1 : 0), 127u);
    EXPECT_EQ(round_trip(full), full);
}

TEST(CODEC_TESTS, RandomAndFormLikeTextsRoundTrip) {
    std::mt19937 rng(1994);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Bytes> files;
    Bytes every;
    for (int v = 0; v < 256; ++v) every.push_back(static_cast<uint8_t>(v));
    files.push_back(every);
    for (int n = 0; n < 200; ++n) {
        Bytes f;
        const int kind = n % 4;
        const int length = pick(6000);
        while (static_cast<int>(f.size()) < length) {
            if (kind == 0) {
                f.push_back(static_cast<uint8_t>(rng()));  // any byte
            } else if (kind == 1) {
                f.insert(f.end(), static_cast<std::size_t>(1 + pick(700)), static_cast<uint8_t>(rng()));  // long runs
            } else {
                // form text: words, runs of blanks, box lines, CR LF, now and then a high byte
                const int what = pick(10);
                if (what < 4) f.insert(f.end(), static_cast<std::size_t>(pick(60)), ' ');
                else if (what < 6) f.insert(f.end(), {'\r', '\n'});
                else if (what < 7) f.insert(f.end(), static_cast<std::size_t>(pick(80)), kind == 3 ? 0xC4 : '_');
                else if (what < 8) f.push_back(static_cast<uint8_t>(128 + pick(128)));
                else for (int i = pick(12); i > 0; --i) f.push_back(static_cast<uint8_t>('A' + pick(26)));
            }
        }
        files.push_back(f);
    }
    for (const Bytes& f : files) {
        ASSERT_EQ(round_trip(f), f);
        ASSERT_EQ(packed(f), plain_member(f));
    }
}

// Runs, line ends and high bytes at every place and length around the blocks the packer scans, in
// a file of plain text, and with every free code taken (runs and line ends left as bytes).
TEST(CODEC_TESTS, EveryRunAndLineEndPacksAsAByteAtATimePackerPacksIt) {
    const Bytes text = bytes_of("Invoice Date: 94/01/01 Customer Name Address Total Tax Amount ");
    Bytes every_high;
    for (int v = 128; v <= 254; ++v) every_high.push_back(static_cast<uint8_t>(v));
    const std::vector<Bytes> pieces = {Bytes(1, ' '), Bytes(1, 0xC4), Bytes(1, 0), bytes_of("\r\n"),
                                       bytes_of("\r\r\n"), Bytes(1, '\r')};
    for (const Bytes& prefix : {Bytes{}, every_high})
        for (const Bytes& piece : pieces)
            for (std::size_t at = 0; at < 36; ++at)
                for (std::size_t times : {1, 2, 3, 4, 15, 16, 17, 18, 33, 254, 255, 256, 257, 300}) {
                    Bytes file = prefix;
                    file.insert(file.end(), text.begin(), text.begin() + static_cast<long>(at));
                    for (std::size_t n = 0; n < times; ++n) file.insert(file.end(), piece.begin(), piece.end());
                    file.insert(file.end(), text.begin(), text.end());
                    ASSERT_EQ(packed(file), plain_member(file)) << "at " << at << ", " << times << " times";
                }
}

// The check of a written FormSet: a member holds exactly the bytes it decodes to, and no bytes
// that differ anywhere, or that are fewer or more.
TEST(CODEC_TESTS, AMemberHoldsOnlyTheBytesItDecodesTo) {
    Bytes file = bytes_of(std::string(40, ' ') + "Name:\r\n" + std::string(78, '\xC4') + "\r\n\xB3 Total \xB3");
    file.insert(file.end(), 300, '_');
    Bytes member;
    ASSERT_TRUE(member_append(member, "X.FRM", file.data(), file.size()));
    MemberView m;
    ASSERT_EQ(member_read(member.data(), member.size(), 0, m), MemberRead::ok);
    EXPECT_TRUE(member_holds(member.data(), m, file.data(), file.size()));
    for (std::size_t at = 0; at < file.size(); ++at) {
        Bytes changed = file;
        changed[at] ^= 0x20;
        ASSERT_FALSE(member_holds(member.data(), m, changed.data(), changed.size())) << "byte " << at;
    }
    for (std::size_t n = 0; n < file.size(); ++n)
        ASSERT_FALSE(member_holds(member.data(), m, file.data(), n)) << n << " bytes";
    Bytes longer = file;
    longer.push_back(' ');
    EXPECT_FALSE(member_holds(member.data(), m, longer.data(), longer.size()));

    // A member that does not decode whole holds nothing, not even what it decodes to.
    const Bytes no_count = {1, 0, 'A', 0, 128, 4, 0, ' ', 128, 0, 129};
    ASSERT_EQ(member_read(no_count.data(), no_count.size(), 0, m), MemberRead::ok);
    EXPECT_FALSE(member_holds(no_count.data(), m, nullptr, 0));
}

TEST(CODEC_TESTS, DataThatWouldNotFitSixteenBitsIsRefused) {
    std::mt19937 rng(7);
    Bytes noise(70000);
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 128);  // no runs to speak of
    Bytes member = {1, 2, 3};
    EXPECT_FALSE(member_append(member, "BIG.FRM", noise.data(), noise.size()));
    EXPECT_EQ(member, (Bytes{1, 2, 3}));
    // The same length of blanks packs small and is kept.
    const Bytes blanks(70000, ' ');
    EXPECT_TRUE(member_append(member, "BIG.FRM", blanks.data(), blanks.size()));
}

TEST(CODEC_TESTS, DamagedMembersAreReportedWithoutReadingPastTheBuffer) {
    const Bytes file = bytes_of(std::string(300, ' ') + "\r\nabc");
    Bytes good;
    member_append(good, "A.FRM", file.data(), file.size());
    MemberView m;
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        EXPECT_EQ(member_read(good.data(), cut, 0, m), MemberRead::damaged) << "cut at " << cut;
    EXPECT_EQ(member_read(good.data(), good.size(), good.size(), m), MemberRead::end);

    const auto with_table = [&](uint16_t table_size) {
        Bytes b = {1, 0, 'A', 0, 'x', static_cast<uint8_t>(table_size & 0xFF), static_cast<uint8_t>(table_size >> 8)};
        b.insert(b.end(), table_size, 0);
        return b;
    };
    const Bytes ok_table = with_table(256), long_table = with_table(258), odd_table = with_table(3);
    EXPECT_EQ(member_read(ok_table.data(), ok_table.size(), 0, m), MemberRead::ok);
    EXPECT_EQ(member_read(long_table.data(), long_table.size(), 0, m), MemberRead::damaged);
    EXPECT_EQ(member_read(odd_table.data(), odd_table.size(), 0, m), MemberRead::damaged);

    // A run code as the last data byte has no count.
    const Bytes no_count = {1, 0, 'A', 0, 128, 4, 0, ' ', 128, 0, 129};
    ASSERT_EQ(member_read(no_count.data(), no_count.size(), 0, m), MemberRead::ok);
    Bytes out;
    EXPECT_FALSE(member_decode(no_count.data(), m, out));
}

TEST(CODEC_TESTS, HeadNeedsMarkerAndWholeCatalogue) {
    Bytes set;
    formset_put_head(set, 3, 5);
    EXPECT_EQ(set, (Bytes{3, 0, 'X', 'a', 'N', '_', 5, 0, 0, 0}));
    FormSetHead head;
    EXPECT_FALSE(formset_read_head(set.data(), set.size(), head)) << "the catalogue runs past the end";
    set.insert(set.end(), 5, 'c');
    ASSERT_TRUE(formset_read_head(set.data(), set.size(), head));
    EXPECT_EQ(head.forms, 3);
    EXPECT_EQ(head.catalogue_size, 5u);
    set[4] = 'n';
    EXPECT_FALSE(formset_read_head(set.data(), set.size(), head));
    EXPECT_FALSE(formset_read_head(set.data(), 9, head));
}

TEST(CODEC_TESTS, NamesFromArchivesMustBePlainFileNames) {
    const char* const hostile[] = {
        "", "   ", ".", "..", "\\EVIL.FRM", "/EVIL.FRM", "..\\EVIL.FRM", "../EVIL.FRM", "..\\..\\X", "C:EVIL.FRM",
        "C:\\EVIL.FRM", "A:", "SUB\\X.FRM", "SUB/X.FRM", "X.FRM\\", "CON", "NUL.FRM", "PRN", "AUX.TXT", "COM1",
        "LPT1.FRM", "LONGNAME12.FRM", "A.FRMX", ".FRM", ("\x01" "BAD.FRM"), "BAD\x1F.FRM", "*.FRM", "?.FRM", "A|B.FRM",
        "A+B.FRM", "A(B).FRM", "\xFF.FRM", "A.B.C", "X.\x7F", "A:B:C"};
    for (const char* name : hostile) EXPECT_EQ(member_file_name(name), "") << "'" << name << "'";
    EXPECT_EQ(member_file_name("INVOICE.FRM"), "INVOICE.FRM");
    EXPECT_EQ(member_file_name(" TAX .TAB "), "TAX.TAB");
    EXPECT_EQ(member_file_name("QUILLPAD.DAT"), "QUILLPAD.DAT");
    // Only a form's own files come out of an archive.
    for (const char* other : {"QUILLPAD.DAT", "QP3.SYS", "QPMAIN", "QUILLPAD.TBL", "OTHER.SET", "RUN.BAT"})
        EXPECT_EQ(form_file_name(other), "") << other;
    for (const char* form : {"INVOICE.FRM", "tax.tab", "A.LST"}) EXPECT_EQ(form_file_name(form), form);
}
