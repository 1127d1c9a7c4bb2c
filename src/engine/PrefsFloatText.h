// A stored float as text for `decant prefs list`: the shortest text that reads back as the same float.
#pragma once
#include <string>

class PrefsFloatText {
public:
    static std::string Of(double value);
};
