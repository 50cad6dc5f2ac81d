// Decoding the bytes a terminal sends into BIOS keys (character code, scan code), in the forms of
// xterm, tmux, rxvt and the Linux console. Pure: bytes in, keys out, so tests feed it strings.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace platform {

// The US PC keyboard scan code of a key that types this ASCII character (letters, digits,
// punctuation, and the control characters Ctrl with a letter gives); 0 when there is none.
uint8_t scan_code_of(uint8_t ascii);

class KeyDecoder {
public:
    // Adds bytes read from the terminal; complete keys become available through next().
    void feed(const std::string& bytes);
    // The next decoded key; false when none is complete.
    bool next(Key& key);
    // True while the bytes fed end in an incomplete sequence (a lone Esc, a sequence cut short, a
    // control string not yet ended): the caller waits a short time for the rest, then calls
    // timeout(). The keys do not depend on how the bytes were split between calls of feed().
    bool incomplete() const { return !pending_.empty() || skip_ != Skip::none; }
    // The rest did not come: a lone Esc becomes the Esc key, Esc + "O" becomes Alt-O, a sequence
    // cut short is dropped.
    void timeout();
    // Forgets everything fed and not yet taken.
    void clear();

private:
    // What the decoder is dropping: an over-long sequence, or a control string (OSC, DCS, APC,
    // SOS, PM) until its end.
    enum class Skip : uint8_t { none, sequence, string };
    void decode();
    std::size_t character(std::size_t at);
    std::size_t escape(std::size_t at);
    std::size_t sequence(std::size_t at, std::size_t i, int extra_mods);
    std::size_t skip(std::size_t at);
    std::string pending_;  // bytes not decoded yet, at most one sequence
    Skip skip_ = Skip::none;
    std::deque<Key> keys_;
};

}  // namespace platform
