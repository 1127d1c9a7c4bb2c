// Places the editor palette's shown buttons in centred rows under the top edge of their parent; the
// buttons come and go with the tube count.
#pragma once
#include "engine/Component.h"

class EditorSwatchGrid : public Component {
public:
    float size = 118;
    float gap = 22;
    int perRow = 7;

    void LateUpdate() override;
};
