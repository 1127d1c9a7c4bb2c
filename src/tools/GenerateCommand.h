// `decant generate`: the random generator, run as the one component of its own scene, one level a
// frame on the fixed clock; with --graded the graded generator makes the levels instead.
#pragma once
#include <string>
#include <vector>

class GenerateCommand {
public:
    static constexpr int kGeneratorScene = 20;
    static int Run(const std::vector<std::string>& args, const std::string& dataDir);
    static const char* Usage();
};
