#include "suite/manager/screen_prompts.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/text.h"
#include "platform/dos_case.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/message.h"
#include "screen/screen.h"

using namespace common;
using namespace screen;

namespace manager {

namespace {

// A field of value two columns after the text (Enter or Esc end it); the key that ended it.
int ask_text(const std::string& text, std::string& value, const std::string& mask, int help_topic) {
    return message_field(text, value, mask, {key_enter, key_esc}, help_topic);
}

Answer ask_answer(const std::string& text, int help_topic) {
    std::string value = " ";
    if (ask_text(text, value, "A", help_topic) == key_esc) return Answer::esc;
    return value == "Y" || value == "y" ? Answer::yes : Answer::no;
}

// Shows the text with the cursor `gap` columns after it and waits for one of the keys (any key when
// the list is empty); that key.
int ask_key(const std::string& text, int gap, std::initializer_list<int> keys) {
    const ShownMessage line(text);
    move_cursor(24, static_cast<int>(text.size()) + gap);
    int key = 0;
    do {
        key = wait_key();
    } while (keys.size() != 0 && std::find(keys.begin(), keys.end(), key) == keys.end());
    return key;
}

// A progress line: the text, and later each file name at name_column over what clear covers.
struct ProgressLine {
    MessageLine* line = nullptr;
    int name_column = 0;
    std::string clear;  // what is written before each name
    int clear_column = 0;
};

void progress_show(ProgressLine& p, const std::string& text, const std::string& path) {
    p.line = message_show(text);
    if (path.empty()) {
        p.clear_column = p.name_column = static_cast<int>(text.size()) + 2;
        p.clear = blank_fill(16);
    } else {
        const int at = static_cast<int>(text.size() + 1 + path.size());
        p.clear_column = at + 1;
        p.clear = "->                      ";
        p.name_column = at + 4;
        if (p.line != nullptr) put_text(24, static_cast<int>(text.size()) + 1, path, message_colour());
    }
    // The line reaches the terminal as it is shown: the file names after it go at most every
    // 50 ms, and a command done sooner would otherwise never show it.
    platform::video_show_now();
}

void progress_name(const ProgressLine& p, const std::string& name) {
    if (p.line == nullptr) return;
    put_text(24, p.clear_column, p.clear, message_colour());
    put_text(24, p.name_column, name, message_colour());
}

void progress_remove(ProgressLine& p) {
    message_remove(p.line);
    p.line = nullptr;
}

// An Esc among the waiting keys is taken wherever it stands, the keys typed before it with it;
// without one, the keys typed ahead stay for the questions they were meant for.
bool stop_requested() {
    if (!platform::key_take_waiting(key_esc)) return false;
    const ShownMessage line(" Press ESC to stop copying of 'C' to continue...");
    int key;
    do key = wait_key();
    while (key != key_esc && key != 'C');
    return key == key_esc;
}

void working_on(const std::string& name) {
    put_text(24, 25, "Processing File ->" + blank_fill(47), message_colour());
    put_text(24, 45, name, message_colour());
}

}  // namespace

std::string insert_prompt_text(int n, char drive) {
    std::string text = " Insert disk ##  in drive '";
    char number[16];
    std::snprintf(number, sizeof number, "%-2d", n);
    text.replace(14, 2, number);
    return text + std::string(1, platform::dos_upper(drive)) + "'" + "  ('C'=Continue  ESC=Exit)";
}

Prompts screen_prompts() {
    Prompts p;
    p.message = [](const std::string& text) { message_wait(text); };
    p.ask_text = [](const std::string& text, std::string& value, const std::string& mask, int help_topic) {
        return ask_text(text, value, mask, help_topic) != key_esc;
    };
    p.ask_answer = ask_answer;
    p.ask_key = [](const std::string& text, std::initializer_list<int> keys) { return ask_key(text, 2, keys); };
    p.insert_disk = [](int n, char drive) {
        return ask_key(insert_prompt_text(n, drive), 0, {'C', 'c', key_esc}) != key_esc;
    };
    const auto progress = std::make_shared<ProgressLine>();
    p.progress_show = [progress](const std::string& text, const std::string& path) {
        progress_show(*progress, text, path);
    };
    p.progress_name = [progress](const std::string& name) { progress_name(*progress, name); };
    p.progress_remove = [progress] { progress_remove(*progress); };
    p.working_on = working_on;
    p.stop_requested = stop_requested;
    return p;
}

}  // namespace manager
