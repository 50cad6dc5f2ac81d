// Buffered streams over DOS handles, in binary or DOS text mode.
#include "platform/dos_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/detail/files.h"

namespace platform {

using namespace detail;

namespace {
// Puts a read-ahead buffer and a write buffer between the caller and a DOS handle, and does the CR
// LF and Ctrl-Z handling there. Characters, lines and text-mode blocks are read through next_char,
// which asks ensure for raw bytes; output goes through write_bytes, which collects translated
// bytes until flush_writes or a direct write sends them on. Both buffers share one handle
// position, so at most one holds data: ensure flushes pending output before it reads, and
// write_bytes gives back the read-ahead before it stores anything.
constexpr std::size_t buffer_size = 4096;
constexpr char ctrl_z = 0x1A;
}  // namespace

struct Stream {
    int handle = -1;
    bool readable = false, writable = false, append = false, text = true;
    std::vector<char> rbuf = std::vector<char>(buffer_size * 2);
    std::size_t rpos = 0, rlen = 0;  // raw bytes read ahead and not yet delivered
    long rstart = -1;                // the file position of rbuf[0], -1 when not known
    std::string wbuf;                // raw bytes (translated) not yet written
    bool eof = false, error = false;
};

namespace {

// Writes what is buffered; false (error flag set) when the disk took less.
bool flush_writes(Stream* s) {
    if (s->wbuf.empty()) return true;
    // Reads and seeks may have moved the handle, so an appending stream goes back to the end
    // before each write.
    if (s->append && file_seek(s->handle, 0, seek_end) < 0) {
        s->error = true;
        return false;
    }
    long w = file_write(s->handle, s->wbuf.data(), s->wbuf.size());
    bool complete = w == static_cast<long>(s->wbuf.size());
    // Emptied even after a short write, so a later flush cannot write the same bytes twice; the
    // loss shows in the result and the error flag.
    s->wbuf.clear();
    if (!complete) s->error = true;
    return complete;
}

// Gives back the bytes read ahead, so the handle's position is the stream's position.
bool drop_read_ahead(Stream* s) {
    long ahead = static_cast<long>(s->rlen - s->rpos);
    s->rpos = s->rlen = 0;
    s->rstart = -1;
    return ahead == 0 || file_seek(s->handle, -ahead, seek_cur) >= 0;
}

// Makes at least k raw bytes available; false when fewer remain in the file.
bool ensure(Stream* s, std::size_t k) {
    if (s->rlen - s->rpos >= k) return true;
    if (!s->wbuf.empty() && !flush_writes(s)) return false;
    std::memmove(s->rbuf.data(), s->rbuf.data() + s->rpos, s->rlen - s->rpos);
    s->rlen -= s->rpos;
    if (s->rstart >= 0) s->rstart += static_cast<long>(s->rpos);
    s->rpos = 0;
    while (s->rlen < k) {
        long r = file_read(s->handle, s->rbuf.data() + s->rlen, buffer_size);
        if (r < 0) {
            s->error = true;
            return false;
        }
        if (r == 0) return false;
        s->rlen += static_cast<std::size_t>(r);
    }
    return true;
}

// The next character delivered, or -1 at the end (eof flag set) or on error.
int next_char(Stream* s) {
    if (!s->readable) {
        s->error = true;
        return -1;
    }
    if (!ensure(s, 1)) {
        if (!s->error) s->eof = true;
        return -1;
    }
    char c = s->rbuf[s->rpos];
    if (s->text) {
        if (c == ctrl_z) {
            s->eof = true;  // the data ends here; the Ctrl-Z stays unread
            return -1;
        }
        if (c == '\r') {
            // The LF may lie beyond the buffered bytes, so a second byte is fetched before
            // deciding. A CR with no LF behind it, or as the last byte of the file, is delivered
            // as it is.
            if (ensure(s, 2) && s->rbuf[s->rpos + 1] == '\n') {
                s->rpos += 2;
                return '\n';
            }
        }
    }
    ++s->rpos;
    // Through unsigned char, so byte 0xFF comes out as 255 and not as the -1 that means end or
    // error.
    return static_cast<unsigned char>(c);
}

// Writes bytes after translation; the number of source bytes written whole.
std::size_t write_bytes(Stream* s, const char* data, std::size_t n) {
    if (!s->writable) {
        s->error = true;
        return 0;
    }
    if (s->rlen && !drop_read_ahead(s)) {
        s->error = true;
        return 0;
    }
    s->rstart = -1;  // the writes move the handle on
    std::string out;
    out.reserve(n + n / 8);
    for (std::size_t i = 0; i < n; ++i) {
        if (s->text && data[i] == '\n') out += '\r';
        out += data[i];
    }
    if (s->wbuf.size() + out.size() < buffer_size) {
        s->wbuf += out;
        return n;
    }
    if (!flush_writes(s)) return 0;
    if (s->append && file_seek(s->handle, 0, seek_end) < 0) {
        s->error = true;
        return 0;
    }
    long w = file_write(s->handle, out.data(), out.size());
    if (w == static_cast<long>(out.size())) return n;
    s->error = true;
    if (w <= 0) return 0;
    // Count the source bytes whose translated form was written completely.
    std::size_t written = static_cast<std::size_t>(w), used = 0, count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        used += (s->text && data[i] == '\n') ? 2 : 1;
        if (used > written) break;
        ++count;
    }
    return count;
}

// Removes a Ctrl-Z that ends a file opened for appending and reading in text mode, so that what is
// appended is not hidden behind it.
void remove_trailing_ctrl_z(Stream* s) {
    long len = file_length(s->handle);
    if (len <= 0 || file_seek(s->handle, len - 1, seek_set) < 0) return;
    char c = 0;
    if (file_read(s->handle, &c, 1) == 1 && c == ctrl_z && file_seek(s->handle, len - 1, seek_set) >= 0)
        static_cast<void>(file_write(s->handle, &c, 0));  // a Ctrl-Z that cannot be cut off stays
    file_seek(s->handle, 0, seek_set);
}

}  // namespace

