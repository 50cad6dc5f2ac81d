// Memory blocks, with the refusals tests ask for.
#include "platform/memory.h"

#include <cstdlib>

#include "platform/detail/files.h"

namespace platform {

namespace {
long g_count = 0;
long g_refuse_nth = 0;
bool g_refuse_from_then_on = false;
// Conventional memory: no single block is bigger than what DOS could give below 640K.
constexpr std::size_t largest_block = 640 * 1024;
}  // namespace

void* memory_allocate(std::size_t bytes) {
    ++g_count;
    if (g_refuse_nth > 0 && (g_refuse_from_then_on ? g_count >= g_refuse_nth : g_count == g_refuse_nth))
        return nullptr;
    if (bytes > largest_block) return nullptr;
    return std::calloc(bytes ? bytes : 1, 1);
}

void memory_release(void* block) { std::free(block); }

namespace detail {
void memory_refuse(long nth, bool from_then_on) {
    g_count = 0;
    g_refuse_nth = nth;
    g_refuse_from_then_on = from_then_on;
}

void memory_reset() { memory_refuse(0, false); }
}  // namespace detail

}  // namespace platform
