// DOS file handles: open, create, read, write, seek, close and the name operations.
//
// Every call returns -1 (or false) on failure and sets last_error(). A drive that is not ready goes
// through the critical-error hook first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Access modes of file_open, as DOS function 3Dh takes them.
enum OpenAccess : int { open_read = 0, open_write = 1, open_read_write = 2 };

// File attribute bits.
enum FileAttribute : uint8_t {
    attr_read_only = 0x01,
    attr_hidden = 0x02,
    attr_system = 0x04,
    attr_volume = 0x08,
    attr_directory = 0x10,
    attr_archive = 0x20,
};

// Seek origins.
enum SeekFrom : int { seek_set = 0, seek_cur = 1, seek_end = 2 };

// Opens an existing file or device; a handle (5 or above) or -1.
int file_open(const std::string& dos_path, int access);
// Creates a file or truncates the existing one (or its differently-cased twin); a handle or -1.
int file_create(const std::string& dos_path, uint8_t attributes = 0);
// Creates a file that must not exist yet; -1 with err_file_exists when it does.
int file_create_new(const std::string& dos_path, uint8_t attributes = 0);
// Reads up to n bytes; the count read (0 at the end) or -1.
long file_read(int handle, void* buffer, std::size_t n);
// Writes n bytes; the count written, which is short (possibly 0) when the disk is full, or -1.
// A count of 0 truncates the file at the current position, as DOS does.
[[nodiscard]] long file_write(int handle, const void* buffer, std::size_t n);
// Moves the file position; the new position or -1.
long file_seek(int handle, long offset, int from);
// The length of an open file, leaving its position alone; -1 on failure.
long file_length(int handle);
// Closes a handle; 0 or -1. Closing flushes what was written to the host.
[[nodiscard]] int file_close(int handle);
// A handle, closed when its owner goes; that close drops its result (a file only read, or one given
// up on after a failure). A file written is closed with close(), which tells whether that worked.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int handle) : handle_(handle) {}
    OpenFile(OpenFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, -1));
        return *this;
    }
    ~OpenFile() { reset(); }
    int get() const { return handle_; }
    bool is_open() const { return handle_ >= 0; }
    // Closes it now: true when the close worked or nothing was open.
    [[nodiscard]] bool close() {
        const int h = std::exchange(handle_, -1);
        return h < 0 || file_close(h) == 0;
    }
    // Closes what is open, dropping the result, and holds handle instead.
    void reset(int handle = -1) {
        if (handle_ >= 0) static_cast<void>(file_close(handle_));
        handle_ = handle;
    }

private:
    int handle_ = -1;
};

// Forces what was written to stable storage (fsync); 0 or -1.
[[nodiscard]] int file_commit(int handle);
// Forces the named files and their directory entries to stable storage as one batch: the writing
// of every file is started before any is waited for, and each directory is forced once. One file
// call. 0, or -1 when a file is missing or could not be forced (the others are forced all the same).
[[nodiscard]] int files_commit(const std::vector<std::string>& dos_paths);
// The packed DOS date and time of an open file; 0 or -1.
int file_get_time(int handle, uint16_t& date, uint16_t& time);
[[nodiscard]] int file_set_time(int handle, uint16_t date, uint16_t time);

// Deletes a file; 0 or -1.
[[nodiscard]] int file_delete(const std::string& dos_path);
// Renames or moves a file within a drive; the new name must not exist. 0 or -1.
[[nodiscard]] int file_rename(const std::string& from, const std::string& to);
// Renames over an existing target, replacing it atomically (a scratch file taking an old name's
// place). 0 or -1; on failure both names are as they were.
[[nodiscard]] int file_replace(const std::string& from, const std::string& to);
// True when a file (not a directory) of that name exists.
bool file_exists(const std::string& dos_path);
// The attributes of a file or directory, or -1.
int file_attributes(const std::string& dos_path);
// Creates a directory; 0 or -1.
[[nodiscard]] int make_directory(const std::string& dos_path);
// Removes an empty directory; 0 or -1.
[[nodiscard]] int remove_directory(const std::string& dos_path);

}  // namespace platform
