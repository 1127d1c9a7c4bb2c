// The panel that announces a random unlock: the new item's picture and a line of congratulations.
#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Texture.h"

class AudioClip;
class Image;
class Text;

class UnlockItemPanel : public Component {
public:
    // ---- design time ----
    std::shared_ptr<AudioClip> appearClip;
    Image* iconImage = nullptr;
    Text* contentText = nullptr;
    Text* nameText = nullptr;  // the new item's name, under its picture (optional)

    void Show(const std::string& content, const Sprite& iconSprite);
    // The same, naming the item under its picture.
    void Show(const std::string& content, const Sprite& iconSprite, const std::string& itemName);
};
