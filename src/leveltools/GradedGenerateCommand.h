// `decant generate --graded`: the graded generator over a range of levels on a pool of workers, the
// files written in the compact layout, and a summary of how close the levels came to the curve.
#pragma once
#include <string>
#include <vector>

class GradedGenerateCommand {
public:
    // The arguments of `decant generate` without the word --graded.
    static int Run(const std::vector<std::string>& args, const std::string& dataDir);
    // The usage of `generate` as a whole: the plain generator shares it.
    static const char* Usage();
};
