// The level editor's design: a portrait page of 1080 x 1920 reference pixels, scaled down to fit a
// shorter screen, with everything the editor's components find assigned.
#include "scenes/EditorScene.h"

#include <algorithm>
#include <vector>

#include "art/Palette.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/ArtAssets.h"
#include "scenes/BoardScene.h"
#include "scenes/Design.h"
#include "scenes/EditorBoardLayout.h"
#include "scenes/EditorPlayReturn.h"
#include "scenes/EditorSwatchGrid.h"
#include "scenes/Hud.h"
#include "shop/ThemeManager.h"
#include "tools/BallPosEditor.h"
#include "tools/ColorSelection.h"
#include "tools/EditorVerdict.h"
#include "tools/LevelEditor.h"
#include "tools/TubeEditor.h"

using namespace Design;

namespace {
// Anchors and pivots are fractions of the parent with y up, so {0, 1} is the top-left corner and
// {1, 0} the bottom-right one.
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kCentre{0.5f, 0.5f};
// Every position given to At is in these units, whatever the window's size; Build scales the page
// as a whole instead of moving its pieces.
constexpr Vec2 kPage{1080, 1920};

constexpr Color kPaper = Color::RGB8(236, 242, 250);
constexpr Color kFieldFace = Color::RGB8(255, 255, 255);
constexpr Color kFieldEdge = Color::RGB8(150, 168, 204);
// Every text reads at 4.5:1 or better over what lies behind it: hints and placeholders are a lighter
// ink than typed values, yet still dark enough on the white fields and the board.
constexpr Color kHint = Color::RGB8(88, 98, 122);
constexpr Color kGlass = Color(0.55f, 0.68f, 0.9f, 0.35f);
constexpr Color kCellFace = Color(1, 1, 1, 0.75f);
constexpr Color kGhost = Color(0.55f, 0.62f, 0.78f, 0.18f);
constexpr Color kCountChip = Color::RGB8(72, 82, 106);   // deep enough for its white count
constexpr Color kSpentMark = Color::RGB8(255, 206, 92);  // the check mark of a colour with every unit placed
constexpr Color kVerdictPlain = Color::RGB8(77, 87, 115);
constexpr Color kSolvable = Color::RGB8(20, 120, 56);
constexpr Color kProblem = Color::RGB8(188, 32, 36);  // "unsolvable" and the status line's faults
constexpr Color kStatusInk = Color::RGB8(51, 64, 102);
// White captions wear a rim of their button's own deep tone: the faces alone are too light for them.
constexpr Color kGreenRim = Color::RGB8(28, 96, 50);
constexpr Color kGreyRim = Color::RGB8(60, 68, 92);
constexpr Color kOrangeRim = Color::RGB8(104, 44, 0);
constexpr Color kBlueRim = Color::RGB8(22, 58, 128);
constexpr float kCaptionRimWidth = 4;
constexpr float kPlayWidth = 212, kPlayHeight = 92;
// The play scene: the back button and a line saying how to leave.
constexpr float kBackSize = 120;
constexpr float kPlayCaptionFont = 40;
// A level played from the editor counts as an ordinary level: no tutorial hand, no first-level rules.
constexpr int kPlayLevelIndex = 2;
constexpr Color kDim = Color(0.06f, 0.09f, 0.2f, 0.55f);

constexpr float kLabelFont = 36;
// The label starts 60 above the field and is 50 high, so it fills 190 to 240 and leaves 10 clear
// before the field's top at 250.
constexpr float kFieldWidth = 300, kFieldHeight = 100, kFieldTop = 250;
// Seven swatches and six gaps take 7 * 118 + 6 * 22 = 958 of the page's 1080. Changing the size,
// the gap or the number per row has to keep that sum within the page.
constexpr float kSwatch = 118, kSwatchGap = 22, kPaletteTop = 470;
constexpr int kSwatchesPerRow = 7;
// The page is stacked by hand: the board ends at 790 + 780 = 1570, 40 above the save bar. Making
// the board taller means moving the bar and the status line under it as well.
constexpr float kBoardTop = 790, kBoardHeight = 780;
constexpr float kBarTop = 1610, kBarHeight = 124;
constexpr float kCellInset = 10;

// Top-left placement on the page, y measured downward from the top as a designer reads it.
RectTransform* At(GameObject* obj, float x, float top, float w, float h) {
    // Anchor and pivot are both the top-left corner, so x and top locate the object's own corner.
    // The sign of top flips because canvas y grows upward: a top of 250 becomes y = -250.
    return Hud::Place(obj, kTopLeft, kTopLeft, {w, h}, {x, -top});
}

Text* Words(GameObject* parent, const std::string& name, const std::string& text, float size, bool bold,
            Color color, TextAnchor align, float x, float top, float w, float h) {
    Text* t = Hud::Label(parent, name, text, size, bold, color, align);
    At(t->gameObject(), x, top, w, h);
    return t;
}

// Builds a labelled whole-number field from two nested rounded boxes, the outer one serving as the
// border. `hint` is only the placeholder and does not become the field's value; `limit` is the
// greatest number of characters.
InputField* Field(GameObject* parent, const std::string& name, const std::string& label,
                  const std::string& hint, float x, int limit) {
    Words(parent, name + "Label", label, kLabelFont, true, kInk, TextAnchor::MiddleCenter, x, kFieldTop - 60,
          kFieldWidth, 50);
    auto* edge = Hud::Rounded(parent, name + "Edge", kFieldEdge, 22);
    At(edge->gameObject(), x, kFieldTop, kFieldWidth, kFieldHeight);
    auto* face = GameObject::Create(name, edge->gameObject());
    // The inset of 4 leaves that much of the edge colour showing as a rim. The corner radii differ
    // by the same 4 (22 outside, 18 inside), which keeps the rim evenly thick round the corners.
    Hud::Stretch(face, 4);
    auto* image = face->AddComponent<Image>();
    image->color = kFieldFace;
    image->cornerRadius = 18;
    auto* field = face->AddComponent<InputField>();
    field->targetGraphic = image;
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = limit;
    Text* shown = Hud::Label(face, "Text", "", 54, true, kInk);
    Hud::Stretch(shown->gameObject(), 8);
    Text* placeholder = Hud::Label(face, "Placeholder", hint, 34, false, kHint);
    Hud::Stretch(placeholder->gameObject(), 8);
    field->textComponent = shown;
    field->placeholder = placeholder;
    return field;
}

// The button's picture is made for exactly w x h, so a caller that places the button again should
// pass the same size, or the corners stretch. `captionOut`, when given, receives the caption's
// text so that it can be changed later.
Button* PlainButton(GameObject* parent, const std::string& name, const std::string& caption,
                    const ButtonColors& colors, const std::string& colorName, Color rim, float w, float h,
                    Text** captionOut = nullptr) {
    auto* obj = GameObject::Create(name, parent);
    auto* image = obj->AddComponent<Image>();
    image->SetTexture(
        ArtAssets::Button(static_cast<int>(w), static_cast<int>(h), h * 0.3f, colors, colorName));
    auto* button = obj->AddComponent<Button>();
    button->targetGraphic = image;
    // A provisional place in the parent's centre; the callers here all move the button afterwards
    // with At or Hud::Place.
    Hud::Place(obj, kCentre, kCentre, {w, h}, {0, 0});
    Text* t = Hud::Label(obj, "Caption", caption, 44, true, kWhite);
    t->shadow = true;
    t->shadowColor = kTextShadow;
    t->outline = true;
    t->outlineColor = rim;
    t->outlineWidth = kCaptionRimWidth;
    auto* rt = Hud::Stretch(t->gameObject(), 6);
    // Lifts the caption 4 units above the middle of the button's picture.
    rt->anchoredPosition = {0, 4};
    if (captionOut) *captionOut = t;
    return button;
}

// Builder for the editor's colour tubes: a glass with four clickable cells, each holding a hidden
// unit picture. The 100 x 340 size is a starting value, since the tube goes under the board, where
// EditorBoardLayout arranges it.
TubeEditor* BuildTube(GameObject* parent) {
    auto* obj = GameObject::Create("Tube", parent);
    RectTransform::Of(obj)->sizeDelta = {100, 340};
    auto* glass = obj->AddComponent<Image>();
    glass->color = kGlass;
    glass->cornerRadius = 26;
    glass->raycastTarget = false;
    auto* tube = obj->AddComponent<TubeEditor>();
    // Cells are anchored to quarters of the tube, not given fixed places, so they follow when the
    // tube is resized. Slot 0 spans 0.75 to 1 of the height and slot 3 spans 0 to 0.25.
    for (int k = 0; k < 4; ++k) {
        auto* cellObj = GameObject::Create("Cell" + std::to_string(k), obj);
        auto* rt = RectTransform::Of(cellObj);
        // Slot 0 is the top quarter; a small margin keeps the glass showing around the cells.
        rt->anchorMin = {0, 1.0f - (k + 1) * 0.25f};
        rt->anchorMax = {1, 1.0f - k * 0.25f};
        // With stretched anchors, sizeDelta is the difference from the anchored area. In a 100 x
        // 340 tube a quarter is 100 x 85, so the cell comes out 80 x 75.
        rt->sizeDelta = {-2 * kCellInset, -kCellInset};
        // Only the bottom cell moves, up by 5, which widens the strip of glass under it at the
        // tube's rounded foot.
        rt->anchoredPosition = {0, k == 3 ? kCellInset * 0.5f : 0.0f};
        auto* face = cellObj->AddComponent<Image>();
        face->color = kCellFace;
        face->cornerRadius = 14;
        auto* button = cellObj->AddComponent<Button>();
        button->targetGraphic = face;
        auto* cell = cellObj->AddComponent<BallPosEditor>();
        auto* unitObj = GameObject::Create("Unit", cellObj);
        Hud::Stretch(unitObj, 4);
        auto* unit = unitObj->AddComponent<Image>();
        unit->cornerRadius = 12;
        // The unit lies over the cell's face, so it must not take clicks itself: a click on a
        // painted cell has to reach the button underneath to clear it.
        unit->raycastTarget = false;
        unitObj->SetActive(false);
        cell->activeObj = unit;
        // The listener holds a Handle and checks it on each click, so it does nothing once the
        // cell is gone.
        button->onClick.AddListener([h = Handle<BallPosEditor>(cell)] {
            if (BallPosEditor* c = h.get()) c->_Active();
        });
        // Cells are added from the top down, so an index in ballPosEditors is the slot number.
        // Code that reads the tube by index depends on this order.
        tube->ballPosEditors.push_back(cell);
    }
    // The tube is handed back inactive, so it stays out of sight until it is activated.
    obj->SetActive(false);
    return tube;
}

// Builder for the empty-tube placeholders. It has the same starting size as a colour tube, because
// both kinds share one parent and one layout, but it has no cells and takes no clicks.
GameObject* BuildEmpty(GameObject* parent) {
    auto* obj = GameObject::Create("Empty", parent);
    RectTransform::Of(obj)->sizeDelta = {100, 340};
    auto* ghost = obj->AddComponent<Image>();
    ghost->color = kGhost;
    ghost->cornerRadius = 26;
    ghost->raycastTarget = false;
    Text* t = Hud::Label(obj, "Label", "empty", 28, true, kHint);
    // Tubes get narrower as the board fills, so the word may shrink to size 10, and with wrapping
    // off it stays on one line.
    t->bestFit = true;
    t->minFontSize = 10;
    t->wrap = false;
    Hud::Stretch(t->gameObject(), 6);
    obj->SetActive(false);
    return obj;
}

// Builder for one palette entry: ring, colour, and a chip with the count of units left. All
// entries must be given the same group, as that is what keeps a single colour selected.
SelectColorBtn* BuildSwatch(GameObject* parent, ToggleGroup* group) {
    auto* obj = GameObject::Create("Colour", parent);
    RectTransform::Of(obj)->sizeDelta = {kSwatch, kSwatch};
    // The ring behind the swatch shows which colour is being painted.
    auto* ring = obj->AddComponent<Image>();
    ring->color = kInk;
    ring->cornerRadius = 30;
    auto* swatchObj = GameObject::Create("Swatch", obj);
    // The inset of 9 is the width of the ring left visible around the colour.
    Hud::Stretch(swatchObj, 9);
    auto* swatch = swatchObj->AddComponent<Image>();
    swatch->cornerRadius = 22;
    swatch->raycastTarget = false;
    auto* chipObj = GameObject::Create("Count", obj);
    Hud::Place(chipObj, {1, 0}, {1, 0}, {54, 54}, {-4, 4});
    auto* chip = chipObj->AddComponent<Image>();
    chip->color = kCountChip;
    // Half of the chip's 54, which makes it a circle.
    chip->cornerRadius = 27;
    chip->raycastTarget = false;
    Text* count = Hud::Label(chipObj, "Text", "4", 36, true, kWhite);
    Hud::Stretch(count->gameObject());
    Image* done = Hud::Picture(chipObj, "Done", ArtAssets::Glyph(IconKind::Check, 36, kSpentMark));
    Hud::Place(done->gameObject(), kCentre, kCentre, {36, 36}, {0, 0});
    done->raycastTarget = false;
    // The check mark sits in the same place as the count and starts hidden; SelectColorBtn gets
    // both and can show one in place of the other.
    done->gameObject()->SetActive(false);

    auto* toggle = obj->AddComponent<Toggle>();
    // The ring is the toggle's graphic and already shows the selected state, so the toggle needs
    // no tint or other transition of its own.
    toggle->transition = Selectable::Transition::None;
    toggle->graphic = ring;
    toggle->SetGroup(group);
    auto* btn = obj->AddComponent<SelectColorBtn>();
    btn->text = count;
    btn->doneMark = done->gameObject();
    btn->countColor = kWhite;
    btn->spentColor = kSpentMark;
    btn->image = swatch;
    btn->toggle = toggle;
    toggle->onValueChanged.AddListener([h = Handle<SelectColorBtn>(btn)](bool on) {
        // Choosing a colour also switches the previous toggle off, and that raises this event too.
        // Without this test the colour being left would select itself again.
        if (!on) return;
        if (SelectColorBtn* b = h.get())
            if (ColorSelection* palette = ColorSelection::instance()) palette->_SelectColor(b);
    });
    return btn;
}

// Builds the question shown before saving a level the solver calls unsolvable. Its two answers go
// to the editor's _ConfirmSave and _CancelSave, and the editor receives the hidden panel as
// confirmPanel.
void BuildConfirm(GameObject* canvas, LevelEditor* editor) {
    auto* root = GameObject::Create("ConfirmUnsolvable", canvas);
    Hud::Stretch(root);
    auto* backdrop = GameObject::Create("Backdrop", root);
    // A negative inset makes the backdrop reach 4 units past each screen edge, so no bright sliver
    // shows at the border.
    Hud::Stretch(backdrop, -4);
    backdrop->AddComponent<Image>()->color = kDim;
    Image* card = Hud::Picture(root, "Card", ArtAssets::Panel(860, 560, 48));
    card->preserveAspect = false;
    // The card takes pointer hits itself, so a click between its buttons ends there and does not
    // reach what lies behind.
    card->raycastTarget = true;
    Hud::Place(card->gameObject(), kCentre, kCentre, {860, 560}, {0, 0});
    Text* q = Hud::Label(card->gameObject(), "Question",
                         "The solver finds no way to win this level.\nSave it anyway?", 46, true, kInk);
    Hud::Place(q->gameObject(), {0.5f, 1}, {0.5f, 1}, {740, 240}, {0, -70});
    Handle<LevelEditor> h(editor);
    Button* yes = PlainButton(card->gameObject(), "SaveAnyway", "save anyway", UiArt::Orange(), "orange",
                              kOrangeRim, 330, 120);
    // Centres at -185 and 185 with a width of 330 put the buttons at -350 to -20 and 20 to 350: a
    // gap of 40, well inside the card's 860.
    Hud::Place(yes->gameObject(), {0.5f, 0}, kCentre, {330, 120}, {-185, 130});
    yes->onClick.AddListener([h] {
        if (LevelEditor* e = h.get()) e->_ConfirmSave();
    });
    Button* no = PlainButton(card->gameObject(), "KeepEditing", "keep editing", UiArt::Grey(), "grey",
                             kGreyRim, 330, 120);
    Hud::Place(no->gameObject(), {0.5f, 0}, kCentre, {330, 120}, {185, 130});
    no->onClick.AddListener([h] {
        if (LevelEditor* e = h.get()) e->_CancelSave();
    });
    root->SetActive(false);
    editor->confirmPanel = root;
}
}  // namespace

