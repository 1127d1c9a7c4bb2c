// The game scene: camera and background, the board with its tube pools, the play controller wired to
// the heads-up display, the level library with its loading bar, the drop counter, the sound manager
// and the level-complete panel. This is the scene's design: what the components find assigned.
#include "scenes/GameScene.h"

#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/Pictures.h"
#include "audio/SoundManager.h"
#include "currency/FlyingWaterDrop.h"
#include "currency/GameManager.h"
#include "currency/WaterDropCollect.h"
#include "currency/WaterDropUI.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Slider.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "play/SolverHelp.h"
#include "scenes/ArtAssets.h"
#include "scenes/Design.h"
#include "scenes/Hud.h"
#include "scenes/LevelScreens.h"
#include "scenes/LevelScreensDesign.h"
#include "scenes/PanelDesign.h"
#include "scenes/Panels.h"
#include "scenes/PromotionScreens.h"
#include "scenes/StartScene.h"
#include "scenes/TubeStyles.h"
#include "services/promotion/CrossPromotionManager.h"
#include "shop/NotifiAds.h"
#include "shop/Shop.h"
#include "shop/ThemeManager.h"
#include "shop/TubeUI.h"
#include "shop/UnlockItemPanel.h"
#include "ui/AdvertNotice.h"
#include "ui/BackKeyCloser.h"
#include "ui/ClosePanel.h"
#include "ui/DailyButton.h"
#include "ui/DailyPanel.h"
#include "ui/FinishPanel.h"
#include "ui/LevelListPanel.h"
#include "ui/LevelsCompletePanel.h"
#include "ui/PourScoreLine.h"
#include "ui/Settings.h"
#include "ui/StarRow.h"

using namespace Design;