Stream* stream_open(const std::string& dos_path, const char* mode) {
    if (!mode || !*mode) {
        set_last_error(err_invalid_function);
        return nullptr;
    }
    char kind = mode[0];
    // Searched for anywhere in the mode, so "rb+" and "r+b" mean the same.
    bool plus = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        set_last_error(err_invalid_function);
        return nullptr;
    }
    if ((kind == 'w' || kind == 'a') && fault_plan().fail_create) {
        set_last_error(err_access_denied);
        return nullptr;
    }
    int h = -1;
    if (kind == 'r') {
        h = file_open(dos_path, plus ? open_read_write : open_read);
    } else if (kind == 'w') {
        h = file_create(dos_path);
    } else {
        h = file_open(dos_path, plus ? open_read_write : open_write);
        // Only a missing file is created; with any other error creating is not tried, and the open
        // fails.
        if (h < 0 && last_error() == err_file_not_found) h = file_create(dos_path);
    }
    if (h < 0) return nullptr;
    auto* s = new Stream;
    s->handle = h;
    s->readable = kind == 'r' || plus;
    s->writable = kind != 'r' || plus;
    s->append = kind == 'a';
    s->text = !binary;
    // Only "a+" drops the end mark: "r+" writes where it is told and must leave the rest as it was.
    if (s->text && plus && kind == 'a') remove_trailing_ctrl_z(s);
    set_last_error(0);
    return s;
}

int stream_close(Stream* s) {
    if (!s) return -1;
    bool ok = flush_writes(s) && !s->error;
    // file_close stands first in the condition so that the handle is closed even when the flush
    // failed. An error flag left by any earlier call also makes the result -1, and the stream is
    // deleted in either case.
    ok = file_close(s->handle) == 0 && ok;
    delete s;
    return ok ? 0 : -1;
}

