#include "printer_files/whole_file.h"

#include <array>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/controls_format.h"

namespace printer_files {

namespace {

bool write_all(int handle, const uint8_t* data, std::size_t n) {
    // A short count is a full disk; it is a failure like -1.
    if (n == 0) return true;
    return platform::file_write(handle, data, n) == static_cast<long>(n);
}

// Forces the written data out and closes; false when either fails.
bool finish(int handle) {
    bool ok = platform::file_commit(handle) == 0;
    ok = platform::file_close(handle) == 0 && ok;
    return ok;
}

platform::FileBytes bytes_of(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

ReadWhole read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    int h = platform::file_open(path, platform::open_read);
    if (h < 0) return ReadWhole::cannot_open;
    std::vector<uint8_t> buf(max_file_size + 1);
    std::size_t got = 0;
    ReadWhole result = ReadWhole::ok;
    while (got < buf.size()) {
        long n = platform::file_read(h, buf.data() + got, buf.size() - got);
        if (n < 0) {
            result = ReadWhole::read_error;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    platform::file_close(h);
    if (result != ReadWhole::ok) return result;
    if (got > max_file_size) return ReadWhole::too_long;
    buf.resize(got);
    out.swap(buf);
    return ReadWhole::ok;
}

std::string scratch_name(const std::string& path) {
    std::size_t name_at = path.find_last_of("\\/:");
    name_at = name_at == std::string::npos ? 0 : name_at + 1;
    std::size_t dot = path.find('.', name_at);
    std::string stem = path.substr(name_at, dot == std::string::npos ? std::string::npos : dot - name_at);
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1, 2);
    return path.substr(0, name_at) + stem.substr(0, 8) + ".$" + ext;
}

bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    return platform::file_rewrite(path, scratch_name(path), bytes_of(bytes));
}

int rewrite_pair(const FileChange& first, const FileChange& second) {
    // Should the second replace fail, the first file is written back from first.old_bytes. Should
    // that fail too, the first file holds its new state; the callers order the pair so that this
    // state is still consistent.
    return platform::rewrite_files({
        {first.path, scratch_name(first.path), bytes_of(*first.bytes), bytes_of(*first.old_bytes)},
        {second.path, scratch_name(second.path), bytes_of(*second.bytes), bytes_of(*second.old_bytes)},
    });
}

int copy_file_whole(const std::string& source, const std::string& target) {
    int in = platform::file_open(source, platform::open_read);
    if (in < 0) return 1;
    long length = platform::file_length(in);
    if (length < 0) {
        platform::file_close(in);
        return 1;
    }
    std::string scratch = scratch_name(target);
    int out = platform::file_create(scratch);
    if (out < 0) {
        platform::file_close(in);
        return 2;
    }
    std::array<uint8_t, 4096> buf{};
    long copied = 0;
    int result = 0;
    for (;;) {
        long n = platform::file_read(in, buf.data(), buf.size());
        if (n < 0) {
            result = 1;
            break;
        }
        if (n == 0) break;
        if (!write_all(out, buf.data(), static_cast<std::size_t>(n))) {
            result = 3;
            break;
        }
        copied += n;
    }
    platform::file_close(in);
    if (result == 0 && copied != length) result = 1;
    if (!finish(out) && result == 0) result = 3;
    if (result != 0) {
        platform::file_delete(scratch);
        return result;
    }
    return platform::scratch_replace(scratch, target) ? 0 : 3;
}

}  // namespace printer_files
