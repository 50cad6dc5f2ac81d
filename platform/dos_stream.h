// Buffered streams of the C runtime, in binary or in DOS text mode.
//
// Text mode writes LF as CR LF and reads CR LF as LF; a Ctrl-Z ends the data; counts are of the
// characters delivered after translation. Opening with "a+" in text mode removes a Ctrl-Z that
// ends the file, so appended text is not hidden behind it; every other mode leaves the file's bytes
// as they are. Binary mode passes bytes unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace platform {

struct Stream;

// Opens a stream with a C mode text: "r", "w", "a", "r+", "w+", "a+", each with "b" (binary) or
// "t" (text, the default). Nothing on failure, last_error() set.
Stream* stream_open(const std::string& dos_path, const char* mode);
// Closes the stream, writing out what is buffered; 0, or -1 when a write or the close failed.
[[nodiscard]] int stream_close(Stream* s);

// A stream, closed when its owner goes; that close drops its result (a stream only read, or one
// given up on after a failure). A stream written is closed with close(), which tells whether what
// was buffered reached the file.
class OpenStream {
public:
    OpenStream() = default;
    explicit OpenStream(Stream* s) : stream_(s) {}
    OpenStream(OpenStream&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
    OpenStream& operator=(OpenStream&& other) noexcept {
        if (this != &other) reset(std::exchange(other.stream_, nullptr));
        return *this;
    }
    ~OpenStream() { reset(); }
    Stream* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    // Closes it now: true when the close worked or nothing was open.
    [[nodiscard]] bool close() {
        Stream* s = std::exchange(stream_, nullptr);
        return s == nullptr || stream_close(s) == 0;
    }
    // Closes what is open, dropping the result, and holds s instead.
    void reset(Stream* s = nullptr) {
        if (stream_ != nullptr) static_cast<void>(stream_close(stream_));
        stream_ = s;
    }

private:
    Stream* stream_ = nullptr;
};

// Reads up to count items of size bytes; the number of whole items delivered.
std::size_t stream_read(void* buffer, std::size_t size, std::size_t count, Stream* s);
// Writes count items of size bytes; the number of whole items written (short when the disk is full).
[[nodiscard]] std::size_t stream_write(const void* buffer, std::size_t size, std::size_t count, Stream* s);

// One character (0..255) or -1 at the end or on error.
int stream_getc(Stream* s);
// Writes one character; the character or -1.
[[nodiscard]] int stream_putc(int c, Stream* s);
// Reads a line as fgets does: at most n - 1 characters, keeping the line feed; false at the end.
bool stream_gets(char* buffer, int n, Stream* s);
// Writes a text; 0 or -1.
[[nodiscard]] int stream_puts(const std::string& text, Stream* s);
// Writes a formatted text; the count written or -1.
[[nodiscard]] int stream_printf(Stream* s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Positions in bytes of the file (text mode: as the runtime counts them, before translation).
int stream_seek(Stream* s, long offset, int from);
long stream_tell(Stream* s);
[[nodiscard]] int stream_flush(Stream* s);
bool stream_eof(Stream* s);
bool stream_error(Stream* s);
// The file length of the stream's file.
long stream_length(Stream* s);

}  // namespace platform
