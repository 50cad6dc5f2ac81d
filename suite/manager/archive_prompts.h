// The questions, insert prompts and progress lines of the FormSet, backup and restore commands, on
// a message line on row 24.
#pragma once

#include <initializer_list>
#include <string>

struct MessageLine;

// A field of value two columns after the text (Enter or Esc end it); the key that ended it.
int ask_text(const std::string& text, std::string& value, const std::string& mask, int help_topic);
enum class Answer { yes, no, esc };
// A one-character field (a blank, mask A): yes when it ended on Enter with Y or y, esc on Esc, no
// for anything else.
Answer ask_answer(const std::string& text, int help_topic = -1);
// The same question: true for yes.
bool ask_yes(const std::string& text, int help_topic = -1);
// Shows the text with the cursor `gap` columns after it and waits for one of the keys (any key when
// the list is empty); that key.
int ask_key(const std::string& text, int gap, std::initializer_list<int> keys = {});
// "An open FormSet already exist, do you want to close now (Y/N) ?"
extern const char* const close_open_formset_question;
// That question asked: true on Y or y.
bool ask_close_open_formset();

// The insert prompt for diskette n of a drive: true on C or c, false on Esc.
bool insert_prompt(int n, char drive);
// Its text, " Insert disk #1  in drive 'A'  ('C'=Continue  ESC=Exit)" for diskette 1 of A.
std::string insert_prompt_text(int n, char drive);

// A progress line: the text, and later each file name at name_column over `clear` columns.
struct ProgressLine {
    MessageLine* line = nullptr;
    int name_column = 0;
    std::string clear;  // what is written before each name
    int clear_column = 0;
};
ProgressLine progress_show(const std::string& text, int clear_column, const std::string& clear, int name_column);
void progress_name(const ProgressLine& progress, const std::string& name);
void progress_remove(ProgressLine& progress);
