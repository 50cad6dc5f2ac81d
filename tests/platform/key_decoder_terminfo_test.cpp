// The key decoder against the installed terminfo entries of the common terminals: every key the
// suite uses, as each entry says the terminal sends it, must decode as that key. Skipped where
// infocmp is missing; terminal types without an entry (package ncurses-term) are left out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/key_decoder.h"
#include "tests/harness/terminfo_entry.h"

namespace {

using namespace platform;

// Feeds one whole sequence to a fresh decoder, so nothing carries over from an earlier capability,
// and returns the last key that came out, with the number of keys in count. When count is 0, no
// decoded key stands behind the result, so callers must look at count first.
Key decode_one(const std::string& bytes, int& count) {
    KeyDecoder d;
    d.feed(bytes);
    // Nothing more will arrive, so the timeout settles bytes that could still be the start of a
    // longer sequence; without it they would stay pending and give no key.
    d.timeout();
    Key key, k;
    count = 0;
    while (d.next(k)) {
        key = k;
        ++count;
    }
    return key;
}

TEST(KeyDecoderTerminfo, EveryKeyTheSuiteUsesDecodesAsThatKeyOnEveryCommonTerminal) {
    if (!harness::infocmp_available()) GTEST_SKIP() << "infocmp is not installed";
    const char* const types[] = {
        "xterm", "xterm-256color", "xterm-new", "screen", "screen-256color", "screen.xterm-256color",
        "tmux", "tmux-256color", "linux", "rxvt", "rxvt-unicode", "rxvt-unicode-256color", "vt220",
        "putty", "putty-256color", "konsole", "konsole-256color", "vte", "vte-256color", "gnome",
        "st", "st-256color", "alacritty", "kitty", "xterm-kitty", "foot", "mintty", "Eterm",
        "iterm2", "mlterm", "terminator", "xfce", "wezterm", "ms-terminal", "teraterm",
    };
    // Capability name to the {ascii, scan} pair expected; ascii 0 marks a key without a character.
    // The names ending in 5 are the Ctrl forms: kLFT5 is Ctrl-Left, {0, 115}, not the plain {0,
    // 75} of kcub1.
    const std::map<std::string, Key> keys = {
        {"kf1", {0, 59}}, {"kf2", {0, 60}}, {"kf3", {0, 61}}, {"kf4", {0, 62}}, {"kf5", {0, 63}},
        {"kf6", {0, 64}}, {"kf7", {0, 65}}, {"kf8", {0, 66}}, {"kf9", {0, 67}}, {"kf10", {0, 68}},
        {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}},
        {"khome", {0, 71}}, {"kend", {0, 79}}, {"kpp", {0, 73}}, {"knp", {0, 81}},
        {"kich1", {0, 82}}, {"kdch1", {0, 83}}, {"kcbt", {0, 15}}, {"kbs", {8, 14}}, {"kent", {13, 28}},
        {"kHOM5", {0, 119}}, {"kEND5", {0, 117}}, {"kPRV5", {0, 132}}, {"kNXT5", {0, 118}},
        {"kLFT5", {0, 115}}, {"kRIT5", {0, 116}},
    };
    int entries = 0, checked = 0;
    std::string missing;
    for (const char* type : types) {
        const auto caps = harness::terminfo_strings(harness::infocmp(type));
        if (caps.empty()) {
            missing += std::string(" ") + type;
            continue;
        }
        ++entries;
        for (const auto& [name, expected] : keys) {
            const auto it = caps.find(name);
            // An entry need not define every capability; one it lacks is neither checked nor
            // counted.
            if (it == caps.end()) continue;
            int count = 0;
            const Key got = decode_one(it->second, count);
            ++checked;
            // The count matters as much as the key: a sequence that fell apart into several keys
            // must fail even if the last one matches.
            EXPECT_TRUE(count == 1 && got == expected)
                << type << " " << name << ": " << count << " keys, the last (" << int{got.ascii} << ","
                << int{got.scan} << "), expected (" << int{expected.ascii} << "," << int{expected.scan} << ")";
        }
    }
    // With no entry found the loop has compared nothing, so the test reports a skip instead of an
    // empty pass.
    if (entries == 0) GTEST_SKIP() << "no terminfo entries found";
    std::printf("%d terminal types, %d key capabilities checked; not installed:%s\n", entries, checked,
                missing.empty() ? " none" : missing.c_str());
}

}  // namespace
