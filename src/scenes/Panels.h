// The shop, the settings panel and the unlock and thank-you panels, built by code and wired to their
// components; and the entrance and exit pair every panel of the game wears.
#pragma once
#include <string>

class ClosePanel;
class GameObject;
class Shop;
class Text;
class Toggle;

class Panels {
public:
    // A panel root that pops in (UIAppear) and fades out (ClosePanel) over one opacity group.
    static ClosePanel* Animate(GameObject* root);
    // Scale that keeps a card `cardHeight` tall whole above the advert banner on a canvas `canvasHeight`
    // tall.
    static float FitScale(float cardHeight, float canvasHeight);

    // A hidden panel: a backdrop that takes every press and a card `w` x `h` centred above the advert
    // banner (shrunk to fit a short canvas), with the entrance and exit pair and, when asked, a close
    // button in the card's corner. Everything on the card hangs from its top.
    struct Card {
        GameObject* root = nullptr;
        GameObject* card = nullptr;
        ClosePanel* closer = nullptr;
    };
    static Card MakeCard(GameObject* canvas, const std::string& name, float w, float h, float canvasHeight,
                         bool closeButton);
    // The card's title line, between the corners.
    static Text* Title(GameObject* card, const std::string& text, float cardWidth);

    struct ShopParts {
        Shop* shop = nullptr;
        GameObject* root = nullptr;
        Toggle* tubeTab = nullptr;
        Toggle* bgTab = nullptr;
    };
    // The shop (hidden) on `canvas`, its unlock and thank-you panels on `popupCanvas`.
    static ShopParts BuildShop(GameObject* canvas, GameObject* popupCanvas, float canvasHeight);
    // The settings panel (hidden).
    static GameObject* BuildSettings(GameObject* canvas, float canvasHeight);
};
