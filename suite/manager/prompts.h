// How the forms manager's operations (FormSets, backup and restore, copy, move and delete) ask
// and tell the user. The screen fills these from its message line (screen_prompts.h); tests pass
// lambdas. An operation calls only the hooks its header names; a hook left as it is answers as
// Esc would and shows nothing.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "screen/keys.h"

namespace manager {

enum class Answer { yes, no, esc };

struct Prompts {
    // A message that waits for one key.
    std::function<void(const std::string& text)> message = [](const std::string&) {};
    // A field two columns after the text, holding value and edited under the mask (Enter or Esc
    // end it): false for Esc, value then as it was.
    std::function<bool(const std::string& text, std::string& value, const std::string& mask, int help_topic)>
        ask_text = [](const std::string&, std::string&, const std::string&, int) { return false; };
    // A one-character field: yes when it ended on Enter with Y or y, esc on Esc, no otherwise.
    std::function<Answer(const std::string& text, int help_topic)> ask_answer = [](const std::string&, int) {
        return Answer::esc;
    };
    // The text with the cursor two columns after it, until one of the keys (any key when there are
    // none) is pressed; that key (a wait_key code).
    std::function<int(const std::string& text, std::initializer_list<int> keys)> ask_key =
        [](const std::string&, std::initializer_list<int>) { return screen::key_esc; };
    // The insert prompt for diskette n of a drive: true to go on (C), false for Esc.
    std::function<bool(int disk, char drive)> insert_disk = [](int, char) { return false; };

    // A progress line: the text (and after it the path of the FormSet a FormSet operation works
    // on), then the name of each file as it is handled, then taken away. Removing a line that is
    // not shown does nothing.
    std::function<void(const std::string& text, const std::string& path)> progress_show =
        [](const std::string&, const std::string&) {};
    std::function<void(const std::string& name)> progress_name = [](const std::string&) {};
    std::function<void()> progress_remove = [] {};

    // Copy, move and delete: the form being handled, and whether the user asked to stop (an Esc
    // typed meanwhile, then confirmed).
    std::function<void(const std::string& name)> working_on = [](const std::string&) {};
    std::function<bool()> stop_requested = [] { return false; };
};

}  // namespace manager
