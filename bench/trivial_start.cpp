// The yardstick of bench_qpmain_start: a C++ program that only prints a marker, linked like qpmain
// (the standard library, a main, output to the terminal).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string name(argc > 0 ? argv[0] : "");
    std::fputs(QP_TRIVIAL_MARKER "\n", stdout);
    std::fflush(stdout);
    return name.empty() ? 1 : 0;
}
