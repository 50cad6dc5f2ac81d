#include "platform/dos_case.h"

#include <gtest/gtest.h>

#include <string>

using platform::dos_upper;

TEST(DosCase, OnlyTheLettersAToZChange) {
    EXPECT_EQ(dos_upper(std::string("quill.pad Z:\\a-z_09@[`{")), "QUILL.PAD Z:\\A-Z_09@[`{");
    // Code page letters above 127 (here a-umlaut and e-acute) and control bytes are kept.
    EXPECT_EQ(dos_upper(std::string("\x84\x82\t\x7F")), "\x84\x82\t\x7F");
    EXPECT_EQ(dos_upper(std::string()), "");
    static_assert(dos_upper('y') == 'Y' && dos_upper('Y') == 'Y' && dos_upper('`') == '`');
}
