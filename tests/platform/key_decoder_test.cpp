// The key decoder against the byte strings xterm, tmux, rxvt and the Linux console send.
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_decoder.h"

namespace {

using namespace platform;

// The bytes fed in the given pieces, then the timeout; the keys as "(ascii,scan)...".
std::string decode_pieces(const std::vector<std::string>& pieces) {
    KeyDecoder d;
    for (const auto& piece : pieces) d.feed(piece);
    d.timeout();
    std::string s;
    Key k;
    while (d.next(k)) s += "(" + std::to_string(k.ascii) + "," + std::to_string(k.scan) + ")";
    return s;
}

std::string show(const std::vector<Key>& keys) {
    std::string s;
    for (const Key& k : keys) s += "(" + std::to_string(k.ascii) + "," + std::to_string(k.scan) + ")";
    return s;
}

std::string printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1b) s += "\\e";
        else if (c < 0x20 || c >= 0x7f) s += "\\x" + std::to_string(c);
        else s += static_cast<char>(c);
    }
    return s.size() > 80 ? s.substr(0, 80) + "..." : s;
}

// The bytes decoded whole, byte by byte and cut in two at every place must give the same keys;
// those keys are returned.
std::string decode(const std::string& bytes) {
    const std::string whole = decode_pieces({bytes});
    std::vector<std::string> single;
    for (char c : bytes) single.emplace_back(1, c);
    EXPECT_EQ(decode_pieces(single), whole) << "byte by byte: " << printable(bytes);
    for (std::size_t cut = 1; cut < bytes.size() && bytes.size() < 200; ++cut) {
        EXPECT_EQ(decode_pieces({bytes.substr(0, cut), bytes.substr(cut)}), whole)
            << "cut after " << cut << ": " << printable(bytes);
    }
    return whole;
}

