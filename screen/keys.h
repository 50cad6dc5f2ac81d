// Key codes of wait_key: the character code 1..255, or 256 plus the PC scan code for keys without
// one. Ctrl-Break gives 256.
#pragma once

namespace screen {

constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_enter = 13;
constexpr int key_esc = 27;
constexpr int key_ctrl_break = 256;
constexpr int key_alt_h = 291;
constexpr int key_f1 = 315, key_f2 = 316, key_f3 = 317, key_f4 = 318, key_f5 = 319, key_f6 = 320,
              key_f7 = 321, key_f8 = 322, key_f9 = 323, key_f10 = 324;
constexpr int key_home = 327;
constexpr int key_up = 328;
constexpr int key_page_up = 329;
constexpr int key_left = 331;
constexpr int key_right = 333;
constexpr int key_end = 335;
constexpr int key_down = 336;
constexpr int key_page_down = 337;
constexpr int key_insert = 338;
constexpr int key_delete = 339;
constexpr int key_ctrl_end = 373;
constexpr int key_ctrl_home = 375;

}  // namespace screen
