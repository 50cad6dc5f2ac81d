// The text of a made-up form as the file benchmarks fill their forms directories with: box lines,
// labels with fields, empty lines and runs of words, CR LF, in code page 437.
#pragma once

#include <cstddef>
#include <string>

// size bytes of form text, the same for the same seed.
inline std::string form_text(unsigned seed, std::size_t size) {
    static const char* const words[] = {"Invoice", "Customer", "Date", "Amount", "Total", "Name", "Address", "Tax"};
    std::string t;
    unsigned x = seed * 2654435761u + 1;
    auto next = [&] { return (x = x * 1103515245u + 12345u) >> 16; };
    while (t.size() < size) {
        std::string line;
        switch (next() % 4) {
        case 0: line = std::string(78, '\xC4'); break;                       // a box line
        case 1: line = std::string(next() % 50, ' ') + words[next() % 8] + ": " + std::string(20, '_'); break;
        case 2: line = ""; break;                                            // an empty line
        default:
            for (int w = 0; w < 6; ++w) line += std::string(1 + next() % 12, ' ') + words[next() % 8];
        }
        t += line + "\r\n";
    }
    t.resize(size);
    return t;
}
