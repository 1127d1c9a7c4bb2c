// The level-complete card as the game builds it: as tall as what it shows, with or without the bonus
// offer, naming the level just completed, and with the bonus and the next button told apart at a glance.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "scenes/Hud.h"
#include "ui/FinishPanel.h"
#include "ui/StarRow.h"

namespace {

struct Box {
    float top, bottom;  // screen pixels, y down
};

Box BoxOf(const GameObject* obj) {
    Vec2 c[4];
    obj->GetComponent<RectTransform>()->GetScreenCorners(c);
    Box b{c[0].y, c[0].y};
    for (const Vec2& p : c) b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y);
    return b;
}

// The mean opaque colour of a button's picture: what the eye takes for its colour.
Color MeanColour(const Button* b) {
    const Texture& t = *b->GetComponent<Image>()->sprite.texture;
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (size_t i = 0; i + 3 < t.pixels().size(); i += 4) {
        if (t.pixels()[i + 3] < 250) continue;
        for (int k = 0; k < 3; ++k) sum[k] += t.pixels()[i + k];
        ++n;
    }
    return Color::RGB8(static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                       static_cast<uint8_t>(sum[2] / n));
}

class FinishCardTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        harness->Build([&] {
            GameObject* canvas = Hud::MakeCanvas("PanelCanvas", 10);
            card = Hud::BuildFinishPanel(canvas);
        });
        Frames(1);
    }
    Hud::FinishCard card;
};

TEST_F(FinishCardTest, TheCardFitsWhatItShows) {
    struct Case {
        bool offer;
        int storedLevel;  // already counted past the won level
        const char* caption;
    } cases[] = {{false, 1, "LEVEL 1"},
                 {false, 3, "LEVEL 3"},
                 {true, 4, "LEVEL 4"},
                 {true, 121, "LEVEL 121"},
                 // A peak of the difficulty curve says so, and the longer line still fits the card.
                 {true, 120, "LEVEL 120 \u00b7 HARD LEVEL BEATEN"}};
    float heights[2] = {0, 0};
    for (const Case& c : cases) {
        Prefs::SetInt("currentLevel", c.storedLevel);
        card.panel->Show(8, c.offer);
        Seconds(3.5f);  // both buttons have grown in
        const std::string what = c.offer ? "with the offer" : "without the offer";
        ASSERT_TRUE(card.panel->nextBtn->gameObject()->activeInHierarchy()) << what;
        ASSERT_EQ(card.panel->x4Btn->gameObject()->activeInHierarchy(), c.offer) << what;
        EXPECT_EQ(card.panel->levelText->text, c.caption) << what;

        const GameObject* face = card.panel->card->gameObject();
        const Box cardBox = BoxOf(face);
        float lowest = -1e9f, highest = 1e9f;
        for (const GameObject* child : face->children()) {
            if (!child->activeInHierarchy()) continue;
            const Box b = BoxOf(child);
            EXPECT_GE(b.top, cardBox.top) << what << ": " << child->name << " inside the card";
            EXPECT_LE(b.bottom, cardBox.bottom) << what << ": " << child->name << " inside the card";
            lowest = std::max(lowest, b.bottom);
            highest = std::min(highest, b.top);
        }
        // No empty stretch at the bottom: the margin under the last piece matches the one over the first.
        const float bottomMargin = cardBox.bottom - lowest, topMargin = highest - cardBox.top;
        EXPECT_GT(bottomMargin, 20) << what;
        EXPECT_LT(bottomMargin, 1.6f * topMargin + 20) << what << ": " << bottomMargin << " px left empty";
        heights[c.offer ? 1 : 0] = cardBox.bottom - cardBox.top;
        card.panel->Close();
    }
    EXPECT_GT(heights[1], heights[0] + FinishPanel::kX4Height)
        << "the offer's row takes room only when shown";

    // Gold offer, green way on: far apart in colour.
    const Color x4 = MeanColour(card.panel->x4Btn), next = MeanColour(card.panel->nextBtn);
    const float distance = std::fabs(x4.r - next.r) + std::fabs(x4.g - next.g) + std::fabs(x4.b - next.b);
    EXPECT_GT(distance, 0.5f) << "x4 " << x4.r << "," << x4.g << "," << x4.b << " next " << next.r << ","
                              << next.g << "," << next.b;
}

}  // namespace

// The win's stars pop in one after another on real time, whatever the game's speed; the ones the win
// added bounce, and a line says when the level's stars went up.
TEST_F(FinishCardTest, TheStarsPopInOneAfterAnother) {
    StarRow* stars = card.stars;
    ASSERT_NE(stars, nullptr);
    auto earned = [&] {
        int n = 0;
        for (Image* s : stars->stars) n += s->sprite.texture == stars->earnedPicture;
        return n;
    };
    struct Case {
        int earned, previous;
        bool raisedLine;
    } cases[] = {{1, 0, false}, {2, 1, true}, {3, 3, false}, {1, 3, false}};
    for (const Case& c : cases) {
        card.panel->Show(8, false);
        Time::timeScale = 2.5f;  // a sped-up board does not hurry the card
        stars->Show(c.earned, c.previous);
        EXPECT_EQ(earned(), 0) << c.earned;
        Seconds(0.3f / 2.5f);
        EXPECT_EQ(earned(), 0) << "the first star waits for the card, " << c.earned;
        std::vector<int> seen;
        for (int i = 0; i < 180 && !stars->settled(); ++i) {
            Frames(1);
            if (seen.empty() || seen.back() != earned()) seen.push_back(earned());
        }
        ASSERT_TRUE(stars->settled()) << c.earned;
        std::vector<int> oneByOne{0};
        for (int n = 1; n <= c.earned; ++n) oneByOne.push_back(n);
        EXPECT_EQ(seen, oneByOne) << "one star at a time, " << c.earned;
        for (Image* s : stars->stars) EXPECT_FLOAT_EQ(s->transform().localScale().x, 1.0f);
        EXPECT_EQ(stars->raisedText->gameObject()->activeSelf(), c.raisedLine)
            << c.earned << " over " << c.previous;
        Time::timeScale = 1;
    }
}
