// Streams in binary and DOS text mode.
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_stream.h"
#include "platform/faults.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {
// Everything a stream delivers, read in pieces of a given size; also checks each count.
std::string read_all(Stream* s, std::size_t piece) {
    std::string out;
    std::string buf(piece, '\0');
    for (;;) {
        std::size_t n = stream_read(buf.data(), 1, piece, s);
        out.append(buf.data(), n);
        if (n < piece) break;
    }
    return out;
}
}  // namespace

TEST_F(FilesTest, TextModeReadTranslation) {
    const std::string block(4095, 'x');
    struct Case {
        std::string raw, text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},                       // a lone CR is delivered as it is
        {"a\r", "a\r"},                         // CR at the very end
        {"\r\r\n", "\r\n"},
        {"ab\x1A" "cd", "ab"},                  // Ctrl-Z ends the data
        {"x\r\x1A", "x\r"},
        {block + "\r\n" + "y", block + "\ny"},  // CR LF split across the read-ahead boundary
        {block + "\r" + "y", block + "\ry"},
        {std::string(8190, 'z') + "\r\n", std::string(8190, 'z') + "\n"},
    };
    for (const auto& k : cases) {
        write_file(c("T.TXT"), k.raw);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{20000}}) {
            Stream* s = stream_open("t.txt", "r");
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(read_all(s, piece), k.text) << "piece " << piece << " raw size " << k.raw.size();
            EXPECT_TRUE(stream_eof(s));
            EXPECT_FALSE(stream_error(s));
            EXPECT_EQ(stream_close(s), 0);
        }
        Stream* b = stream_open("t.txt", "rb");
        EXPECT_EQ(read_all(b, 100), k.raw) << "binary mode passes bytes unchanged";
        EXPECT_EQ(stream_close(b), 0);
    }
}

TEST_F(FilesTest, TextModeWriteAndLines) {
    Stream* s = stream_open("OUT.TXT", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_puts("one\ntwo\n", s), 0);
    EXPECT_EQ(stream_printf(s, "%d-%s\n", 3, "three"), 8);
    EXPECT_EQ(stream_putc('\n', s), '\n');
    EXPECT_EQ(stream_write("4\n", 1, 2, s), 2u);
    EXPECT_EQ(stream_tell(s), 24) << "positions count the bytes of the file";
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(c("OUT.TXT")), "one\r\ntwo\r\n3-three\r\n\r\n4\r\n");

    s = stream_open("out.txt", "rt");
    char line[8];
    std::string lines;
    while (stream_gets(line, sizeof line, s)) lines += std::string(line) + "|";
    EXPECT_EQ(lines, "one\n|two\n|3-three|\n|\n|4\n|") << "a line longer than the buffer comes in pieces";
    EXPECT_EQ(stream_seek(s, 5, seek_set), 0);
    EXPECT_EQ(stream_getc(s), 't');
    EXPECT_EQ(stream_tell(s), 6);
    EXPECT_EQ(stream_close(s), 0);

    s = stream_open("bin.dat", "wb");
    EXPECT_EQ(stream_puts("a\nb", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(c("BIN.DAT")), "a\nb");
}

// What is buffered goes to the disk where it was written, before the seek moves the position.
TEST_F(FilesTest, SeekWritesOutBufferedBytesFirst) {
    Stream* s = stream_open("SEEK.DAT", "w+b");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_puts("hello", s), 0);
    ASSERT_EQ(stream_seek(s, 1, seek_set), 0);
    EXPECT_EQ(stream_puts("X", s), 0);
    ASSERT_EQ(stream_seek(s, -1, seek_end), 0);
    EXPECT_EQ(stream_getc(s), 'o');
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(c("SEEK.DAT")), "hXllo");
}

