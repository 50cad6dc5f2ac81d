// Test support: the in-memory screen, the scripted keyboard, a fixed clock, temporary drives and
// the test hooks of the other services. Used by tests only.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clock.h"
#include "keyboard.h"

namespace platform::testing {

// Thrown by key_read when the scripted keyboard has no keys left.
struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("scripted keyboard has no keys left") {}
};

// Sets up a test run: in-memory screen (cleared, mode 3), scripted keyboard (empty), fixed clock
// (1994-12-25 10:30:00), a fresh temporary directory as drive C: and the current directory C:\,
// drives A: and B: as fresh temporary directories, no faults, memory refusals off, printer to a file
// in the temporary directory. The destructor removes the directories and resets everything.
class Environment {
public:
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Host directory of a drive's root.
    std::string host_dir(char drive) const;
    // What the printer received.
    std::string printed() const;
};

// Scratch files of whole-file rewrites and copies, and commit records, left anywhere on the test
// drives (none should be).
int scratch_files_left();

// Runs work in a child process whose Nth file call (counted from the start of work) kills it with
// SIGKILL, and waits for it: true when the kill ended it there, false when work made fewer calls.
bool run_killed_at(long call, const std::function<void()>& work);
// The same with SIGSTOP: the child is held at that call, still running. Its pid, or -1 when work
// made fewer calls; end_child kills it and waits for it.
int run_stopped_at(long call, const std::function<void()>& work);
void end_child(int pid);

// Scripted keyboard.
void keys_push(Key key);
void keys_push_text(const std::string& text);         // printable characters with their scan codes
void keys_push_scan(uint8_t scan, uint8_t ascii = 0); // a key by scan code
std::size_t keys_left();
void set_shift_state(uint8_t state);
// Called on each key_read before it takes a key (for example to check the screen at that moment).
void on_key_read(std::function<void()> hook);

// The in-memory screen.
std::string screen_row_text(int row);                 // 80 characters, code page 437 bytes
std::string screen_text(int row, int column, int n);
uint8_t screen_attr(int row, int column);
std::string screen_dump();                            // all rows, for failure messages

// Fixed clock.
void set_clock(const DosDate& date, const DosTime& time);

// Sounds made so far (divisor, duration), tones and clicks, and how many of them rang the bell.
std::vector<std::pair<unsigned, unsigned>> sounds();
long bells();

// How long printer_close waits for a spooler before an Esc gives it up, and before it is given up
// when no key can be typed (as the scripted keyboard): the defaults of a real run are 3 and 10 s.
void printer_wait(int patience_ms, int limit_ms);
// Called each time printer_close, waiting for a spooler, looks at the keys (to type one then).
void on_printer_wait(std::function<void()> hook);

// True for the host name of a lock companion (file_lock.h), the hidden file a directory keeps
// once a file of it was locked; pictures of a directory leave it out.
bool is_lock_companion(const std::string& host_name);
// Locks (file_lock.h) off: lock_files then takes none, so a test can show what the locks prevent.
void locks_off(bool off);

// Memory: refuse the Nth allocation from now (1-based; 0 = none), or every one from then on.
void memory_refuse(long nth, bool from_then_on = false);

}  // namespace platform::testing
