// Level-name formatting and the plain scene switch.
#include "core/Extension.h"

#include <cstdlib>

#include "engine/SceneManager.h"

std::string Extension::ConvertToStt(int number, int stringlength) {
    // Widen first: the magnitude of the most negative int does not fit in an int.
    const long long value = number;
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string result = value < 0 ? "-" : "";
    if (static_cast<int>(digits.size()) < stringlength) result.append(stringlength - digits.size(), '0');
    return result + digits;
}

void Extension::LoadScene(int scene) {
    SceneManager::LoadScene(scene);
}
