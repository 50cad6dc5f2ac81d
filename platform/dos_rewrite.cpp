// Whole-file reads, rewrites through the layer's scratch files, and copies.
#include "platform/dos_rewrite.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "platform/memory.h"

namespace platform {

using namespace detail;

namespace detail {

bool scratch_write(const std::string& target, FileBytes bytes, Scratch& s, Placing how, const std::string& name) {
    if (!scratch_open(target, s, name)) return false;
    if (how == Placing::only_new && s.target_exists) {
        scratch_discard(s);
        set_last_error(err_access_denied);
        return false;
    }
    // A write of 0 bytes would mean "truncate here": an empty file needs no write.
    bool ok = bytes.size == 0 || file_write(s.handle, bytes.data, bytes.size) == static_cast<long>(bytes.size);
    if (how == Placing::forced) ok = file_commit(s.handle) == 0 && ok;
    ok = file_close(s.handle) == 0 && ok;
    s.handle = -1;
    if (!ok) scratch_discard(s);
    return ok;
}

}  // namespace detail

namespace {

// Puts the written scratch file in place, or removes it.
bool scratch_replace(Scratch& s, Placing how = Placing::forced) {
    if (scratch_put_in_place(s, how)) return true;
    scratch_discard(s);
    return false;
}

// The buffer whole-file reads go through.
std::vector<uint8_t>& read_piece() {
    static thread_local std::vector<uint8_t> buffer(65536);
    return buffer;
}

// Runs a step until it succeeds or again() declines to repeat it.
template <class Step>
bool with_retry(const StepRetry& again, Step step) {
    for (;;) {
        if (step()) return true;
        if (!again || !again()) return false;
    }
}

}  // namespace

WholeRead file_read_whole(const std::string& dos_path, std::size_t limit, std::vector<uint8_t>& out, int access) {
    OpenFile file(file_open(dos_path, access));
    if (!file.is_open()) return WholeRead::cannot_open;
    const int h = file.get();
    // Read through one piece buffer and appended: growing the result by a zero-filled piece at
    // every read would clear far more memory than the file holds.
    std::vector<uint8_t>& buffer = read_piece();
    std::vector<uint8_t> bytes;
    WholeRead result = WholeRead::ok;
    // One byte past the limit tells a file that is too long from one that fills it exactly.
    const std::size_t want = limit == whole_file_unlimited ? limit : limit + 1;
    while (bytes.size() < want) {
        long n = file_read(h, buffer.data(), std::min(buffer.size(), want - bytes.size()));
        if (n < 0) result = WholeRead::read_error;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer.data(), buffer.data() + n);
    }
    file.reset();  // only read
    if (result != WholeRead::ok) return result;
    if (bytes.size() > limit) {
        bytes.resize(limit);
        result = WholeRead::too_long;
    }
    out.swap(bytes);
    return result;
}

WholeRead file_compare(const std::string& dos_path, FileBytes bytes, bool& same) {
    OpenFile file(file_open(dos_path, open_read));
    if (!file.is_open()) return WholeRead::cannot_open;
    const int h = file.get();
    std::vector<uint8_t>& buffer = read_piece();
    const auto* expected = static_cast<const uint8_t*>(bytes.data);
    WholeRead result = WholeRead::ok;
    for (std::size_t at = 0;;) {
        long n = file_read(h, buffer.data(), buffer.size());
        if (n < 0) result = WholeRead::read_error;
        if (n <= 0) {
            same = n == 0 && at == bytes.size;
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        if (bytes.size - at < got || std::memcmp(buffer.data(), expected + at, got) != 0) {
            same = false;
            break;
        }
        at += got;
    }
    return result;
}

bool file_rewrite(const std::string& target, FileBytes bytes) {
    Scratch s;
    return scratch_write(target, bytes, s) && scratch_replace(s);
}

bool file_write_new(const std::string& target, FileBytes bytes) {
    Scratch s;
    return scratch_write(target, bytes, s, Placing::only_new) && scratch_replace(s, Placing::only_new);
}

int rewrite_files(const std::vector<FileRewrite>& files) {
    const std::size_t n = files.size();
    std::vector<Scratch> scratch(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (scratch_write(files[i].target, files[i].bytes, scratch[i])) continue;
        for (std::size_t j = 0; j < i; ++j) scratch_discard(scratch[j]);
        return static_cast<int>(i + 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (scratch_replace(scratch[i])) continue;
        for (std::size_t j = i + 1; j < n; ++j) scratch_discard(scratch[j]);
        for (std::size_t j = i; j-- > 0;) {
            const FileRewrite& f = files[j];
            // A put-back that fails too leaves the new contents, which the callers' order keeps
            // consistent.
            if (f.old) static_cast<void>(file_rewrite(f.target, *f.old));
            else static_cast<void>(file_delete(f.target));
        }
        return static_cast<int>(i + 1);
    }
    return 0;
}

CopyResult file_copy(const std::string& source, const std::string& target, const StepRetry& again,
                     Durability durability) {
    constexpr std::size_t piece = 16384;
    auto* buffer = static_cast<uint8_t*>(memory_allocate(piece));
    if (!buffer) return CopyResult::no_memory;
    int in = -1;
    if (!with_retry(again, [&] { return (in = file_open(source, open_read)) >= 0; })) {
        memory_release(buffer);
        return CopyResult::source_failed;
    }
    long length = file_length(in);
    const bool device = is_device_name(target);
    Scratch s;
    bool opened = length >= 0 && with_retry(again, [&] {
        if (device) return (s.handle = file_create(target)) >= 0;
        return scratch_open(target, s);
    });
    // A file is never copied onto itself (a twin spelling, a hard link, a link inside the drive):
    // the scratch file goes again before a byte is copied.
    if (opened && !device && s.target_exists && handle_is_host_file(in, s.target_host)) {
        scratch_discard(s);
        opened = false;
        set_last_error(err_access_denied);
    }
    if (!opened) {
        int error = last_error();  // what the target's failure was, for the caller's message
        static_cast<void>(file_close(in));  // only read
        memory_release(buffer);
        set_last_error(error);
        return length < 0 ? CopyResult::source_failed : CopyResult::target_failed;
    }
    CopyResult result = CopyResult::ok;
    long copied = 0;
    for (;;) {
        long got = 0;
        if (!with_retry(again, [&] { return (got = file_read(in, buffer, piece)) >= 0; })) {
            result = CopyResult::source_failed;
            break;
        }
        if (got == 0) break;
        long put = 0;
        if (!with_retry(again, [&] { return (put = file_write(s.handle, buffer, static_cast<std::size_t>(got))) >= 0; }) ||
            put != got) {
            result = CopyResult::write_failed;
            break;
        }
        copied += got;
    }
    static_cast<void>(file_close(in));  // only read
    memory_release(buffer);
    // A source that grew or shrank while it was read gives no copy of either state.
    if (result == CopyResult::ok && !device && copied != length) result = CopyResult::source_failed;
    if (device) {
        bool closed = file_close(s.handle) == 0;
        return result == CopyResult::ok && !closed ? CopyResult::write_failed : result;
    }
    const bool forced = durability == Durability::forced;
    bool finished = !forced || file_commit(s.handle) == 0;
    finished = file_close(s.handle) == 0 && finished;
    s.handle = -1;
    if (result == CopyResult::ok && !finished) result = CopyResult::write_failed;
    if (result != CopyResult::ok) {
        scratch_discard(s);
        return result;
    }
    return scratch_replace(s, forced ? Placing::forced : Placing::unforced) ? CopyResult::ok : CopyResult::write_failed;
}

}  // namespace platform