TEST(KeyDecoder, Sequences) {
    struct Case {
        std::string bytes;
        Key key;
    };
    const Case cases[] = {
        // typing keys
        {"a", {'a', 30}}, {"A", {'A', 30}}, {"1", {'1', 2}}, {"!", {'!', 2}}, {" ", {' ', 57}},
        {"/", {'/', 53}}, {"\\", {'\\', 43}}, {"\r", {13, 28}}, {"\t", {9, 15}},
        {"\x7f", {8, 14}}, {"\b", {8, 14}}, {"\x03", {3, 46}}, {"\x01", {1, 30}},
        {"\xc3\xa9", {0x82, 0}},  // é typed as UTF-8
        // function keys
        {"\x1bOP", {0, 59}}, {"\x1bOS", {0, 62}}, {"\x1b[11~", {0, 59}}, {"\x1b[14~", {0, 62}},
        {"\x1b[[A", {0, 59}}, {"\x1b[[E", {0, 63}}, {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}},
        {"\x1b[21~", {0, 68}}, {"\x1b[1;2P", {0, 84}}, {"\x1b[21;5~", {0, 103}}, {"\x1b[15;3~", {0, 108}},
        {"\x1bO2P", {0, 84}}, {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}},
        // editing keys
        {"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}},
        {"\x1bOA", {0, 72}}, {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}}, {"\x1b[F", {0, 79}}, {"\x1bOH", {0, 71}}, {"\x1bOF", {0, 79}},
        {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}}, {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}},
        {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}}, {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}},
        {"\x1b[Z", {0, 15}},
        // Ctrl with the editing keys, in each terminal's form
        {"\x1b[1;5H", {0, 119}}, {"\x1b[1;5F", {0, 117}}, {"\x1b[7^", {0, 119}}, {"\x1b[8^", {0, 117}},
        {"\x1b[1^", {0, 119}}, {"\x1b[5;5~", {0, 132}}, {"\x1b[6;5~", {0, 118}}, {"\x1b[5^", {0, 132}},
        {"\x1b[6^", {0, 118}}, {"\x1b[1;5D", {0, 115}}, {"\x1b[1;5C", {0, 116}}, {"\x1bO5D", {0, 115}},
        {"\x1bO5C", {0, 116}}, {"\x1bOd", {0, 115}}, {"\x1bOc", {0, 116}}, {"\x1b[1;5A", {0, 141}},
        {"\x1b[3;5~", {0, 147}},
        // Shift and Alt with the editing keys
        {"\x1b[1;2A", {0, 72}}, {"\x1b[a", {0, 72}}, {"\x1b[1;3D", {0, 155}}, {"\x1b\x1b[D", {0, 155}},
        // Meta (modifier bit 8) counts as Alt, alone and with other modifiers
        {"\x1b[1;9D", {0, 155}}, {"\x1b[1;10D", {0, 155}}, {"\x1b[104;9u", {0, 35}},
        {"\x1b[27;9;104~", {0, 35}}, {"\x1b[15;9~", {0, 108}}, {"\x1b[1;13D", {0, 115}},
        // Alt with letters; Alt with the digits 1-9 and 0 is F1-F10, in every form
        {"\x1bh", {0, 35}}, {"\x1bH", {0, 35}}, {"\x1bx", {0, 45}}, {"\x1b[27;3;104~", {0, 35}},
        {"\x1b[104;3u", {0, 35}}, {"\x1b" "1", {0, 59}}, {"\x1b" "4", {0, 62}}, {"\x1b" "9", {0, 67}},
        {"\x1b" "0", {0, 68}}, {"\x1b[27;3;52~", {0, 62}}, {"\x1b[48;3u", {0, 68}},
        // the Linux console's Shift-Tab; kitty's Alt-Tab stays Alt-Tab
        {"\x1b\t", {0, 15}}, {"\x1b[9;3u", {0, 165}},
        // modifyOtherKeys and kitty forms of other keys
        {"\x1b[27;5;97~", {1, 30}}, {"\x1b[97;5u", {1, 30}}, {"\x1b[13u", {13, 28}},
        {"\x1b[9;2u", {0, 15}}, {"\x1b[27u", {27, 1}}, {"\x1b[127;1u", {8, 14}},
        {"\x1b[97:65;2u", {'A', 30}}, {"\x1b[97;5:1u", {1, 30}},  // sub-parameters skipped
        // the application keypad
        {"\x1bOM", {13, 28}}, {"\x1bOp", {'0', 11}}, {"\x1bOk", {'+', 13}},
        // Esc alone, and Esc with an introducer when nothing follows: Alt with that key
        {"\x1b", {27, 1}}, {"\x1bO", {0, 24}}, {"\x1b[", {0, 26}}, {"\x1bP", {0, 25}}, {"\x1b]", {0, 27}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), show({c.key})) << printable(c.bytes);
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
    struct Case {
        std::string bytes;
        const char* keys;
    };
    const std::string digits(100, '1');
    const Case cases[] = {
        {"\x1b[99~x", "(120,45)"},           // unknown number
        {"\x1b[?1;2cx", "(120,45)"},         // a terminal's reply
        {"\x1b[<0;3;4Mx", "(120,45)"},       // a mouse report
        {"\x1b[1;5Yx", "(120,45)"},          // unknown final
        {"\x1b[12;\x03", "(3,46)"},          // broken off by a control byte
        {"\x1b[200~", ""},                    // bracketed paste marker
        {"\x1b[1;", ""},                      // cut short, nothing followed
        {"\xff\xc3x", "(120,45)"},            // invalid UTF-8
        {"\xe2\x82\xac", ""},                 // a character code page 437 lacks (euro)
        {"\x1b\x1b", "(27,1)(27,1)"},         // Esc Esc: two Esc keys
        {"\x1b\x03", "(27,1)(3,46)"},         // Esc, then Ctrl-C
        {"\x1b\xc3\xa9", "(27,1)(130,0)"},    // Esc, then a character
        {"\x1b[Aq\x1bOBz", "(0,72)(113,16)(0,80)(122,44)"},
        {"\x1b\x1b[Dx", "(0,155)(120,45)"},   // Alt-Left, also when the second Esc comes alone
        // numbers too large for any key, and sequences too long for one
        {"\x1bO12345678901Ax", "(120,45)"},
        {"\x1b[99999999999999999999Ax", "(120,45)"},
        {"\x1b[" + digits + "Ax", "(120,45)"},
        {"\x1bO" + digits + "Ax", "(120,45)"},
        {"\x1b[" + digits + " \x03", "(3,46)"},  // broken off by a control byte
        // control strings: OSC ended by BEL or ST, DCS, APC, SOS, PM; CAN cancels one, and any
        // other Esc ends it and starts a sequence
        {"\x1b]11;rgb:0000/0000/0000\ax", "(120,45)"},
        {"\x1b]0;title\x1b\\x", "(120,45)"},
        {"\x1bP1$r0;1m\x1b\\x", "(120,45)"},
        {"\x1b_Gi=1;OK\x1b\\x", "(120,45)"},
        {"\x1bXsos\x1b\\x", "(120,45)"},
        {"\x1b^pm\x1b\\x", "(120,45)"},
        {"\x1b]52;c;" + std::string(5000, 'Q') + "\ax", "(120,45)"},
        {"\x1b]0;t\x18x", "(120,45)"},
        {"\x1b]0;t\x1b[A", "(0,72)"},
        // X10 mouse reports: Esc [ M and three bytes of any value
        {"\x1b[M !!x", "(120,45)"},
        {"\x1b[M\xe0\xc3\xa9x", "(120,45)"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << printable(c.bytes);
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder d;
    Key k;
    d.feed("\x1b");
    EXPECT_TRUE(d.incomplete());
    EXPECT_FALSE(d.next(k));
    d.feed("[1;5");
    EXPECT_TRUE(d.incomplete());
    d.feed("H");
    EXPECT_FALSE(d.incomplete());
    ASSERT_TRUE(d.next(k));
    EXPECT_EQ(k, (Key{0, 119}));
    // A multi-byte character split across reads.
    d.feed("\xe2\x96");
    EXPECT_TRUE(d.incomplete());
    d.feed("\x88");
    ASSERT_TRUE(d.next(k));
    EXPECT_EQ(k, (Key{0xDB, 0}));
    // clear forgets a partial sequence and the decoded keys.
    d.feed("ab\x1b[");
    d.clear();
    EXPECT_FALSE(d.incomplete());
    EXPECT_FALSE(d.next(k));
    // A cut-short sequence is dropped on timeout.
    d.feed("\x1b[1;");
    d.timeout();
    EXPECT_FALSE(d.next(k));
    EXPECT_FALSE(d.incomplete());
}

}  // namespace