// Creates every object of the editor scene and connects them by assigning fields and listeners.
// Listeners reach components through handles or instance() lookups made at the time of the click,
// not through raw pointers. If a level has just been played, the last step but one arranges for it
// to be reopened.
void EditorScene::Build() {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->backgroundColor = kPaper;

    auto* theme = GameObject::Create("ThemeManager")->AddComponent<ThemeManager>();
    theme->colors = Palette::Colors();

    GameObject* canvas = Hud::MakeCanvas("EditorCanvas", 0);
    // The page keeps its portrait design and shrinks to fit a shorter screen (a landscape window).
    auto* page = GameObject::Create("Page", canvas);
    // A size of at least 1 keeps the division by w valid and the scale above zero when the window
    // reports no area.
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    // The canvas is fitted by width, so its height in reference units is 1080 * h / w. A 1280 x
    // 720 window gives 607.5, hence a scale of about 0.32; a 1080 x 2400 screen gives 1.25, which
    // is capped at 1 so the page never outgrows its width.
    const float scale = std::min(1.0f, Canvas::kReferenceWidth * h / w / kPage.y);
    Hud::Place(page, kCentre, kCentre, kPage, {0, 0});
    page->transform().SetLocalScale({scale, scale, 1});
    // One group over the whole page lets the editor act on all its controls together.
    auto* controls = page->AddComponent<CanvasGroup>();

    auto* editorObj = GameObject::Create("LevelEditor");
    auto* editor = editorObj->AddComponent<LevelEditor>();
    editor->canvasGroup = controls;
    editor->openAtStart = openAtStart;
    Handle<LevelEditor> eh(editor);
    // Makes an end-of-edit listener for one field. The typed string is ignored; the editor is told
    // which field ended and can read the text from there.
    auto endEdit = [eh](InputField* field) {
        return [eh, fh = Handle<InputField>(field)](const std::string&) {
            if (LevelEditor* e = eh.get()) e->_endEdit(fh.get());
        };
    };

    Words(page, "Title", "Level editor", 66, true, kTitleInk, TextAnchor::MiddleLeft, 48, 30, 700, 90);
    Words(page, "Help",
          "Type a number and press Return. Pick a colour (or use Left and Right), then tap cells to paint "
          "or clear them.",
          30, false, kInk, TextAnchor::UpperLeft, 48, 118, 990, 80);

    // New levels come after the shipped ones, so the editor starts at the first free number.
    const std::string firstNew = std::to_string(DataManager::kLibrarySize + 1);
    editor->levelIDIF = Field(page, "LevelNumber", "Level", firstNew, 60, 6);
    editor->tubeCountIF = Field(page, "TubeCount", "Colour tubes", "3", 390, 4);
    editor->emptyCountIF = Field(page, "EmptyCount", "Empty tubes", "2", 720, 4);
    // The level number is real text, unlike the other two fields, which start with placeholders
    // only. Setting it without notification keeps this from counting as an edit.
    editor->levelIDIF->SetTextWithoutNotify(firstNew);
    for (InputField* f : {editor->levelIDIF, editor->tubeCountIF, editor->emptyCountIF})
        f->onEndEdit.AddListener(endEdit(f));

    // ---- palette ----
    Words(page, "PaletteLabel", "Colours (units left)", kLabelFont, true, kInk, TextAnchor::MiddleLeft, 48,
          kPaletteTop - 70, 480, 56);
    Text* current = Words(page, "CurrentColour", "", 34, false, kInk, TextAnchor::MiddleRight, 500,
                          kPaletteTop - 70, 532, 56);
    auto* swatches = GameObject::Create("Swatches", page);
    // Tall enough for two rows: 2 * 118 + 22 = 258, which ends at 728, above the board's top at
    // 790.
    At(swatches, 0, kPaletteTop, kPage.x, 2 * kSwatch + kSwatchGap);
    auto* grid = swatches->AddComponent<EditorSwatchGrid>();
    grid->size = kSwatch;
    grid->gap = kSwatchGap;
    grid->perRow = kSwatchesPerRow;
    auto* group = swatches->AddComponent<ToggleGroup>();
    auto* paletteObj = GameObject::Create("ColorSelection");
    auto* palette = paletteObj->AddComponent<ColorSelection>();
    palette->btnParent = swatches;
    palette->currentText = current;
    // Names are added in palette order, so colorNames[i] belongs to colour i.
    for (int i = 0; i < Palette::Count(); ++i) palette->colorNames.emplace_back(Palette::Name(i));
    Handle<ToggleGroup> gh(group);
    palette->originBtn.builder = [gh](GameObject* parent) { return BuildSwatch(parent, gh.get()); };

    // ---- board ----
    auto* board = GameObject::Create("Board", page);
    At(board, 40, kBoardTop, kPage.x - 80, kBoardHeight);
    auto* boardFace = board->AddComponent<Image>();
    boardFace->color = Color(1, 1, 1, 0.45f);
    boardFace->cornerRadius = 40;
    boardFace->raycastTarget = false;
    board->AddComponent<EditorBoardLayout>();
    // Both kinds of tube share the board as parent because EditorBoardLayout arranges its children
    // in sibling order; separate parents would split the rows.
    editor->tubeParent = board;
    editor->emptyParent = board;
    editor->originTube.builder = &BuildTube;
    editor->originEmpty.builder = &BuildEmpty;

    // ---- save bar: reset, save, the solver's verdict ----
    Button* reset = PlainButton(page, "Reset", "clear", UiArt::Grey(), "grey", kGreyRim, 220, kBarHeight);
    At(reset->gameObject(), 48, kBarTop, 220, kBarHeight);
    // Clearing is the palette's job, so this button calls ColorSelection and not the level editor.
    reset->onClick.AddListener([] {
        if (ColorSelection* p = ColorSelection::instance()) p->_reset();
    });
    Text* caption = nullptr;
    Button* save = PlainButton(page, "Save", "save + next", UiArt::Green(), "green", kGreenRim, 360,
                               kBarHeight, &caption);
    At(save->gameObject(), 296, kBarTop, 360, kBarHeight);
    save->onClick.AddListener([eh] {
        if (LevelEditor* e = eh.get()) e->_SaveAndNext();
    });
    editor->saveBtn = save;
    // The editor keeps the caption as well as the button, so it can change the wording.
    editor->saveText = caption;
    auto* verdictObj = GameObject::Create("Verdict", page);
    Text* verdictText =
        Words(page, "VerdictText", "", 36, true, kInk, TextAnchor::MiddleLeft, 684, kBarTop, 360, kBarHeight);
    // The verdict's column is 360 wide, from 684 to 1044, so longer wording shrinks, down to size
    // 22.
    verdictText->bestFit = true;
    verdictText->minFontSize = 22;
    auto* verdict = verdictObj->AddComponent<EditorVerdict>();
    verdict->text = verdictText;
    verdict->plainColor = kVerdictPlain;
    verdict->solvableColor = kSolvable;
    verdict->unsolvableColor = kProblem;
    editor->verdict = verdict;

    // Starts at 1610 + 124 + 36 = 1770 and is 130 high, so it ends at 1900, just inside the page's
    // 1920.
    editor->statusText = Words(page, "Status", "", 32, false, kInk, TextAnchor::UpperLeft, 48,
                               kBarTop + kBarHeight + 36, kPage.x - 96, 130);
    editor->statusColor = kStatusInk;
    editor->problemColor = kProblem;

    // ---- play the level on screen ----
    Button* play =
        PlainButton(page, "Play", "play", UiArt::Blue(), "blue", kBlueRim, kPlayWidth, kPlayHeight);
    At(play->gameObject(), kPage.x - 48 - kPlayWidth, 28, kPlayWidth, kPlayHeight);
    play->onClick.AddListener([eh] {
        if (LevelEditor* e = eh.get()) e->_Play();
    });
    editor->playRequested = [](const LevelData& level, const std::string& levelNumber) {
        // The level must be stored before the scene is loaded: BuildPlay reads it from here, and
        // the editor's own objects belong to the scene being left.
        played() = {true, levelNumber, level};
        SceneManager::LoadScene(kPlayNumber);
    };
    if (played().pending) {
        // Cleared at once so that the level is restored a single time; a later visit to the editor
        // without a play in between starts afresh.
        played().pending = false;
        // After the editor's own start, which sets the fields to their first values.
        editor->Invoke(
            [eh, back = played()] {
                // `back` is a copy taken when the call was scheduled, so later changes to the
                // shared record do not affect what is restored.
                if (LevelEditor* e = eh.get()) e->Resume(back.levelNumber, back.level);
            },
            0);
    }

    // The dialog has its own canvas, ordered 10 against the page's 0, so it is drawn on top. It
    // also stays outside the page's scale and CanvasGroup, and disabling the page's controls
    // leaves its buttons usable.
    GameObject* dialogCanvas = Hud::MakeCanvas("ConfirmCanvas", kPanelCanvasOrder);
    BuildConfirm(dialogCanvas, editor);
}

