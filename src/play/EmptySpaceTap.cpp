// Hands a tap on empty space to the play controller of this scene.
#include "play/EmptySpaceTap.h"

#include "play/GamePlay.h"

void EmptySpaceTap::OnMouseDown() {
    if (GamePlay* play = GamePlay::instance()) play->TapEmptySpace();
}
