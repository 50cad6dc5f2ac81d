// The console area shared by the programs of one terminal session: video memory, the BIOS fields
// and the terminal image in a memfd. The first program creates it and publishes the descriptor in
// QUILLPAD_VIDEO_FD; children inherit the descriptor and map the same area, so the screen never
// drops back to the shell between two programs.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/detail/terminal_state.h"

namespace platform::detail {
namespace {

constexpr const char* video_fd_variable = "QUILLPAD_VIDEO_FD";

// Maps the console area of the parent program, if there is one on this terminal.
ConsoleShared* join_parent(dev_t tty_device, std::size_t size) {
    const char* value = std::getenv(video_fd_variable);
    if (!value || !*value) return nullptr;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd < 0 || fd > 65535) return nullptr;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) != 0 || static_cast<std::size_t>(st.st_size) != size) return nullptr;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (p == MAP_FAILED) return nullptr;
    auto* shared = static_cast<ConsoleShared*>(p);
    if (shared->magic != console_magic || shared->size != sizeof(ConsoleShared) ||
        shared->tty_device != static_cast<uint64_t>(tty_device)) {
        ::munmap(p, size);
        return nullptr;
    }
    return shared;
}

// Creates the console area of a new session and publishes it to child programs.
ConsoleShared* create_shared(dev_t tty_device, std::size_t size) {
    ConsoleShared* shared = nullptr;
    const int fd = ::memfd_create("quillpad-video", 0);  // inherited by children
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            shared = static_cast<ConsoleShared*>(p);
            ::setenv(video_fd_variable, std::to_string(fd).c_str(), 1);
        }
    }
    if (!shared) {
        if (fd >= 0) ::close(fd);
        ::unsetenv(video_fd_variable);
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        shared = static_cast<ConsoleShared*>(p);
    }
    std::memset(shared, 0, size);
    console_defaults(*shared);
    shared->tty_device = static_cast<uint64_t>(tty_device);
    return shared;
}

}  // namespace

ConsoleShared* console_area_open(dev_t tty_device, std::size_t& size, bool& owner) {
    size = (sizeof(ConsoleShared) + 4095) & ~std::size_t{4095};
    ConsoleShared* shared = join_parent(tty_device, size);
    owner = shared == nullptr;
    if (owner) shared = create_shared(tty_device, size);
    return shared;
}

}  // namespace platform::detail