// A function-local static carries the level between the two scenes, outliving the objects of both.
// It is held in memory only, so it is lost when the program ends.
EditorScene::Played& EditorScene::played() {
    static Played p;
    return p;
}

// Builds the scene that plays the stored level: the board, a back button with a caption, and the
// component that leads back. played() should have been filled first, as the editor's playRequested
// does.
void EditorScene::BuildPlay() {
    BuildBoard(played().level, kPlayLevelIndex);
    // Marks the level for restoring however this scene was reached, so the next Build of the
    // editor reopens it whether the play was won or abandoned.
    played().pending = true;
    GameObject* canvas = Hud::MakeCanvas("PlayCanvas", 0);
    Button* back = Hud::RoundButton(canvas, "Back", IconKind::Previous, UiArt::Blue(), "blue", kBackSize);
    // The pivot is the centre, so half the button's size is added to the margin: 36 + 60 = 96 from
    // the left and from the top.
    Hud::Place(back->gameObject(), kTopLeft, kCentre, {kBackSize, kBackSize},
               {kEdgeMargin + kBackSize * 0.5f, -kEdgeMargin - kBackSize * 0.5f});
    Text* caption = Hud::Label(canvas, "PlayCaption", "Playing the edited level: win it, or press Escape",
                               kPlayCaptionFont, true, kWhite);
    caption->outline = true;
    caption->outlineColor = kTextRim;
    caption->outlineWidth = kTextRimWidth;
    caption->bestFit = true;
    caption->wrap = false;
    // The caption is 1080 - 240 - 144 = 696 wide and shifted 60 to the right, so it runs from 252
    // to 948 and stays clear of the back button, which ends at 156.
    Hud::Place(caption->gameObject(), {0.5f, 1}, kCentre,
               {kPage.x - 2 * kBackSize - 4 * kEdgeMargin, kBackSize},
               {kBackSize * 0.5f, -kEdgeMargin - kBackSize * 0.5f});
    auto* way = GameObject::Create("EditorPlayReturn")->AddComponent<EditorPlayReturn>();
    // Looked up afresh at each call, and a missing GamePlay simply counts as not won.
    way->won = [] {
        const GamePlay* play = GamePlay::instance();
        return play && play->won;
    };
    way->back = [] { SceneManager::LoadScene(kNumber); };
    // The button goes through Back() instead of loading the scene directly, so its once-only guard
    // also covers a second click or a click at the moment the win pause ends.
    back->onClick.AddListener([h = Handle<EditorPlayReturn>(way)] {
        if (EditorPlayReturn* w = h.get()) w->Back();
    });
}