std::size_t stream_read(void* buffer, std::size_t size, std::size_t count, Stream* s) {
    if (!s || size == 0 || count == 0) return 0;
    char* out = static_cast<char*>(buffer);
    std::size_t want = size * count, got = 0;
    // Binary data needs no look at single bytes and is copied in blocks. A stream not open for
    // reading takes the loop below instead, where next_char sets the error flag.
    if (!s->text && s->readable) {
        while (got < want) {
            if (s->rpos == s->rlen) {
                if (!ensure(s, 1)) {
                    if (!s->error) s->eof = true;
                    break;
                }
            }
            std::size_t take = std::min(want - got, s->rlen - s->rpos);
            std::memcpy(out + got, s->rbuf.data() + s->rpos, take);
            s->rpos += take;
            got += take;
        }
        // Bytes of an incomplete last item are in the buffer and consumed, but not counted: 10
        // bytes with size 4 give 2.
        return got / size;
    }
    while (got < want) {
        int c = next_char(s);
        if (c < 0) break;
        out[got++] = static_cast<char>(c);
    }
    return got / size;
}

std::size_t stream_write(const void* buffer, std::size_t size, std::size_t count, Stream* s) {
    if (!s || size == 0 || count == 0) return 0;
    return write_bytes(s, static_cast<const char*>(buffer), size * count) / size;
}

int stream_getc(Stream* s) { return s ? next_char(s) : -1; }

int stream_putc(int c, Stream* s) {
    if (!s) return -1;
    char ch = static_cast<char>(c);
    return write_bytes(s, &ch, 1) == 1 ? static_cast<unsigned char>(ch) : -1;
}

bool stream_gets(char* buffer, int n, Stream* s) {
    if (!s || !buffer || n <= 0) return false;
    int i = 0;
    while (i < n - 1) {
        int c = next_char(s);
        if (c < 0) break;
        buffer[i++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // Terminated even when nothing was read. With n == 1 no character fits, so the text is empty
    // and the result false.
    buffer[i] = '\0';
    return i > 0;
}

int stream_puts(const std::string& text, Stream* s) {
    if (!s) return -1;
    return write_bytes(s, text.data(), text.size()) == text.size() ? 0 : -1;
}

int stream_printf(Stream* s, const char* format, ...) {
    if (!s) return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its argument list, so it works on the copy and
    // leaves args for the second pass.
    int len = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (len < 0) {
        va_end(args);
        return -1;
    }
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.pop_back();
    return write_bytes(s, text.data(), text.size()) == text.size() ? len : -1;
}

long stream_tell(Stream* s) {
    if (!s) return -1;
    long pos = file_seek(s->handle, 0, seek_cur);
    if (pos < 0) return -1;
    // The handle is ahead of the reader by the unread bytes and behind the writer by the buffered
    // ones: at handle position 4096 with 4000 bytes unread, the stream is at 96.
    return pos - static_cast<long>(s->rlen - s->rpos) + static_cast<long>(s->wbuf.size());
}

int stream_seek(Stream* s, long offset, int from) {
    if (!s) return -1;
    long target = offset;
    if (from == seek_cur) {
        long here = stream_tell(s);
        if (here < 0) return -1;
        target = here + offset;
        from = seek_set;
    }
    // A place among the bytes read ahead is reached without the disk: a search that seeks from
    // record to record reads each piece of the file once.
    if (from == seek_set && s->wbuf.empty() && s->rstart >= 0 && target >= s->rstart &&
        target <= s->rstart + static_cast<long>(s->rlen)) {
        s->rpos = static_cast<std::size_t>(target - s->rstart);
        s->eof = false;
        return 0;
    }
    if (!flush_writes(s)) return -1;
    s->rpos = s->rlen = 0;
    s->rstart = -1;
    if (file_seek(s->handle, target, from) < 0) return -1;
    if (from == seek_set) s->rstart = target;
    s->eof = false;
    return 0;
}

int stream_flush(Stream* s) {
    if (!s) return -1;
    return flush_writes(s) ? 0 : -1;
}

bool stream_eof(Stream* s) { return s && s->eof; }
bool stream_error(Stream* s) { return !s || s->error; }

long stream_length(Stream* s) {
    // Buffered output is not in the file yet, so it is written first to be part of the length.
    if (!s || !flush_writes(s)) return -1;
    return file_length(s->handle);
}

}  // namespace platform
