// A tiny program of the platform layer for end-to-end tests: draws coloured boxes of code page
// 437 line characters and echoes each key it receives as "key ascii,scan". "q" ends it with exit
// status 7; "c" runs "platform_demo child" as a child program that draws over the screen and ends
// at its first key; "f" runs the program "foreign" of the current directory (a stranger to the
// session, which may write anything to the terminal); "d" holds off an end while it waits for a key
// and then writes the key's character code to HELD.TXT in the current directory; "!" aborts, "S"
// crashes the program and "U" overflows a signed integer (a sanitizer's report where one is built
// in); "w" writes "working", then makes file calls without waiting for anything until the file "go"
// is there, and writes "done".
//
// "platform_demo text" only writes teletype text, waits for a key, writes "bye" and ends with
// status 1. "platform_demo lead" writes a line of text, runs the child, writes "after child" and
// ends at the next key. "platform_demo ask" writes a question as teletype text, waits for a key,
// then draws the screen and ends at the next key.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_process.h"
#include "platform/dos_rewrite.h"
#include "platform/end_deferral.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/video.h"

namespace {

using namespace platform;

void text(int row, int column, const std::string& s, uint8_t attribute) {
    for (std::size_t i = 0; i < s.size() && column + static_cast<int>(i) < video_columns; ++i) {
        video_write_cell(row, column + static_cast<int>(i), static_cast<uint8_t>(s[i]), attribute);
    }
}

void box(int top, int left, int bottom, int right, bool double_line, uint8_t attribute) {
    const uint8_t h = double_line ? 0xCD : 0xC4, v = double_line ? 0xBA : 0xB3;
    const uint8_t tl = double_line ? 0xC9 : 0xDA, tr = double_line ? 0xBB : 0xBF;
    const uint8_t bl = double_line ? 0xC8 : 0xC0, br = double_line ? 0xBC : 0xD9;
    video_scroll(0, attribute, top, left, bottom, right, false);
    for (int c = left + 1; c < right; ++c) {
        video_write_cell(top, c, h, attribute);
        video_write_cell(bottom, c, h, attribute);
    }
    for (int r = top + 1; r < bottom; ++r) {
        video_write_cell(r, left, v, attribute);
        video_write_cell(r, right, v, attribute);
    }
    video_write_cell(top, left, tl, attribute);
    video_write_cell(top, right, tr, attribute);
    video_write_cell(bottom, left, bl, attribute);
    video_write_cell(bottom, right, br, attribute);
}

int child() {
    box(8, 30, 12, 50, true, 0x4E);
    text(10, 32, "child running", 0x4E);
    video_set_cursor(10, 46);
    key_read();
    return 3;
}

int text_only() {
    console_write("Line one \xC9\xCD\xBB \x01\r\n");
    console_write("abc\bX\a\r\n");
    console_write(std::string(85, '-'));  // wraps at column 80
    console_write("\r\n> ");
    key_read();
    console_write("bye");
    return 1;
}

int ask() {
    console_write("Question? ");
    key_read();
    video_scroll(0, 0x17, 0, 0, 24, 79, false);
    text(0, 0, " Answered ", 0x70);
    key_read();
    return 0;
}

int lead() {
    console_write("leader text\r\n");
    run_program("platform_demo", {"child"});
    console_write("after child");
    key_read();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramSession session(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "child") return child();
    if (mode == "text") return text_only();
    if (mode == "lead") return lead();
    if (mode == "ask") return ask();
    video_set_mode(3);
    video_scroll(0, 0x17, 0, 0, 24, 79, false);
    text(0, 0, " Platform demo ", 0x70);
    text(0, 20, "pid " + std::to_string(::getpid()), 0x17);
    box(2, 2, 6, 30, true, 0x1F);
    text(4, 4, "double \x01 \xDB\xB1 \x1E", 0x1F);
    box(2, 40, 6, 70, false, 0x4E);
    text(4, 42, "single", 0x4E);
    text(7, 2, "blink", 0x8C);
    video_set_cursor(24, 0);
    int row = 9;
    for (;;) {
        const Key key = key_read();
        if (key.ascii == 'q') break;
        if (key.ascii == 'c') {
            const int result = run_program("platform_demo", {"child"});
            text(8, 2, "child result " + std::to_string(result) + "   ", 0x17);
            continue;
        }
        if (key.ascii == 'd') {
            EndDeferral hold;
            text(8, 2, "holding the end", 0x17);
            const std::string said = "wait ended by " + std::to_string(key_read().ascii);
            if (!file_write_new("HELD.TXT", {said.data(), said.size()})) text(9, 2, "not written", 0x17);
            continue;
        }
        if (key.ascii == '!') std::abort();
        if (key.ascii == 'S') {
            volatile uintptr_t address = 16;  // an unmapped page: a real fault
            *reinterpret_cast<volatile int*>(address) = 1;
        }
        if (key.ascii == 'U') {
            volatile int big = INT_MAX;
            big = big + key.ascii;
        }
        if (key.ascii == 'w') {
            text(8, 2, "working        ", 0x17);
            while (!file_exists("go")) ::usleep(1000);
            text(8, 2, "done           ", 0x17);
            continue;
        }
        if (key.ascii == 'f') {
            const int result = run_program("foreign", {});
            text(8, 2, "foreign result " + std::to_string(result) + "   ", 0x17);
            continue;
        }
        char line[40];
        std::snprintf(line, sizeof line, "key %d,%d", key.ascii, key.scan);
        if (row > 23) {
            video_scroll(1, 0x17, 9, 0, 23, 39, false);
            row = 23;
        }
        text(row, 2, std::string(line) + std::string(20, ' '), 0x17);
        ++row;
    }
    exit_program(7);
}
