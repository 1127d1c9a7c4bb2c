// Level-name formatting and the plain scene switch.
#include "core/Extension.h"

#include <cstdlib>

#include "engine/SceneManager.h"
#include "puzzle/LevelFile.h"

std::string Extension::ConvertToStt(int number, int stringlength) {
    return LevelFile::ConvertToStt(number, stringlength);
}

void Extension::LoadScene(int scene) {
    SceneManager::LoadScene(scene);
}
