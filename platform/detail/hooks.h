// Hooks between the services of this layer. Not for use above the platform.
#pragma once

#include <string>

namespace platform::detail {

// Terminal hand-over around a child program: release gives the terminal to the child (without
// clearing it), reclaim takes it back after the child ended.
void terminal_release_for_child();
void terminal_reclaim_after_child();
// Flushes the screen and gives the terminal back as the end of the program does (safe to call more
// than once; a later ProgramSession destructor then has nothing left to do). Called by
// exit_program just before the process ends.
void terminal_restore_for_exit();
// The same, under the console side's name.
void console_end_program();

// Test resets of the console side (in-memory screen, scripted keyboard, sound log) and of the file
// side (drive table, current directories, faults, memory refusals, printer target, clock).
void console_test_reset();
void files_test_reset();

// Flushes the screen; called before waits, sleeps, child starts and the end of the program.
void flush_before_wait();
// Flushes the screen when it was last flushed 50 ms ago or more: called at every file call and key
// poll, so what a command writes while it runs without waiting reaches the terminal at a bounded
// rate (a progress line shows its names as they go) without a frame per file.
void flush_when_due();
// Flushes the screen now, without waiting (video_show_now).
void flush_now();

// Ends the file operation under way: the directories it resolved are resolved afresh by the next
// one. Called when the program reads a key and around a child program, since the user or the
// child may have changed anything meanwhile.
void files_operation_end();

// The platform configuration's choice for sound_tone: the terminal bell (default) or nothing.
void sound_set_bell(bool on);
bool sound_bell_on();

// In a child between fork and exec: every signal this layer handles or ignores back at its default
// action, none blocked. Async-signal-safe.
void child_signals_default();

// Passes an end (SIGTERM, SIGHUP) on to the child program being waited for and waits for it,
// killing it when it has not ended within five seconds. False when no child runs. Async-signal-safe.
bool end_running_child(int sig);

}  // namespace platform::detail
