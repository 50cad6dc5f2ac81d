/*
 * Puts questions and progress on row 24 through message lines. Each question shows its line, waits
 * for input and removes the line before it returns, so a caller gets only the answer. A progress
 * line instead stays up between calls: its ProgressLine holds the message line from progress_show
 * until progress_remove.
 */
#include "suite/manager/archive_prompts.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos_case.h"
#include "screen/field.h"
#include "screen/screen.h"
#include "suite/catalogue/message.h"

int ask_text(const std::string& text, std::string& value, const std::string& mask, int help_topic) {
    MessageLine* line = message_show(text);
    const int key = edit_field(24, static_cast<int>(text.size()) + 2, value, mask, {key_enter, key_esc},
                               message_colour(), message_colour(), help_topic);
    message_remove(line);
    return key;
}

// The field starts as one blank, so Enter with nothing typed gives no, not esc.
Answer ask_answer(const std::string& text, int help_topic) {
    std::string value = " ";
    if (ask_text(text, value, "A", help_topic) == key_esc) return Answer::esc;
    return value == "Y" || value == "y" ? Answer::yes : Answer::no;
}

bool ask_yes(const std::string& text, int help_topic) { return ask_answer(text, help_topic) == Answer::yes; }

int ask_key(const std::string& text, int gap, std::initializer_list<int> keys) {
    MessageLine* line = message_show(text);
    move_cursor(24, static_cast<int>(text.size()) + gap);
    int key = 0;
    // The wait comes before the test, so an empty list ends on the first key; otherwise keys not
    // listed are dropped.
    do {
        key = wait_key();
    } while (keys.size() != 0 && std::find(keys.begin(), keys.end(), key) == keys.end());
    message_remove(line);
    return key;
}

const char* const close_open_formset_question = "An open FormSet already exist, do you want to close now (Y/N) ?";

bool ask_close_open_formset() { return ask_yes(close_open_formset_question); }

std::string insert_prompt_text(int n, char drive) {
    std::string text = " Insert disk ##  in drive '";
    char number[16];
    std::snprintf(number, sizeof number, "%-2d", n);
    // Position 14 is the second #, so the first one stays: 1 becomes "1 " and gives "#1  in", 12
    // gives "#12 in".
    text.replace(14, 2, number);
    return text + std::string(1, platform::dos_upper(drive)) + "'" + "  ('C'=Continue  ESC=Exit)";
}

bool insert_prompt(int n, char drive) {
    return ask_key(insert_prompt_text(n, drive), 0, {'C', 'c', key_esc}) != key_esc;
}

ProgressLine progress_show(const std::string& text, int clear_column, const std::string& clear, int name_column) {
    ProgressLine p;
    p.line = message_show(text);
    p.clear_column = clear_column;
    p.clear = clear;
    p.name_column = name_column;
    return p;
}

void progress_name(const ProgressLine& progress, const std::string& name) {
    if (progress.line == nullptr) return;
    // Blanking first keeps the tail of a longer earlier name from showing after a shorter one.
    put_text(24, progress.clear_column, progress.clear, message_colour());
    put_text(24, progress.name_column, name, message_colour());
}

void progress_remove(ProgressLine& progress) {
    message_remove(progress.line);
    // With the pointer cleared, a later progress_name draws nothing.
    progress.line = nullptr;
}
