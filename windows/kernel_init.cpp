// Start-up and end of the window kernel, its memory statistics, video modes and window lookup.
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/video.h"
#include "windows/detail/kernel_state.h"

namespace windows::detail {

Kernel kernel;

namespace {

constexpr uint8_t colour_roles[win_role_count] = {0x00, 0x0E, 0x06, 0x8E, 0x86, 0x68, 0x60, 0xE8,
                                                  0xE0, 0x0B, 0x03, 0x8B, 0x83, 0x00, 0x00, 0x00};
constexpr uint8_t bw_roles[win_role_count] = {0x00, 0x0F, 0x07, 0x8F, 0x87, 0x78, 0x70, 0xF8,
                                              0xF0, 0x0F, 0x07, 0x8F, 0x87, 0x00, 0x00, 0x00};
constexpr uint8_t mono_roles[win_role_count] = {0x00, 0x0F, 0x07, 0x8F, 0x87, 0x78, 0x70, 0xF8,
                                                0xF0, 0x09, 0x01, 0x89, 0x81, 0x00, 0x00, 0x00};
// Single line, then double line: top-left, top-right, bottom-left, bottom-right, horizontal,
// vertical.
constexpr uint8_t frame_characters[12] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3,
                                          0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// The adapter answers when its first video byte keeps AAh and then 55h; the old byte is put
// back.
bool video_memory_answers() {
    volatile uint8_t* first = platform::video_memory();
    if (first == nullptr) return false;
    const uint8_t old = *first;
    *first = 0xAA;
    const bool aa = *first == 0xAA;
    *first = 0x55;
    const bool five = *first == 0x55;
    *first = old;
    return aa && five;
}

}  // namespace

int set_video_mode(int mode, bool test_memory) {
    if (mode != 0 && mode != 1 && mode != 2 && mode != 3 && mode != 7) return win_bad_parameter;
    if (test_memory && !video_memory_answers()) return win_no_display;
    kernel.video_mode = mode;
    kernel.screen_rows = 25;
    kernel.screen_columns = mode <= 1 ? 40 : 80;
    kernel.underline_shape = mode == 7 ? 0x0B0C : 0x0607;
    kernel.block_shape = 0x011F;
    const uint8_t* roles = mode == 7 ? mono_roles : (mode == 1 || mode == 3) ? colour_roles : bw_roles;
    std::memcpy(kernel.default_roles, roles, sizeof kernel.default_roles);
    // The BIOS equipment word and the CGA snow avoidance have no counterpart on a terminal: the
    // platform's video memory takes whole rows at any time. The 40-column modes 0 and 1 use the
    // 80-column display of the same colour kind and occupy its left half.
    platform::video_set_mode(mode == 0 ? 2 : mode == 1 ? 3 : mode);
    return win_done;
}

int require_init() { return kernel.initialised ? win_done : win_not_initialised; }

int lookup(int w, WindowRecord*& r) {
    if (!kernel.initialised) return win_not_initialised;
    if (w < 1 || w > 255 || kernel.table[w] == 0) return win_no_window;
    r = rec(kernel.table[w]);
    return win_done;
}

}  // namespace windows::detail

using namespace windows::detail;

int win_kernel_start(void* memory, std::size_t bytes, int video_mode) {
    kernel.initialised = false;
    if (kernel.owned_memory != nullptr && kernel.owned_memory != memory) {
        platform::memory_release(kernel.owned_memory);
        kernel.owned_memory = nullptr;
    }
    std::memset(kernel.table, 0, sizeof kernel.table);
    kernel.last_created = 0;
    kernel.bottom = kernel.top = 0;
    kernel.image = kernel.row_table = 0;
    if (!heap_init(kernel.heap, memory, bytes)) return win_no_memory;
    const int mode = video_mode == 0 ? platform::video_mode() : video_mode;
    const int status = mode == 0 ? win_bad_parameter : set_video_mode(mode, true);
    if (status != win_done) {
        kernel.heap = Heap{};  // the memory may be given back by the caller
        return status;
    }
    std::memcpy(kernel.frame_chars, frame_characters, sizeof kernel.frame_chars);
    kernel.image = heap_alloc(kernel.heap, max_screen_rows * max_screen_columns * 2);
    kernel.row_table = heap_alloc(kernel.heap, max_screen_rows * sizeof(RowEntry));
    if (kernel.image == 0 || kernel.row_table == 0) {
        kernel.heap = Heap{};
        return win_no_memory;
    }
    new (at(kernel.row_table)) RowEntry[max_screen_rows]{};
    kernel.updates_on = true;
    kernel.screen_clean = false;
    kernel.initialised = true;
    reset_all_rows();
    platform::video_set_cursor_shape(platform::cursor_hidden);
    return win_done;
}

void* win_kernel_init(unsigned bytes) {
    void* memory = platform::memory_allocate(bytes);
    if (memory == nullptr) return nullptr;
    if (win_kernel_start(memory, bytes, 0) != win_done) {
        platform::memory_release(memory);
        return nullptr;
    }
    kernel.owned_memory = memory;
    return memory;
}

void win_kernel_release() {
    kernel.initialised = false;
    kernel.heap = Heap{};
    std::memset(kernel.table, 0, sizeof kernel.table);
    kernel.bottom = kernel.top = 0;
    if (kernel.owned_memory != nullptr) {
        platform::memory_release(kernel.owned_memory);
        kernel.owned_memory = nullptr;
    }
}

bool win_kernel_ready() { return kernel.initialised; }

int win_video_mode() { return kernel.initialised ? kernel.video_mode : 0; }

int win_memory_stats(int& total_free, int& largest_block, int& free_blocks) {
    if (int st = require_init(); st != win_done) return st;
    const HeapStats s = heap_stats(kernel.heap);
    total_free = static_cast<int>(s.total_free);
    largest_block = static_cast<int>(s.largest);
    free_blocks = static_cast<int>(s.blocks);
    return win_done;
}