namespace {

// The tutorial hand bobs under the tube it points at, in real time, whenever it is shown. A player who
// leaves the game alone for a while has seen it: the hand ends its bob and holds still, pointing, so a
// screen at rest draws nothing (a phone's battery pays for every frame); the next touch sets it going.
// A routine rather than a tween: level loads stop every tween.
Routine BobHand(Handle<GameObject> picture) {
    float t = 0;  // into the current bob
    bool held = false;
    while (GameObject* p = picture.get()) {
        if (p->activeInHierarchy()) {
            const bool leftAlone = Input::secondsLeftAlone() > kHandRestAfterSeconds;
            if (held && !leftAlone) held = false;
            if (!held) {
                t += Time::unscaledDeltaTime;
                if (t >= kBobSeconds) {
                    t = leftAlone ? 0.0f : std::fmod(t, kBobSeconds);
                    held = leftAlone;
                }
            }
            const float y = kBobHeight * 0.5f * (1.0f - std::cos(t * 6.2831853f / kBobSeconds));
            p->transform().SetLocalPosition({0, y, 0});
        }
        co_await NextFrame();
    }
}

GameObject* BuildHand(GameObject*& picture) {
    auto* hand = GameObject::Create("Hand");
    picture = GameObject::Create("HandPicture", hand);
    auto* sr = picture->AddComponent<SpriteRenderer>();
    // The fingertip is at the top of the picture: the hand hangs from it.
    sr->sprite = ArtAssets::SpriteOf(ArtAssets::Hand(160), 100.0f, {0.5f, 0.96f});
    sr->size = {kHandSize, kHandSize};
    sr->pivot = {0.5f, 0.96f};
    sr->sortingOrder = kHandOrder;
    hand->SetActive(false);
    return hand;
}

ParticleSystem* BuildConfetti() {
    auto* obj = GameObject::Create("VictoryConfetti");
    obj->transform().SetLocalPosition({0, kConfettiHeight, 0});
    auto* ps = obj->AddComponent<ParticleSystem>();
    ps->sprite = ArtAssets::SpriteOf(ArtAssets::Confetti());
    ps->sortingOrder = kConfettiOrder;
    ps->duration = 0.8f;
    ps->burstCount = 70;
    ps->rateOverTime = 40;
    ps->shapeRadius = 5.4f;
    ps->startLifetime = {2.6f, 3.6f};
    ps->startSpeed = {0.5f, 2.0f};
    ps->direction = 270;
    ps->spread = 70;
    ps->gravity = {0, -2.2f};
    ps->drag = 0.5f;
    ps->startSize = {0.16f, 0.26f};
    ps->endSize = 0.8f;
    ps->startRotation = {0, 360};
    ps->angularVelocity = {-320, 320};
    ps->colors = Palette::Colors();
    return ps;
}

FlyingWaterDrop* BuildDrop(GameObject* parent) {
    auto* obj = GameObject::Create("FlyingWaterDrop", parent);
    auto* sr = obj->AddComponent<SpriteRenderer>();
    sr->sprite = ArtAssets::SpriteOf(ArtAssets::WaterDrop(64));
    sr->size = {kDropSize, kDropSize};
    sr->sortingOrder = kDropOrder;
    obj->SetActive(false);
    return obj->AddComponent<FlyingWaterDrop>();
}

// The hint's marker: a round badge with an arrow pointing down into the receiving tube.
GameObject* BuildHintMarker() {
    auto* marker = GameObject::Create("HintMarker");
    auto* picture = GameObject::Create("HintMarkerPicture", marker);
    picture->transform().SetLocalRotation(-90);
    auto* sr = picture->AddComponent<SpriteRenderer>();
    sr->sprite = ArtAssets::SpriteOf(ArtAssets::Badge(IconKind::Next, 96, kHintMarkerColour));
    sr->size = {kHintMarkerSize, kHintMarkerSize};
    sr->sortingOrder = kHintMarkerOrder;
    marker->SetActive(false);
    return marker;
}

SoundManager* BuildSound() {
    auto* obj = GameObject::Create("SoundManager");
    auto* sound = obj->AddComponent<SoundManager>();
    auto* origin = GameObject::Create("AudioSource", obj)->AddComponent<AudioSource>();
    origin->loop = false;  // music tracks must end by themselves so the next one can follow
    sound->originAS = origin;
    // The game never waits for the music: it starts when it is made. On the fixed clock the scene takes
    // it as made, so every headless run and test hears (and draws random numbers) frame for frame alike.
    // Once the game scene stands and the music is made, the start's making is over (Platform.h).
    if (Time::fixedClock || ArtAssets::musicReady()) {
        sound->bgClips = ArtAssets::MusicTracks();
        Platform::SettleMemory();
    } else {
        sound->lateBgClips = [] {
            if (!ArtAssets::musicReady()) return std::vector<std::shared_ptr<AudioClip>>{};
            Platform::SettleMemory();
            return ArtAssets::MusicTracks();
        };
    }
    sound->errorClip = ArtAssets::Effect("error");
    sound->btnClickClip = ArtAssets::Effect("click");
    sound->victoryClips = ArtAssets::Victories();
    return sound;
}

std::string& OpenAtStart() {
    static std::string name;
    return name;
}

// The level screens as the command line can open them for pictures.
struct LevelScreenParts {
    LevelListPanel* list = nullptr;
    DailyPanel* daily = nullptr;
};

// Opens the panel asked for on the command line, as a player's presses would.
void OpenForPicture(const std::string& name, const Panels::ShopParts& shop, GameObject* settings,
                    const LevelScreenParts& screens) {
    if (name == "levels" || name == "daily") {
        if (screens.list) screens.list->Show();
        if (name == "daily" && screens.daily) screens.daily->Show();
        return;
    }
    if (name == "settings") {
        settings->SetActive(true);
        return;
    }
    shop.root->SetActive(true);
    if (name == "backgrounds") shop.bgTab->SetIsOn(true);
    // The unlock panel as a random unlock shows it, without paying for one.
    if (name == "unlock" && shop.shop->tubeUIs.size() > 1)
        shop.shop->unlockItemPanel->Show(Shop::kTubeUnlockedText, shop.shop->tubeUIs[1]->iconSpr,
                                         shop.shop->tubeUIs[1]->gameObject()->name);
}
}  // namespace

