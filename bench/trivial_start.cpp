// The yardstick of bench_qpmain_start: a C++ program that does nothing, linked like qpmain.
#include <string>

int main(int argc, char** argv) {
    std::string name(argc > 0 ? argv[0] : "");
    return name.empty() ? 1 : 0;
}
