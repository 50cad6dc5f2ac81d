/*
 * Builds a printer table and a controls file for five made-up printers and checks what a removal
 * leaves of them. The table runs in slot order 1 to 5 while the controls file stores its sections
 * in another order, so a slot number cannot pass for a position in the file. The checker makes its
 * expected bytes with the same builders that made the input.
 */
#include "tests/drivers_utility/five_printers.h"

#include <algorithm>
#include <set>


namespace five_printers {

using pf_test::word_at;

namespace {
const char* const names[count] = {"Printer One", "Printer Two", "Printer Three", "Printer Four",
                                  "Printer Five"};
const int file_order[count] = {3, 1, 5, 2, 4};
constexpr std::size_t directory_words = 61;
}  // namespace

std::string name(int p) { return names[p - 1]; }
Bytes record(int p) { return pf_test::installer_record(name(p), static_cast<uint8_t>(p), static_cast<uint16_t>(0x100 + p)); }

Bytes section(int p) {
    // 80, 55, 80, 64 and 55 bytes.
    return p == 2 || p == 5 ? pf_test::bare_section(p) : pf_test::sample_section(p);
}

Bytes records(const std::vector<int>& printers) {
    Bytes out;
    for (int p : printers) {
        Bytes r = record(p);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Bytes table() { return records({1, 2, 3, 4, 5}); }

Bytes controls() {
    pf_test::CfgBuilder b(count, directory_words);
    for (int p : file_order) b.section(p, section(p));
    return b.bytes();
}

// Gives 33 cells for a one-digit n. The name may not exceed 30 characters: Printer Two has 11, so
// 19 blanks go before it.
std::string list_line(int n, int p, char mark) {
    const std::string text = name(p);
    return std::string(1, mark) + std::to_string(n) + "." + std::string(30 - text.size(), ' ') + text;
}

void expect_pair_of(const Bytes& tbl, const Bytes& cfg, const std::vector<int>& printers) {
    EXPECT_EQ(tbl, records(printers));
    // Keeping 2 and 4 takes off sections 1, 3 and 5: 80 + 80 + 55 = 215 bytes.
    std::size_t size = controls().size();
    std::set<int> kept(printers.begin(), printers.end());
    for (int p = 1; p <= count; ++p)
        if (!kept.count(p)) size -= section(p).size();
    ASSERT_EQ(cfg.size(), size);
    EXPECT_EQ(word_at(cfg, 0), count);
    std::set<std::size_t> starts{cfg.size()};
    for (int p : printers) {
        std::size_t at = word_at(cfg, 2 * static_cast<std::size_t>(p));
        starts.insert(at);
        ASSERT_LE(at + section(p).size(), cfg.size()) << "printer " << p;
        EXPECT_EQ(pf_test::slice(cfg, at, section(p).size()), section(p)) << "printer " << p;
    }
    for (int p = 1; p <= count; ++p)
        if (!kept.count(p)) {
            EXPECT_TRUE(starts.count(word_at(cfg, 2 * static_cast<std::size_t>(p)))) << "slot " << p;
        }
    // Words 1 to 5 are the slots, so words 6 to 61 have to be zero.
    for (std::size_t w = count + 1; w <= directory_words; ++w) EXPECT_EQ(word_at(cfg, 2 * w), 0) << "spare word " << w;
}

}  // namespace five_printers
