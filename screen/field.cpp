// edit_field: the one-line input field with its mask, cursor rules and insert mode.
#include <cctype>
#include <string>
#include <vector>

#include "platform/dos_case.h"
#include "screen/field.h"
#include "screen/help.h"
#include "screen/screen.h"

namespace screen {

namespace {

// A field wider than any text of the system is cut here.
constexpr std::size_t longest_field = 255;

// These three are the only mask characters that take typing. run_field has already turned "B" and
// "b" into "A" and "a" when it asks.
bool is_input(char m) { return m == '9' || m == 'A' || m == 'a'; }

// None of these may be stored as text: mask "A" keeps only the low byte of a key, which would turn
// Home (327) into 71, the letter "G".
bool is_editing_key(int key) {
    return key == key_home || key == key_end || key == key_left || key == key_right || key == key_insert ||
           key == key_backspace || key == key_delete || key == key_alt_h;
}

// The character a key stores at a position of mask character m, or -1 when m does not accept it.
int accepted(char m, int key) {
    // Ctrl-Break is 256, so its low byte is zero; without this test mask "A" would store a zero
    // byte.
    if (key == key_ctrl_break) return -1;
    switch (m) {
    case '9':
        return key >= '0' && key <= '9' ? key : -1;
    case 'A':
        if (is_editing_key(key)) return -1;
        if (key >= 'a' && key <= 'z') return platform::dos_upper(static_cast<char>(key));
        return key & 0xFF;
    case 'a':
        return key >= 32 && key <= 176 ? key : -1;
    default:
        return -1;
    }
}

// mask and text have the same length, and inputs holds ascending positions in both. Functions
// taking p work with positions in the text, those taking k with indexes into inputs, so characters
// move from input to input and the fixed ones between them stay put.
struct Field {
    std::string mask;       // expanded, "B"/"b" read as "A"/"a"
    std::string text;       // the field text, L characters
    std::vector<int> inputs;  // input positions, left to right

