// The constant spin.
#include "ui/RotatingUI.h"

#include "engine/Time.h"
#include "engine/Transform.h"

// Scales the turn by frame time: 0.1 s adds -4.5 degrees.
void RotatingUI::Update() {
    transform().SetLocalRotation(transform().localRotation() + kDegreesPerSecond * Time::deltaTime);
}
