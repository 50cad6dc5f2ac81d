// The forms manager's prompts on the screen: the hooks of prompts.h on a message line on row 24,
// in the message colour.
#pragma once

#include <string>

#include "suite/manager/prompts.h"

namespace manager {

// Messages and questions each on a message line of their own, taken away once answered; fields two
// columns after the text; the progress line of a FormSet with the FormSet's path after the text
// and each file after "->", the others with each name two columns after the text over 16 blanks;
// the form being copied, moved or deleted as "Processing File ->" at column 25; an Esc among the
// keys typed ahead asking " Press ESC to stop copying of 'C' to continue..." (Esc stops, C goes
// on).
Prompts screen_prompts();

// The insert prompt's text: " Insert disk #1  in drive 'A'  ('C'=Continue  ESC=Exit)" for
// diskette 1 of A.
std::string insert_prompt_text(int n, char drive);

}  // namespace manager