    int first_input() const { return inputs.empty() ? 0 : inputs.front(); }
    // p itself need not be an input position: it may lie on a fixed character or just past the end
    // of the text.
    int previous_input(int p) const {
        for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
            if (*it < p) return *it;
        return -1;
    }
    int next_input(int p) const {
        for (int i : inputs)
            if (i > p) return i;
        return -1;
    }
    int index_of(int p) const {
        for (std::size_t k = 0; k < inputs.size(); ++k)
            if (inputs[k] == p) return static_cast<int>(k);
        return -1;
    }
    // The start position: the last input position that is not blank, else the first one.
    int last_filled() const {
        for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
            if (text[static_cast<std::size_t>(*it)] != ' ') return *it;
        return first_input();
    }
    // The last position of the field text that is not blank, fixed characters included; 0 when
    // all are blank.
    int last_non_blank() const {
        std::size_t at = text.find_last_not_of(' ');
        return at == std::string::npos ? 0 : static_cast<int>(at);
    }
    // Removes the input character at input index k, closing the gap with a blank at the end.
    void remove_input(std::size_t k) {
        // Each input takes its right neighbour's character, stepping over fixed ones: with mask
        // "99/99" and text "12/34", k = 1 gives "13/4 ".
        for (; k + 1 < inputs.size(); ++k)
            text[static_cast<std::size_t>(inputs[k])] = text[static_cast<std::size_t>(inputs[k + 1])];
        if (!inputs.empty()) text[static_cast<std::size_t>(inputs.back())] = ' ';
    }
    // Moves the input characters from input index k one input position right; the last drops off.
    void open_gap(std::size_t k) {
        // Runs from the right so that no character is overwritten before it is copied: "12/34"
        // with k = 0 becomes "11/23", and the caller then overwrites position 0. inputs must not
        // be empty, as size() - 1 would wrap round.
        for (std::size_t j = inputs.size() - 1; j > k; --j)
            text[static_cast<std::size_t>(inputs[j])] = text[static_cast<std::size_t>(inputs[j - 1])];
    }
};

// The first negative value ends the list; a null list matches no key.
bool is_exit_key(const int* exit_keys, int key) {
    if (exit_keys == nullptr) return false;
    for (const int* k = exit_keys; *k >= 0; ++k)
        if (*k == key) return true;
    return false;
}

}  // namespace

std::string field_expand_mask(const std::string& mask) {
    if (mask.size() < 3 || mask[0] != '%' || !std::isdigit(static_cast<unsigned char>(mask[1])))
        return mask.substr(0, longest_field);
    std::size_t i = 1;
    std::size_t count = 0;
    while (i < mask.size() && std::isdigit(static_cast<unsigned char>(mask[i]))) {
        count = count * 10 + static_cast<std::size_t>(mask[i] - '0');
        // Capping after each digit keeps a long run of digits from overflowing count.
        if (count > longest_field) count = longest_field;
        ++i;
    }
    // Digits up to the very end leave no character to repeat, so a mask such as "%40" is taken
    // literally.
    if (i >= mask.size()) return mask.substr(0, longest_field);
    // "%3A-9" gives "AAA" here and "AAA-9" once the rest is added.
    std::string expanded(count, mask[i]);
    expanded += mask.substr(i + 1);
    return expanded.substr(0, longest_field);
}

namespace {

// The editing loop behind edit_field and edit_field_kept. It works on a copy of the text in f, so
// value stays unchanged until the end, where esc_keeps decides whether Esc also writes it back.
// Only a key in exit_keys ends the loop, Esc included.
int run_field(int row, int column, std::string& value, const std::string& mask, const int* exit_keys,
              int edit_attribute, int done_attribute, int help_topic, bool esc_keeps) {
    if (edit_attribute < 0) edit_attribute = screen_colour(5);
    if (done_attribute < 0) done_attribute = screen_colour(4);
    bool insert = false;
    cursor_insert_mode(false);

    Field f;
    f.mask = field_expand_mask(mask);
    bool borderless = false;
    // Must come before the inputs are collected, because is_input does not know "B" and "b". One
    // of them anywhere drops the margin of the whole field.
    for (char& m : f.mask) {
        if (m == 'B') m = 'A', borderless = true;
        if (m == 'b') m = 'a', borderless = true;
    }
    const int length = static_cast<int>(f.mask.size());
    f.text.assign(f.mask.size(), ' ');
    for (int i = 0; i < length; ++i) {
        std::size_t u = static_cast<std::size_t>(i);
        if (is_input(f.mask[u])) {
            f.inputs.push_back(i);
            // value is matched by position, fixed characters counted: for mask "99/99" it has to
            // be "12/34", as "1234" would show "12/4 ". A short value is filled up with blanks,
            // and what lies beyond the mask is ignored.
            f.text[u] = value.size() > u ? value[u] : ' ';
        } else {
            f.text[u] = f.mask[u];
        }
    }

    // With margins a blank is drawn on either side, so the field covers column - 1 to column +
    // length.
    auto draw = [&](int attribute, bool margins) {
        if (margins)
            put_text(row, column - 1, " " + f.text + " ", attribute);
        else
            put_text(row, column, f.text, attribute);
    };
    draw(edit_attribute, !borderless);

    int p = f.last_filled();
    int key;
    for (;;) {
        move_cursor(row, column + p);
        key = wait_key();
        // Tested before the editing keys, so a caller can list Home or an arrow as an exit key and
        // it then no longer edits.
        if (is_exit_key(exit_keys, key)) break;
        if (key == key_home) {
            p = 0;
        } else if (key == key_end) {
            p = f.last_non_blank();
        } else if (key == key_left) {
            int q = f.previous_input(p);
            if (q >= 0) p = q;
        } else if (key == key_right) {
            int q = f.next_input(p);
            if (q >= 0) p = q;
        } else if (key == key_insert) {
            insert = !insert;
            cursor_insert_mode(insert);
        } else if (key == key_backspace) {
            // Deletes the nearest input to the left, passing over fixed characters: in "12/34"
            // with the cursor on the "3", the "2" goes, the text becomes "13/4 " and the cursor
            // moves to position 1.
            int q = f.previous_input(p);
            if (p > 0 && q >= 0) {
                f.remove_input(static_cast<std::size_t>(f.index_of(q)));
                draw(edit_attribute, false);
                p = q;
            }
        } else if (key == key_delete) {
            // On a fixed character or past the end there is no input index, and Delete does
            // nothing.
            int k = f.index_of(p);
            if (k >= 0) {
                f.remove_input(static_cast<std::size_t>(k));
                draw(edit_attribute, false);
            }
        } else if (key == key_alt_h) {
            if (help_topic >= 0) help_show(help_topic);
        } else if (p >= 0 && p < length) {
            int c = accepted(f.mask[static_cast<std::size_t>(p)], key);
            // A fixed character under the cursor refuses every key; text and cursor then stay as
            // they are.
            if (c < 0) continue;
            int k = f.index_of(p);
            // At the last position there is nothing to the right to move, so insert mode
            // overwrites there too.
            bool shift = insert && k >= 0 && p != length - 1;
            if (shift) f.open_gap(static_cast<std::size_t>(k));
            f.text[static_cast<std::size_t>(p)] = static_cast<char>(c);
            if (shift)
                draw(edit_attribute, false);  // the characters moved right are shown too
            else
                put_char(c, row, column + p, edit_attribute);
            // After the last input the cursor steps one further, possibly to length, where typing
            // is ignored but Backspace still reaches the last input.
            int q = f.next_input(p);
            p = q >= 0 ? q : p + 1;
        }
    }

    cursor_set_shape(cursor_saved_shape());
    draw(done_attribute, !borderless);
    // value receives the full mask length, trailing blanks and fixed characters included.
    if (key != key_esc || esc_keeps) value = f.text;
    return key;
}

// Adds the negative end mark that is_exit_key stops at.
std::vector<int> terminated(std::initializer_list<int> exit_keys) {
    std::vector<int> keys(exit_keys);
    keys.push_back(-1);
    return keys;
}

}  // namespace

int edit_field(int row, int column, std::string& value, const std::string& mask, const int* exit_keys,
               int edit_attribute, int done_attribute, int help_topic) {
    return run_field(row, column, value, mask, exit_keys, edit_attribute, done_attribute, help_topic, false);
}

int edit_field(int row, int column, std::string& value, const std::string& mask,
               std::initializer_list<int> exit_keys, int edit_attribute, int done_attribute,
               int help_topic) {
    // The temporary vector lives until run_field returns, so the pointer from data() stays valid
    // for the whole edit.
    return run_field(row, column, value, mask, terminated(exit_keys).data(), edit_attribute, done_attribute,
                     help_topic, false);
}

int edit_field_kept(int row, int column, std::string& value, const std::string& mask,
                    std::initializer_list<int> exit_keys, int edit_attribute, int done_attribute, int help_topic) {
    return run_field(row, column, value, mask, terminated(exit_keys).data(), edit_attribute, done_attribute,
                     help_topic, true);
}

}  // namespace screen
