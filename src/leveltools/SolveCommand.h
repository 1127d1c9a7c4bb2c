// `decant solve FILE`: an optimal solution of one level file, one pour a line, or "unsolvable".
#pragma once
#include <string>
#include <vector>

class SolveCommand {
public:
    static int Run(const std::vector<std::string>& args);
};
