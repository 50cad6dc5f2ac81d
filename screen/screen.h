// The base screen layer: screen_init and the colour scheme here; the keyboard, the cursor and the
// cells in their own headers, included here for the code that uses the whole layer.
#pragma once

#include "screen/cells.h"
#include "screen/cursor.h"
#include "screen/keyboard.h"

namespace screen {

// Reads the cursor shapes and the colour scheme (KESTCLR.CFG in the current directory, used only
// when all 22 bytes can be read; otherwise built-in colours and a 25 by 80 screen).
void screen_init();

// Attribute of colour role 0..7; any other role gives 0x07.
int screen_colour(int role);
// Attribute of message lines.
int message_colour();
// Screen size of the colour scheme (used for centring and clipping).
void screen_size(int& rows, int& columns);

}  // namespace screen
