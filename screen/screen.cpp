// screen_init and the colour scheme it reads (KESTCLR.CFG).
#include <cstdint>

#include "platform/dos_file.h"
#include "screen/screen.h"

namespace screen {

namespace {

constexpr int role_count = 8;
constexpr int colour_file_size = 22;

struct Scheme {
    int roles[role_count] = {0x07, 0x1C, 0x1F, 0x4E, 0x0F, 0x1E, 0x3F, 0x70};
    int message = 0x70;
    int rows = 25;
    int columns = 80;
};

Scheme scheme;

// Reads all 22 bytes of the colour file, or nothing.
bool read_colour_file(uint8_t (&bytes)[colour_file_size]) {
    // Only read: a read-only colour file is used as well.
    platform::OpenFile file(platform::file_open("KESTCLR.CFG", platform::open_read));
    if (!file.is_open()) return false;
    long got = 0;
    while (got < colour_file_size) {
        long n = platform::file_read(file.get(), bytes + got, static_cast<std::size_t>(colour_file_size - got));
        if (n <= 0) break;
        got += n;
    }
    return got == colour_file_size;
}

int signed_byte(uint8_t b) { return static_cast<int8_t>(b); }

}  // namespace

void screen_init() {
    cursor_shapes_init();
    scheme = Scheme{};
    uint8_t b[colour_file_size];
    if (!read_colour_file(b)) return;
    // File offsets 0..8 hold the attributes of roles 0, 5, 4, 1, 7, 6, the message line, 3, 2.
    scheme.roles[0] = signed_byte(b[0]);
    scheme.roles[5] = signed_byte(b[1]);
    scheme.roles[4] = signed_byte(b[2]);
    scheme.roles[1] = signed_byte(b[3]);
    scheme.roles[7] = signed_byte(b[4]);
    scheme.roles[6] = signed_byte(b[5]);
    scheme.message = signed_byte(b[6]);
    scheme.roles[3] = signed_byte(b[7]);
    scheme.roles[2] = signed_byte(b[8]);
    scheme.rows = signed_byte(b[9]);
    scheme.columns = signed_byte(b[10]);
}

int screen_colour(int role) {
    if (role < 0 || role >= role_count) return 0x07;
    return scheme.roles[role];
}

int message_colour() { return scheme.message; }

void screen_size(int& rows, int& columns) {
    rows = scheme.rows;
    columns = scheme.columns;
}

}  // namespace screen
