// Hands out tubes of one style, creating copies of the style's template on demand; never shrinks.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"

class Tube;

class TubePool : public Component {
public:
    // ---- design time ----
    Tube* origin = nullptr;      // the template, kept inactive in the scene; made on first use when absent
    Prefab<Tube> originBuilder;  // builds a fresh copy (or the template) under a parent

    std::vector<Tube*> tubes;

    // A free tube (inactive, not yet activated): reused before a new copy is made.
    Tube* GetTube();
};
