// Roles: a window's table of attributes, and the role its text is written in.
#include "windows/detail/kernel_state.h"

using namespace windows::detail;

// The mask keeps the index within 0 to 15. The attribute in use stays as it was until win_use_role
// copies it from the table again.
int win_set_role(int w, int role, int attribute) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    r->roles[role & 0x0F] = static_cast<uint8_t>(attribute);
    return win_done;
}

int win_use_role(int w, int role, int* previous_attribute, int* previous_role) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // The old values must be read before the state and attribute are overwritten below; a null
    // pointer skips that output.
    if (previous_attribute != nullptr) *previous_attribute = r->attribute;
    if (previous_role != nullptr) *previous_role = r->state & st_role_mask;
    const int index = role & 0x0F;
    r->state = static_cast<uint16_t>((r->state & ~st_role_mask) | index);
    r->attribute = r->roles[index];
    return win_done;
}
