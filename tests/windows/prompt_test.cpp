// Keys, sounds, help lines, messages, one-key prompts and line input on the status line.
#include <vector>

#include "utility_fixture.h"

namespace {

namespace sc = platform::scan;

// One scripted keystroke or a run of typed characters.
struct Stroke {
    std::string text;
    // Zero marks the stroke as text, so script() uses the scan code only when it is non-zero.
    uint8_t scan = 0;
};
Stroke T(std::string text) { return {std::move(text), 0}; }
Stroke S(uint8_t scan) { return {"", scan}; }
const Stroke enter = T("\r"), esc = T("\x1b"), backspace = T("\b");

// Queues the whole script before the code under test runs. Order matters: strokes are read back in
// the order pushed, and a text stroke of several characters counts as that many keys.
void script(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes) {
        if (s.scan != 0)
            pt::keys_push_scan(s.scan);
        else
            pt::keys_push_text(s.text);
    }
}

using Keys = UtilityWindows;

TEST_F(Keys, ReadKeySplitsAsciiAndScanAndAppliesTheKeypadRule) {
    // The '.' is left in the queue on purpose. It is read only after NumLock has been set below,
    // so the keypad rule is seen to act when a key is read, not when it is pushed.
    script({T("a"), S(sc::f3), T("5"), T(".")});
    int scan = -1;
    EXPECT_EQ(windows::read_key(scan), 'a');
    EXPECT_EQ(scan, 0);
    EXPECT_EQ(windows::read_key(scan), 0);
    EXPECT_EQ(scan, sc::f3);
    EXPECT_EQ(windows::get_key(), '5');  // no Shift, no NumLock: the digit itself

    // With NumLock a keypad character comes as 0, 0 and then the character.
    pt::set_shift_state(platform::shift_num_lock);
    // One keystroke takes three get_key() calls here. A caller that treats the first 0 as an
    // extended key then reads a scan code of 0, and the character comes as the next key.
    EXPECT_EQ(windows::get_key(), 0);
    EXPECT_EQ(windows::get_key(), 0);
    EXPECT_EQ(windows::get_key(), '.');
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(Keys, SoundGoesToTheSpeakerUnlessSoundsAreOff) {
    windows::sound(1400, 15000);
    windows::sounds_off = true;
    // Leaves no trace in the recorded sounds, so the list still holds just the first tone. The
    // flag needs no reset here because start() clears it for the next test.
    windows::sound(7000, 5000);
    ASSERT_EQ(pt::sounds().size(), 1u);
    EXPECT_EQ(pt::sounds()[0], std::make_pair(1400u, 15000u));
}

using StatusLine = UtilityWindows;

TEST_F(StatusLine, HelpLineAndStatusClearUseRole5) {
    windows::help_line("Press a key");
    // The text gets a blank on each side, so 11 characters fill 13 columns. The attribute is
    // checked at columns 0 and 79 because the colour must cover the full row, not just the text.
    EXPECT_EQ(status_text().substr(0, 13), " Press a key ");
    EXPECT_EQ(pt::screen_attr(24, 0), 0x71);
    EXPECT_EQ(pt::screen_attr(24, 79), 0x71);

    windows::status_clear();  // raised and left held
    int level = 0;
    win_get_level(windows::status_window(), level);
    EXPECT_EQ(level, 255);
    int rows, columns, row, column, options;
    win_get_state(windows::status_window(), rows, columns, row, column, options);
    EXPECT_NE(options & win_opt_hold, 0);
    // While the hold option is set the cleared row need not be on the screen yet. Releasing the
    // hold and refreshing brings it there, so the text is compared only after both calls.
    win_release(windows::status_window());
    win_refresh(windows::status_window());
    EXPECT_EQ(status_text(), std::string(80, ' '));
}

TEST_F(StatusLine, MessageBoxIsTrueOnlyForEsc) {
    // The extended keys are here because their first byte is 0. The box must take the scan code as
    // well, or it would be left as a stray key for the next prompt; the keys_left() check below
    // catches that.
    struct Case {
        std::vector<Stroke> keys;
        bool esc;
    } cases[] = {{{esc}, true}, {{T("a")}, false}, {{enter}, false}, {{S(sc::f1)}, false},
                 {{S(sc::alt_h)}, false}};
    for (const Case& c : cases) {
        script(c.keys);
        std::string shown;
        // The row is captured at the moment the box asks for its key, while the message is still
        // up.
        pt::on_key_read([&] { shown = status_text(); });
        EXPECT_EQ(windows::message_box("Cannot open  Quillpad.cfg  file"), c.esc);
        EXPECT_EQ(shown.substr(0, 31), "Cannot open  Quillpad.cfg  file");
        EXPECT_EQ(shown.substr(60, 17), "Strike any key...");
        EXPECT_EQ(pt::keys_left(), 0u);
    }
    EXPECT_EQ(pt::screen_attr(24, 0), 0x4F);  // white on red
    // One tone for each of the five cases, counted over the whole loop.
    EXPECT_EQ(count_sounds(1330, 25000), 5);
    int level = 0;
    win_get_level(windows::status_window(), level);
    // The box must not leave the status window at 255, the level status_clear() raises it to.
    EXPECT_EQ(level, 128);
}

TEST_F(StatusLine, MessageBoxWithAModeDiscardsKeysTypedAhead) {
    pt::keys_push_text("q");
    // Esc is supplied only once the queue is empty. If the box read the waiting 'q', it would
    // return false, so true proves that 'q' was thrown away first.
    pt::on_key_read([] {
        if (pt::keys_left() == 0) pt::keys_push_text("\x1b");
    });
    EXPECT_TRUE(windows::message_box("Total size of form too large.", 18));
    pt::keys_push_text("q");
    // With mode 0 the waiting 'q' is kept and answers the box. The callback is still installed but
    // adds nothing, since the queue is not empty at the read.
    EXPECT_FALSE(windows::message_box("Total size of form too large.", 0));
}

using PromptKey = UtilityWindows;

TEST_F(PromptKey, AnswersAreOneUpperCaseCharacter) {
    struct Case {
        Stroke key;
        // 0 is returned for Esc only. F10 and Up return 1 with an empty answer, so a caller must
        // also look at the input buffer before using its first character. F2 and F9 answer with
        // their digit; F10 has no single digit to give.
        int result;
        std::string answer;
        std::string echo;
    } cases[] = {
        {T("y"), 1, "Y", "Y"},          {T("7"), 1, "7", "7"},
        {S(sc::f2), 1, "2", "2"},       {S(sc::f9), 1, "9", "9"},
        {S(sc::f10), 1, "", " "},       {S(sc::up), 1, "", " "},
        {esc, 0, "\x1b", " "},
    };
    for (const Case& c : cases) {
        script({c.key});
        EXPECT_EQ(windows::prompt_key(windows::status_window(), "Type Drive Letter : ", "P"),
                  c.result);
        EXPECT_EQ(answer(), c.answer);
        EXPECT_EQ(status_text().substr(0, 21), " Type Drive Letter : ");
        // The prompt is 21 characters long, counting its outer blanks, so the echo falls in column
        // 21.
        EXPECT_EQ(status_text().substr(21, 1), c.echo);
        if (c.result == 1 && !c.answer.empty()) {
            EXPECT_EQ(pt::screen_attr(24, 21), 0x70);
        }
    }
    // Each of the seven prompts sounds once, whatever key answers it.
    EXPECT_EQ(count_sounds(1200, 10000), 7);
}

using LineInput = UtilityWindows;

struct LineCase {
    const char* name;
    std::vector<Stroke> keys;
    const char* allowed;
    int max_length;
    const char* default_text;
    std::string answer;   // the input buffer afterwards
    // Counts refused characters and unknown keys. Moving, deleting or backspacing at the edge of
    // the text is silent.
    int wrong_keys;       // (7000, 5000) tones
};

// Esc has two meanings. On an empty field or an untouched default it cancels and leaves "\x1b" in
// the buffer. Once text was typed, or the default was edited or merely entered with a cursor key,
// the first Esc empties the field and a second one cancels.
TEST_F(LineInput, EditingKeys) {
    const char* N = windows::name_chars;
    const char* D = windows::number_chars;
    // The cursor starts on the first character in overwrite mode, so typing 3 over the default
    // "12" gives "32". In insert mode with a limit of 3, "ab", Home, Insert, x gives "xab", and y
    // is refused with one tone because the field is full. A colon is taken only as the second
    // character and only if the allowed set is not the numeric one, so ":ab:" loses both colons
    // and beeps twice.
    const LineCase cases[] = {
        {"plain", {T("Epson FX"), enter}, N, 29, "", "Epson FX", 0},
        {"field full", {T("abcdef"), enter}, N, 5, "", "abcde", 1},
        {"numbers only", {T("1a2-"), enter}, D, 5, "", "12-", 1},
        {"drive colon second", {T("c:x"), enter}, N, 10, "", "c:x", 0},
        {"colon elsewhere", {T(":ab:"), enter}, N, 10, "", "ab", 2},
        {"colon not a number", {T("1:"), enter}, D, 5, "", "1", 1},
        {"home delete", {T("abc"), S(sc::home), S(sc::del), enter}, N, 10, "", "bc", 0},
        {"backspace", {T("abc"), S(sc::left), backspace, enter}, N, 10, "", "ac", 0},
        {"backspace at start", {backspace, T("a"), enter}, N, 10, "", "a", 0},
        {"overwrite", {T("abc"), S(sc::home), S(sc::right), T("X"), enter}, N, 10, "", "aXc", 0},
        {"right stops at the end", {T("ab"), S(sc::right), S(sc::right), T("c"), enter}, N, 10, "",
         "abc", 0},
        {"end", {T("abc"), S(sc::home), S(sc::end), T("d"), enter}, N, 10, "", "abcd", 0},
        {"insert", {T("bc"), S(sc::home), S(sc::insert), T("a"), enter}, N, 10, "", "abc", 0},
        {"insert into a full field", {T("abc"), S(sc::home), S(sc::insert), T("x"), enter}, N, 3,
         "", "abc", 1},
        {"insert fills the last place", {T("ab"), S(sc::home), S(sc::insert), T("x"), T("y"), enter},
         N, 3, "", "xab", 1},
        {"delete at the end", {T("ab"), S(sc::del), enter}, N, 10, "", "ab", 0},
        {"default kept", {enter}, D, 5, "12", "12", 0},
        {"default overwritten", {T("3"), enter}, D, 5, "12", "32", 0},
        {"esc empties a field with text", {T("ab"), esc, T("cd"), enter}, N, 10, "", "cd", 0},
        {"esc twice cancels", {T("ab"), esc, esc}, N, 10, "", "\x1b", 0},
        {"esc on an empty field", {esc}, N, 10, "", "\x1b", 0},
        {"esc cancels an untouched default", {esc}, D, 5, "12", "\x1b", 0},
        {"esc after moving into the default empties it", {S(sc::right), esc, enter}, D, 5, "12",
         "", 0},
        {"esc after editing the default empties it", {S(sc::del), esc, esc}, D, 5, "12", "\x1b",
         0},
        {"esc at the start of typed text empties it", {T("ab"), S(sc::home), esc, T("c"), enter},
         N, 10, "", "c", 0},
        {"esc on a field typed empty cancels", {T("a"), backspace, esc}, N, 10, "", "\x1b", 0},
        {"unknown extended key", {S(sc::f5), T("a"), enter}, N, 10, "", "a", 1},
        {"line feed ends", {T("ab"), T("\n")}, N, 10, "", "ab", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.keys);
        // Tones pile up across the cases, so each case compares against the count before it.
        auto before = count_sounds(7000, 5000);
        int w = windows::status_window();
        windows::status_clear();
        // The field begins where this label leaves the cursor.
        win_puts(w, "Value: ");
        int length = windows::line_input(w, c.default_text, nullptr, false, c.allowed,
                                         c.max_length);
        EXPECT_EQ(answer(), c.answer);
        // A cancelled line also has length 1, for the "\x1b" in the buffer. Length alone does not
        // tell it from a single typed character.
        EXPECT_EQ(length, static_cast<int>(c.answer.size()));
        EXPECT_EQ(count_sounds(7000, 5000) - before, c.wrong_keys);
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(LineInput, TheFieldShowsTheEditAndStartsWithATone) {
    // Home and Delete turn "abcd" into "bcd", which moves d one column left and leaves its old
    // column to be blanked.
    script({T("abcd"), S(sc::home), S(sc::del)});
    pt::on_key_read([] {
        if (pt::keys_left() == 0) pt::keys_push_text("\r");
    });
    int w = windows::status_window();
    EXPECT_EQ(windows::prompt_input(w, " Type Name of NEW printer : ", nullptr, windows::name_chars,
                                    29, ""),
              1);
    EXPECT_EQ(answer(), "bcd");
    // The freed place is blanked on the screen.
    EXPECT_EQ(status_text().substr(0, 33), " Type Name of NEW printer : bcd  ");
    // The prompt takes columns 0 to 27, so column 28 holds the first typed character.
    EXPECT_EQ(pt::screen_attr(24, 28), 0x70);  // typed text in role 6
    EXPECT_EQ(count_sounds(1400, 15000), 1);
}

TEST_F(LineInput, NumLockDigitFirstBeepsThenGoesIn) {
    pt::set_shift_state(platform::shift_num_lock);
    script({T("4"), enter});
    int w = windows::status_window();
    windows::status_clear();
    windows::line_input(w, "", nullptr, false, windows::number_chars, 3);
    EXPECT_EQ(answer(), "4");
    // The leading 0, 0 of a NumLock digit looks like an unknown extended key and costs one tone;
    // the '4' that follows is then accepted.
    EXPECT_EQ(count_sounds(7000, 5000), 1);
}

TEST_F(LineInput, PromptInputReturnsZeroOnCancel) {
    script({esc});
    // The result separates cancel from input, although the buffer is not empty after a cancel.
    EXPECT_EQ(windows::prompt_input(windows::status_window(), "Number : ", nullptr,
                                    windows::number_chars, 3, ""),
              0);
    EXPECT_EQ(answer(), "\x1b");
}

TEST_F(LineInput, OutsideTheStatusLineEnterEndsTheLine) {
    int w = 0;
    ASSERT_EQ(win_create(w, 5, 40), win_done);
    win_show(w);
    win_goto(w, 1, 3);
    script({T("12"), enter});
    windows::line_input(w, "", nullptr, false, windows::number_chars, 3);
    int rows, columns, row, column, options;
    win_get_state(w, rows, columns, row, column, options);
    // Enter moved the cursor from row 1 to the start of row 2.
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    char text[40];
    win_read_row(w, 1, text);
    // The field started at column 3, where win_goto() put the cursor, and the typed text stays
    // there after Enter.
    EXPECT_EQ(std::string(text, 6), "   12 ");
}

}  // namespace
