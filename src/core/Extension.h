// Small helpers the game shares: level-name formatting and the plain scene switch.
#pragma once
#include <string>

class Extension {
public:
    // Decimal text of `number`, zero-padded to `stringlength` digits after any minus sign;
    // never truncated: (7,4) -> "0007", (-7,4) -> "-0007", (12345,4) -> "12345".
    static std::string ConvertToStt(int number, int stringlength);
    // Switches to scene `scene` (synchronous load, at the end of this frame).
    static void LoadScene(int scene);
};
