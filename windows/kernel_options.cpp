// Option bits of a window (hold, follow, wrap, corner wrap, row redraw) and its state query.
#include "windows/detail/kernel_state.h"

using namespace windows::detail;

namespace {

// Sets or clears the given bit in the window's record, with the other options kept. The window is
// not redrawn. An unknown window number returns the status from lookup and changes nothing.
int set_option(int w, int bit, bool on) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (on) r->options = static_cast<uint16_t>(r->options | bit);
    else r->options = static_cast<uint16_t>(r->options & ~bit);
    return win_done;
}

}  // namespace

int win_hold(int w) { return set_option(w, win_opt_hold, true); }
int win_release(int w) { return set_option(w, win_opt_hold, false); }
int win_follow_on(int w) { return set_option(w, win_opt_follow, true); }
int win_follow_off(int w) { return set_option(w, win_opt_follow, false); }
int win_wrap_on(int w) { return set_option(w, win_opt_wrap, true); }
int win_wrap_off(int w) { return set_option(w, win_opt_wrap, false); }
int win_corner_wrap_on(int w) { return set_option(w, win_opt_corner_wrap, true); }
int win_corner_wrap_off(int w) { return set_option(w, win_opt_corner_wrap, false); }
int win_row_redraw(int w, bool on) { return set_option(w, win_opt_row_redraw, on); }

// On an error the outputs are left unwritten, so check the status first.
int win_get_state(int w, int& rows, int& columns, int& cursor_row, int& cursor_column, int& options) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // Without a buffer both sizes are reported as 0, although the cursor position still comes from
    // the record.
    const bool has_buffer = (r->state & st_no_buffer) == 0;
    rows = has_buffer ? r->rows : 0;
    columns = has_buffer ? r->columns : 0;
    cursor_row = r->cursor_row;
    cursor_column = r->cursor_column;
    // Whether the window is shown is worked out at each call and merged into the result; the
    // stored options don't change.
    options = r->options | (shown(r) ? win_shown_flag : 0);
    return win_done;
}
