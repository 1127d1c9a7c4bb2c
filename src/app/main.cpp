// Decant's entry point: parses the command line, picks a mode, runs the loop.
#include <cstdio>

int main() {
    std::puts("Decant");
    return 0;
}