bool GameScene::SetOpenAtStart(const std::string& name) {
    static const char* const known[] = {"", "shop", "backgrounds", "settings", "unlock", "levels", "daily"};
    for (const char* k : known)
        if (name == k) {
            OpenAtStart() = name;
            return true;
        }
    return false;
}

void GameScene::Build() {
    StartScene::FitScreen();
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    const float viewHeight = 2 * OrthographicSize(w, h);

    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = viewHeight * 0.5f;
    camera->backgroundColor = kStartCameraColour;

    auto* themeObj = GameObject::Create("ThemeManager");
    auto* theme = themeObj->AddComponent<ThemeManager>();
    auto* bg = GameObject::Create("Background", themeObj)->AddComponent<SpriteRenderer>();
    // The picture keeps its shape on every screen: it covers the view and the overflow is cut off.
    bg->size = BackgroundCover(kWorldWidth, viewHeight);
    bg->sortingOrder = kBackgroundOrder;
    // On a screen of another shape it reaches past the game's column to every edge: no bars.
    bg->coverScreen = true;
    theme->bgMesh = bg;
    theme->bgMaterials = ArtAssets::Backgrounds();
    theme->colors = Palette::Colors();
    if (!theme->bgMaterials.empty()) bg->sprite = theme->bgMaterials[0];
    AddEmptySpaceTap(bg->gameObject());

    auto* board = GameObject::Create("Board");
    board->transform().SetLocalPosition({TubeStyles::kBoardOrigin.x, TubeStyles::kBoardOrigin.y, 0});
    std::vector<TubePool*> pools = BuildTubePools(board);

    // ---- interface ----
    GameObject* hudCanvas = Hud::MakeCanvas("HudCanvas", kHudCanvasOrder);
    Hud::TopBar top = Hud::BuildTopBar(hudCanvas);
    Hud::HelpRow help = Hud::BuildHelpRow(hudCanvas);
    Text* tutorial = Hud::BuildTutorialText(hudCanvas);
    Hud::BuildSaveNotice(hudCanvas);
    Hud::Notice deadEnd = Hud::BuildDeadEndNotice(hudCanvas);
    GameObject* panelCanvas = Hud::MakeCanvas("PanelCanvas", kPanelCanvasOrder);
    Hud::FinishCard finish = Hud::BuildFinishPanel(panelCanvas);
    finish.panel->x4Clip = ArtAssets::Effect("x4Bonus");
    // The level-complete panel pops in and fades out like every other panel.
    finish.panel->appearScale = 1.0f;
    ClosePanel* finishCloser = Panels::Animate(finish.panel->gameObject());
    const float canvasHeight = kReferenceWidth * h / w;
    GameObject* shopCanvas = Hud::MakeCanvas("ShopCanvas", kShopCanvasOrder);
    GameObject* popupCanvas = Hud::MakeCanvas("PopupCanvas", kPopupCanvasOrder);
    Panels::ShopParts shop = Panels::BuildShop(shopCanvas, popupCanvas, canvasHeight);
    GameObject* settings = Panels::BuildSettings(shopCanvas, canvasHeight);
    auto opens = [](GameObject* panel) {
        return [h = Handle<GameObject>(panel)] {
            if (GameObject* p = h.get()) p->SetActive(true);
        };
    };
    top.shopBtn->onClick.AddListener(opens(shop.root));
    top.settingsBtn->onClick.AddListener(opens(settings));
    // The back key closes what is in front: the popups over the shop, then the shop or the settings.
    auto* backKey = GameObject::Create("BackKey")->AddComponent<BackKeyCloser>();
    for (GameObject* panel :
         {shop.shop->unlockItemPanel->gameObject(), shop.shop->thanksPanel, shop.root, settings})
        backKey->panels.push_back(panel->GetComponent<ClosePanel>());
    auto* shopBadge = top.shopBtn->gameObject()->AddComponent<NotifiAds>();
    shopBadge->shop = shop.shop;
    shopBadge->notifiObj = top.shopBadge;
    // Why a help that asked for a video did nothing, over every panel.
    AdvertNotice* advertNotice = Hud::BuildAdvertNotice(Hud::MakeCanvas("NoticeCanvas", kNoticeCanvasOrder));
    // Each help's video mark greys while its video is not to be had.
    auto markOf = [](GameObject* obj) { return [h = Handle<GameObject>(obj)] { return h.get(); }; };
    finish.panel->advertAnswered =
        advertNotice->answered(markOf(finish.panel->x4Btn->gameObject()->FindChild("X4Video")));
    // The board's counter of the level's drops follows the bonus, as the panel does.
    finish.panel->bonusShown = [counter = Handle<Text>(help.dropCountText)](int total) {
        if (Text* t = counter.get()) t->text = std::to_string(total);
    };
    shop.shop->advertAnswered =
        advertNotice->answered(markOf(shop.shop->rewardBtn->gameObject()->FindChild("Icon")));
    GameObject* loadingCanvas = Hud::MakeCanvas("LoadingCanvas", kLoadingCanvasOrder);
    auto* loadingGroup = loadingCanvas->AddComponent<CanvasGroup>();
    loadingGroup->blocksRaycasts = true;
    Slider* loadingBar = Hud::BuildProgressBar(loadingCanvas, "LoadingBar", kLoadingBarY);

    // ---- play ----
    GameObject* handPicture = nullptr;
    GameObject* hand = BuildHand(handPicture);
    auto* playObj = GameObject::Create("GamePlay");
    auto* play = playObj->AddComponent<GamePlay>();
    play->maxSpace = TubeStyles::kMaxSpace;
    play->moreTubeClip = ArtAssets::Effect("moreTube");
    play->rewindClip = ArtAssets::Effect("rewind");
    play->victoryClips = ArtAssets::Victories();
    play->tubePools = pools;
    play->levelText = top.levelText;
    play->hardBadge = top.hardBadge;
    play->rewindText = help.rewindText;
    play->moreTubeBtn = help.moreTubeBtn;
    play->rewindAdsObj = help.rewindAdsObj;
    play->moreTubeAdsObj = help.moreTubeAdsObj;
    play->finishPanel = finish.panel;
    // Rewind and the extra tube share the play controller's line: the help pressed last names the mark.
    auto pressedHelp = std::make_shared<Handle<GameObject>>();
    play->advertAnswered = advertNotice->answered([pressedHelp] { return pressedHelp->get(); });
    shop.shop->tubeStyle = [p = Handle<GamePlay>(play)] { return p.get() ? p->currentTubeID() : 0; };
    shop.shop->chooseTubeStyle = [p = Handle<GamePlay>(play)](int style) {
        if (GamePlay* gp = p.get()) gp->SelectTube(style);
    };
    play->showFinishPanel = [panel = Handle<FinishPanel>(finish.panel),
                             line =
                                 Handle<PourScoreLine>(finish.pourLine)](const GamePlay::FinishShown& shown) {
        if (FinishPanel* p = panel.get()) p->Show(shown.drops, shown.x4Offer);
        if (PourScoreLine* l = line.get()) l->Show(shown.pours, shown.fewest, shown.previousBest);
    };
    play->finishText = finish.praise;
    play->vicotryPS = BuildConfetti();
    play->hand = hand;
    play->tutorialText = tutorial;
    play->top = top.top;
    play->cameras = {camera};

    Handle<GamePlay> playHandle(play);
    auto withPlay = [playHandle](void (GamePlay::*action)()) {
        return [playHandle, action] {
            if (GamePlay* p = playHandle.get()) (p->*action)();
        };
    };
    help.rewindBtn->onClick.AddListener(
        [pressedHelp, mark = Handle<GameObject>(help.rewindAdsObj)] { *pressedHelp = mark; });
    help.rewindBtn->onClick.AddListener(withPlay(&GamePlay::_Rewind));
    help.moreTubeBtn->onClick.AddListener(
        [pressedHelp, mark = Handle<GameObject>(help.moreTubeAdsObj)] { *pressedHelp = mark; });
    help.moreTubeBtn->onClick.AddListener(withPlay(&GamePlay::_MoreTube));
    top.replayBtn->onClick.AddListener(withPlay(&GamePlay::_ReplayOrNext));

    auto* solverHelp = GameObject::Create("SolverHelp")->AddComponent<SolverHelp>();
    solverHelp->hintPrice = kHintPrice;
    solverHelp->firstHintFree = kFirstHintFree;
    solverHelp->hintBtn = help.hintBtn;
    solverHelp->hintPriceText = help.hintPriceText;
    solverHelp->hintPriceIcon = help.hintPriceIcon;
    solverHelp->hintMarker = BuildHintMarker();
    solverHelp->markerHeight = kHintMarkerHeight;
    solverHelp->deadEndNotice = deadEnd.root;
    solverHelp->deadEndText = deadEnd.text;
    solverHelp->rewindObj = help.rewindBtn->gameObject();
    solverHelp->replayObj = top.replayBtn->gameObject();
    solverHelp->moreTubeObj = help.moreTubeBtn->gameObject();
    help.hintBtn->onClick.AddListener([h = Handle<SolverHelp>(solverHelp)] {
        if (SolverHelp* s = h.get()) s->_Hint();
    });
    // Moving on closes the panel first; the next level loads once any advert has closed.
    finish.panel->nextBtn->onClick.AddListener([closer = Handle<ClosePanel>(finishCloser)] {
        if (ClosePanel* c = closer.get()) c->_close();
    });
    finish.panel->nextBtn->onClick.AddListener(withPlay(&GamePlay::_ReplayOrNext));

    // ---- progress, drops, sound ----
    auto* dataObj = GameObject::Create("DataManager");
    auto* data = dataObj->AddComponent<DataManager>();
    data->loadingSlider = loadingBar;
    data->canvasGroup = loadingGroup;
    Handle<Camera> cameraHandle(camera);
    Handle<GameObject> loadingHandle(loadingCanvas);
    Handle<GameObject> handHandle(handPicture);
    data->finishLoadEvt.AddListener([loadingHandle] {
        if (GameObject* l = loadingHandle.get()) l->SetActive(false);
    });
    // Tube style 0 and background 0 are owned from the first start, before the shop is ever opened.
    data->finishLoadEvt.AddListener([s = Handle<Shop>(shop.shop)] {
        if (Shop* p = s.get()) p->SetUp();
    });
    data->dailyBonus = kDailyBonus;
    Button* completeListBtn = nullptr;
    data->completePanel = Hud::BuildLevelsCompletePanel(panelCanvas, &completeListBtn);
    data->showCompletePanel = [complete = Handle<LevelsCompletePanel>(data->completePanel)](int levels) {
        if (LevelsCompletePanel* panel = complete.get()) panel->Show(levels);
    };

    // ---- the level list and the daily puzzle ----
    LevelScreens::List list = LevelScreens::BuildLevelList(shopCanvas, canvasHeight);
    LevelScreens::Daily daily = LevelScreens::BuildDaily(popupCanvas, canvasHeight);
    daily.panel->bonus = kDailyBonus;
    // In front of everything the back key closes: the daily card (a popup), then, behind the shop's
    // kind, the level list.
    backKey->panels.insert(backKey->panels.begin(), daily.closer);
    backKey->panels.push_back(list.closer);
    const Handle<LevelListPanel> listHandle(list.panel);
    const Handle<DailyPanel> dailyHandle(daily.panel);
    auto openList = [listHandle] {
        if (LevelListPanel* l = listHandle.get()) l->Show();
    };
    auto openDaily = [dailyHandle] {
        if (DailyPanel* d = dailyHandle.get()) d->Show();
    };
    top.levelsBtn->onClick.AddListener(openList);
    help.dailyBtn->onClick.AddListener(openDaily);
    list.dailyBtn->onClick.AddListener(openDaily);
    completeListBtn->onClick.AddListener(openList);
    // A level or the daily puzzle starts: every screen over the board goes, and the board's drop
    // counter starts again as it does for the next level.
    auto leaveScreens = [lists = Handle<ClosePanel>(list.closer), dailies = Handle<ClosePanel>(daily.closer),
                         complete = Handle<LevelsCompletePanel>(data->completePanel)] {
        for (ClosePanel* closer : {lists.get(), dailies.get()})
            if (closer && closer->gameObject()->activeSelf()) closer->_close();
        if (LevelsCompletePanel* c = complete.get(); c && c->gameObject()->activeSelf()) c->Close();
        if (WaterDropCollect* collector = WaterDropCollect::instance()) collector->Reset();
    };
    list.panel->levelChosen = leaveScreens;
    daily.panel->puzzleStarted = leaveScreens;
    play->winShown = [stars = Handle<StarRow>(finish.stars),
                      dailyButton = Handle<DailyButton>(help.dailyBtn->GetComponent<DailyButton>())](
                         const DataManager::WinRecord& record) {
        if (StarRow* s = stars.get()) s->Show(record.stars, record.previousStars);
        if (DailyButton* d = dailyButton.get()) d->Refresh();
    };

    if (!OpenAtStart().empty())
        data->finishLoadEvt.AddListener(
            [shop, settingsH = Handle<GameObject>(settings), listHandle, dailyHandle] {
                if (GameObject* st = settingsH.get(); st && shop.shop)
                    OpenForPicture(OpenAtStart(), shop, st, {listHandle.get(), dailyHandle.get()});
            });
    data->finishLoadEvt.AddListener([cameraHandle, handHandle] {
        if (Camera* c = cameraHandle.get()) c->StartCoroutine(BobHand(handHandle));
    });

    auto* collectObj = GameObject::Create("WaterDropCollect");
    auto* collect = collectObj->AddComponent<WaterDropCollect>();
    collect->collectClip = ArtAssets::Effect("dropCollect");
    collect->text = help.dropCountText;
    collect->icon = help.dropIcon;
    collect->dropParent = playObj;
    collect->flyingWaterDropPrefab.builder = &BuildDrop;

    // ---- cross promotion: the start video, the end-of-level video and banner, the corner icon ----
    PromotionScreens::Pieces promo =
        PromotionScreens::Build(hudCanvas, finish.panel->gameObject(), settings, kSettingsCardHeight);
    Handle<CrossPromotionManager> promoHandle(promo.manager);
    Handle<Image> promoIcon(promo.icon);
    auto showIcon = [promoHandle, promoIcon] {
        if (CrossPromotionManager* m = promoHandle.get()) m->ShowIcon(promoIcon.get());
    };
    data->finishLoadEvt.AddListener(showIcon);
    finish.panel->nextBtn->onClick.AddListener(showIcon);
    finish.panel->openEvt.AddListener([promoHandle] {
        if (CrossPromotionManager* m = promoHandle.get()) m->_ShowVideoEndGame();
    });
    if (auto* panel = settings->GetComponent<Settings>())
        panel->openEvt.AddListener([promoHandle] {
            if (CrossPromotionManager* m = promoHandle.get()) m->_ShowBannerInSettings();
        });

    GameObject::Create("GameManager")->AddComponent<GameManager>();
    top.balanceText->gameObject()->AddComponent<WaterDropUI>()->waterText = top.balanceText;
    BuildSound();
}

SceneManager::Preparer GameScene::Prepare() {
    return [] {
        // What the game scene's first level needs that takes long to make; the rest is made when shown.
        int style = Prefs::GetInt("CurrentTubeID", 0);
        if (style < 0 || style >= TubeStyles::Count()) style = 0;
        return [style] {
            TubeStyles::Prepare(style);
            ArtAssets::PrepareEffects();
            ArtAssets::Backgrounds();
            DataManager::PrefetchLibrary();
        };
    };
}

void RegisterGameScenes() {
    SceneManager::Register(StartScene::kNumber, StartScene::kName, &StartScene::Build);
    SceneManager::Register(GameScene::kNumber, GameScene::kName, &GameScene::Build, GameScene::Prepare());
}