// Seeks among the bytes read ahead are served from them, without a read or a seek on the disk,
// and reading, writing and the position go on from the place sought, as after any seek.
TEST_F(FilesTest, SeeksAmongTheBytesReadAheadNeedNoFileCall) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>('a' + i % 26);
    write_file(c("RECORDS.DAT"), bytes);
    Stream* s = stream_open("RECORDS.DAT", "r+b");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(stream_seek(s, 0, seek_set), 0);
    ASSERT_EQ(stream_getc(s), 'a');
    const long calls = faults_call_count();
    char name[4] = {};
    for (long at : {2000L, 799L, 1598L, 2997L, 26L}) {
        ASSERT_EQ(stream_seek(s, at, seek_set), 0) << at;
        ASSERT_EQ(stream_read(name, 1, 3, s), 3u) << at;
        EXPECT_EQ(std::string(name, 3), bytes.substr(static_cast<std::size_t>(at), 3)) << at;
        EXPECT_EQ(stream_tell(s), at + 3);
    }
    EXPECT_EQ(faults_call_count() - calls, 5) << "the tells alone reach the handle";
    ASSERT_EQ(stream_seek(s, 1000, seek_set), 0);
    ASSERT_EQ(stream_write("XYZ", 1, 3, s), 3u);
    ASSERT_EQ(stream_seek(s, 1002, seek_set), 0);
    EXPECT_EQ(stream_getc(s), 'Z');
    EXPECT_EQ(stream_getc(s), bytes[1003]);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(c("RECORDS.DAT")), bytes.substr(0, 1000) + "XYZ" + bytes.substr(1003));
}

TEST_F(FilesTest, TrailingCtrlZRemovedOnlyWhenOpenedForAppendAndRead) {
    struct Case {
        const char* mode;
        const char* after;
    } cases[] = {
        {"r+", "!bc\x1A"},    // kept; the write lands at the start
        {"a+", "abc!"},       // read/write append: removed, then appended
        {"a", "abc\x1A!"},    // write-only append keeps it
        {"r+b", "!bc\x1A"},   // binary never touches it
    };
    for (const auto& k : cases) {
        write_file(c("Z.TXT"), "abc\x1A");
        Stream* s = stream_open("Z.TXT", k.mode);
        ASSERT_NE(s, nullptr) << k.mode;
        EXPECT_EQ(stream_putc('!', s), '!');
        EXPECT_EQ(stream_close(s), 0);
        EXPECT_EQ(read_file(c("Z.TXT")), k.after) << k.mode;
    }
}

TEST_F(FilesTest, StreamWriteCountsAreShortOnAFullDisk) {
    FaultPlan plan;
    plan.disk_full_after = 10000;
    faults_set(plan);
    std::string data(6000, 'a');
    data[5999] = '\n';  // the newline takes two bytes on disk in text mode
    Stream* s = stream_open("BIG.TXT", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_write(data.data(), 1, data.size(), s), 6000u);
    EXPECT_EQ(stream_write(data.data(), 1000, 6, s), 3u) << "whole items that reached the disk";
    EXPECT_TRUE(stream_error(s));
    EXPECT_EQ(stream_close(s), -1);
    EXPECT_EQ(read_file(c("BIG.TXT")).size(), 10000u);
}

// A text-mode write cut short counts the characters whose whole translated form reached the disk:
// lines of nine letters and a newline take eleven bytes each.
TEST_F(FilesTest, TextModeShortWriteCountsWholeCharacters) {
    std::string data;
    for (int i = 0; i < 500; ++i) data += "aaaaaaaaa\n";
    struct Case {
        long room;           // bytes the disk takes
        std::size_t count;   // characters reported written
    } cases[] = {
        {4000, 3637},  // 363 lines and 7 letters
        {3992, 3629},  // 362 lines, 9 letters and the CR of a newline whose LF did not fit
        {3993, 3630},  // 363 lines exactly
        {1, 1},
    };
    for (const Case& k : cases) {
        FaultPlan plan;
        plan.disk_full_after = k.room;
        faults_set(plan);
        Stream* s = stream_open("CUT.TXT", "w");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(stream_write(data.data(), 1, data.size(), s), k.count) << k.room;
        EXPECT_EQ(stream_close(s), -1) << "the write failed";
        faults_clear();
        EXPECT_EQ(read_file(c("CUT.TXT")).size(), static_cast<std::size_t>(k.room)) << k.room;
    }
}

TEST_F(FilesTest, StreamOpenFailures) {
    EXPECT_EQ(stream_open("NONE.TXT", "r"), nullptr);
    EXPECT_EQ(last_error(), err_file_not_found);
    EXPECT_EQ(stream_open("X.TXT", "q"), nullptr);
    Stream* s = stream_open("NEW.TXT", "a");
    ASSERT_NE(s, nullptr) << "append creates a missing file";
    EXPECT_EQ(stream_puts("x", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    s = stream_open("new.txt", "a");
    EXPECT_EQ(stream_puts("y", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(c("NEW.TXT")), "xy");
}
