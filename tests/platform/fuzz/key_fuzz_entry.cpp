#include "tests/platform/fuzz/key_fuzz_entry.h"

#include <vector>

#include "platform/key_decoder.h"

namespace key_fuzz {

namespace {

using platform::Key;
using platform::KeyDecoder;

// The keys of the bytes fed in the given pieces and ended by the timeout; false when the decoder
// still waits for more after the timeout.
bool decode(const std::vector<std::string>& pieces, std::vector<Key>& keys) {
    KeyDecoder d;
    Key k;
    for (const auto& piece : pieces) {
        d.feed(piece);
        while (d.next(k)) keys.push_back(k);
    }
    d.timeout();
    while (d.next(k)) keys.push_back(k);
    return !d.incomplete();
}

}  // namespace

std::string check_key_decoder(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<Key> whole;
    if (!decode({bytes}, whole)) return "still incomplete after the timeout";

    std::vector<std::string> single;
    for (char c : bytes) single.emplace_back(1, c);
    std::vector<Key> one_by_one;
    decode(single, one_by_one);
    if (one_by_one != whole) return "byte by byte gave other keys than the bytes whole";

    if (size > 1) {
        const std::size_t cut = 1 + data[0] % (size - 1);
        std::vector<Key> two;
        decode({bytes.substr(0, cut), bytes.substr(cut)}, two);
        if (two != whole) return "cut after " + std::to_string(cut) + " gave other keys";
    }

    // The bytes as the body of an OSC string (without the bytes that end one): only the x after it
    // is a key.
    std::string body;
    for (char c : bytes) {
        if (c != '\x07' && c != '\x18' && c != '\x1a' && c != '\x1b') body += c;
    }
    std::vector<Key> after;
    decode({"\x1b]" + body + "\x1b\\x"}, after);
    if (after.size() != 1 || after[0] != Key{'x', 45}) return "a control string gave keys";
    return "";
}

}  // namespace key_fuzz
