// Key sequences of the designer tests: texts typed and wait_key codes, in one list.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "screen/keys.h"

using KeyStep = std::variant<int, std::string>;

inline std::vector<int> key_codes(std::initializer_list<KeyStep> steps) {
    std::vector<int> codes;
    for (const KeyStep& s : steps) {
        if (const int* code = std::get_if<int>(&s))
            codes.push_back(*code);
        else
            for (const char c : std::get<std::string>(s)) codes.push_back(static_cast<unsigned char>(c));
    }
    return codes;
}

// A key repeated.
inline std::string times(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }
