// Tube templates: pictures from the art layer, the object tree the Tube component drives, and the pour
// angles worked out once per style from its lips and corners with the same band model the water uses.
#include "scenes/TubeStyles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "art/Pictures.h"
#include "art/Symbols.h"
#include "art/TubeArt.h"
#include "engine/AudioClip.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "play/EmptySpaceTap.h"
#include "scenes/ArtAssets.h"
#include "tubes/Tube.h"
#include "tubes/TubeFinish.h"
#include "tubes/TubeHomeArea.h"
#include "tubes/TubePool.h"
#include "tubes/WaterBody.h"
#include "tubes/WaterLayer.h"

namespace {
// Drawing orders inside a tube's sorting group, back to front. Lower slots draw over the upper ones:
// each band hangs a whole unit down from its surface, and the band below must cover that overlap.
constexpr int kBackOrder = 0;
constexpr int kWaveOrder = 1;
constexpr int kFirstBandOrder = 2;                // slot 0; slot 3 draws at kFirstBandOrder + 3
constexpr int kGlossOrder = kFirstBandOrder + 4;  // over every band, under the glass front
constexpr int kSymbolOrder = kGlossOrder + 1;     // over the water and its gloss, under the glass front
constexpr float kSymbolSize = 0.52f;
constexpr int kSymbolPixels = 64;
constexpr int kGlintOrder = 8;  // over the water, under the glass front
constexpr int kCorkOrder = 9;   // under the glass front, so the rim grips it
constexpr int kShineOrder = 10;
constexpr int kSparkleOrder = 20;
// The cork is drawn for the classic mouth (lips 1.215 apart) and scaled to each style's mouth.
constexpr float kCorkMouth = 1.215f;
constexpr float kCorkPixelsPerUnit = 200.0f;
constexpr float kCorkSink = 0.06f;  // the cork's seat below the lips: it sits a little into the mouth
constexpr float kGlintLength = 2.2f, kGlintThickness = 0.6f, kGlintTurn = 28.0f;
// Where the finished tube's stars flash, in the tube's frame.
constexpr Vec2 kSparkleSpots[] = {{-0.40f, -3.1f}, {0.38f, -1.9f}, {-0.28f, -0.6f}};
// The surface gloss hangs this far down from the water's surface.
constexpr float kGlossHeight = 0.2f;
// Under the bottom band: enough to fill the corner at any tilt below the triangle regime (at most 0.16).
constexpr float kBottomFoot = 0.25f;
// Where the wave picture's crests end above its pivot: sunk to -0.05 the wave is gone below the water,
// risen to +0.04 its crests stand 0.09 over the surface.
constexpr float kWaveCrestAbovePivot = 0.05f;
constexpr int kWaveTiles = 13;
constexpr float kWaveRestY = -0.05f;

struct StyleAssets {
    std::string name;
    TubeStyles::Geometry geometry;
    TubeStyles::Angles angles;
    std::shared_ptr<Texture> back, shine;
    Vec2 glassSize, glassCenter;
    float outerWidth = 1.34f;
};

struct SharedAssets {
    std::shared_ptr<Texture> band, gloss, stream, wave, sparkle, glow, cork, glint;
    std::vector<Sprite> symbols;  // symbol i for colour id i
    std::shared_ptr<AudioClip> finishClip, corkClip, finalClip;
    std::vector<std::shared_ptr<AudioClip>> rotClips;
};

StyleAssets MakeStyleAssets(int id) {
    const TubeStyleArt art = TubeArt::MakeStyle(id, false);
    StyleAssets s;
    s.name = art.name;
    s.geometry.innerPolygon = art.innerPolygon;
    for (int k = 0; k < 2; ++k) {
        s.geometry.tops[k] = art.tops[k];
        s.geometry.bottoms[k] = art.bottoms[k];
    }
    s.geometry.width = art.width;
    s.angles = TubeStyles::ComputeAngles(s.geometry);
    // Both pictures come from one making of the style (or from the cache).
    TubeStyleArt drawn;
    bool isDrawn = false;
    auto draw = [&]() -> TubeStyleArt& {
        if (!isDrawn) drawn = TubeArt::MakeStyle(id);
        isDrawn = true;
        return drawn;
    };
    const std::string key = std::string("tube style ") + std::to_string(id) + " " + art.name;
    s.back = ArtAssets::Upload(ArtAssets::Made(key + " back", [&] { return std::move(draw().back); }),
                               art.name + " glass back");
    s.shine = ArtAssets::Upload(ArtAssets::Made(key + " front", [&] { return std::move(draw().shine); }),
                                art.name + " glass front");
    s.back->SetRemake([key, id] {
        return ArtAssets::Made(key + " back", [id] { return TubeArt::MakeStyle(id).back; }).rgba;
    });
    s.shine->SetRemake([key, id] {
        return ArtAssets::Made(key + " front", [id] { return TubeArt::MakeStyle(id).shine; }).rgba;
    });
    s.glassSize = art.glassSize;
    s.glassCenter = art.glassCenter;
    s.outerWidth = art.outerWidth;
    return s;
}

// Each style is made the first time anything asks for it (the chosen style while the start screen
// shows, the others when they are first shown), on whichever thread asks first.
struct StyleSlot {
    std::once_flag made;
    std::unique_ptr<StyleAssets> assets;
};

const StyleAssets& Style(int id) {
    static std::vector<StyleSlot> slots(static_cast<size_t>(TubeArt::StyleCount()));
    StyleSlot& slot = slots[static_cast<size_t>(std::clamp(id, 0, TubeArt::StyleCount() - 1))];
    std::call_once(slot.made,
                   [&slot, id] { slot.assets = std::make_unique<StyleAssets>(MakeStyleAssets(id)); });
    return *slot.assets;
}

const SharedAssets& Shared() {
    static const SharedAssets shared = [] {
        SharedAssets a;
        a.band = ArtAssets::Picture("water band", [] { return Pictures::WaterBand(false); });
        a.gloss = ArtAssets::Picture("water gloss", [] { return Pictures::WaterGloss(); });
        a.stream = ArtAssets::Picture("stream", [] { return Pictures::Stream(); });
        a.wave = ArtAssets::Picture("wave strip", [] {
            const PixelImage tile = Pictures::Wave();
            PixelImage strip(tile.width * kWaveTiles, tile.height);
            for (int i = 0; i < kWaveTiles; ++i) strip.Draw(tile, i * tile.width, 0);
            return strip;
        });
        a.sparkle = ArtAssets::Picture("sparkle 48", [] { return Pictures::Sparkle(48); });
        a.glow = ArtAssets::Picture("glow 32", [] { return Pictures::Glow(32); });
        a.cork = ArtAssets::Picture("cork", [] { return Pictures::Cork(kCorkPixelsPerUnit); });
        a.cork->smooth = true;
        a.glint = ArtAssets::Picture("glint", [] { return Pictures::Glint(128, 32); });
        a.glint->smooth = true;
        for (int i = 0; i < Symbols::Count(); ++i) {
            Sprite sym;
            sym.texture = ArtAssets::Picture("symbol " + std::to_string(i),
                                             [i] { return Symbols::Make(i, kSymbolPixels); });
            sym.texture->smooth = true;
            sym.pixelsPerUnit = kSymbolPixels / kSymbolSize;
            a.symbols.push_back(sym);
        }
        a.finishClip = ArtAssets::Effect("tubeComplete");
        a.corkClip = ArtAssets::Effect("corkChime");
        a.finalClip = ArtAssets::Effect("finalChime");
        a.rotClips = {ArtAssets::Effect("pour"), ArtAssets::Effect("pour2")};
        return a;
    }();
    return shared;
}

int Clamp(int style) {
    return std::clamp(style, 0, TubeStyles::Count() - 1);
}

float RotatedY(Vec2 p, float z) {
    const float r = z * kDeg2Rad;
    return p.x * std::sin(r) + p.y * std::cos(r);
}

// Tilt toward side 0 turns the tube clockwise (negative rotation), toward side 1 counter-clockwise.
float SideRotation(int side, float angle) {
    return side == 0 ? -angle : angle;
}

// First tilt in [0, 90] at which `holds` becomes true, to a hundredth of a degree (rounded up so the
// condition still holds at the stored value); 90 when it never does.
template <class F>
float FirstTilt(F holds) {
    constexpr float kStep = 0.01f;
    float lo = 0;
    if (holds(0.0f)) return 0;
    for (float a = kStep; a <= 90.0f + 1e-4f; a += kStep) {
        if (holds(a)) {
            float hi = a;
            for (int i = 0; i < 30; ++i) {
                const float mid = 0.5f * (lo + hi);
                (holds(mid) ? hi : lo) = mid;
            }
            return std::min(90.0f, std::ceil(hi * 100.0f - 1e-3f) / 100.0f);
        }
        lo = a;
    }
    return 90.0f;
}

Sprite SpriteOf(const std::shared_ptr<Texture>& tex, float pivotX = 0.5f, float pivotY = 0.5f) {
    Sprite s;
    s.texture = tex;
    s.pixelsPerUnit = TubeArt::kPixelsPerUnit;
    s.pivotX = pivotX;
    s.pivotY = pivotY;
    return s;
}

ParticleSystem* AddFinishParticles(GameObject* parent, const char* name, bool bubbles) {
    auto* obj = GameObject::Create(name, parent);
    obj->transform().SetLocalPosition({0, 0.1f, 0});
    auto* ps = obj->AddComponent<ParticleSystem>();
    ps->sortingOrder = kSparkleOrder;
    ps->duration = 0.5f;
    ps->looping = false;
    ps->playOnAwake = false;
    ps->colors = {Color::White(), Color{1, 0.96f, 0.78f, 1}, Color{0.85f, 0.95f, 1, 1}};
    if (bubbles) {
        ps->sprite = SpriteOf(Shared().glow);
        ps->burstCount = 14;
        ps->shapeRadius = 0.45f;
        ps->startLifetime = {0.6f, 1.0f};
        ps->startSpeed = {0.8f, 1.8f};
        ps->direction = 90;
        ps->spread = 50;
        ps->gravity = {0, 0.6f};
        ps->startSize = {0.08f, 0.18f};
        ps->endSize = 0.4f;
    } else {
        ps->sprite = SpriteOf(Shared().sparkle);
        ps->burstCount = 12;
        ps->shapeRadius = 0.25f;
        ps->startLifetime = {0.5f, 0.9f};
        ps->startSpeed = {1.5f, 3.0f};
        ps->direction = 90;
        ps->spread = 120;
        ps->gravity = {0, -3.0f};
        ps->drag = 1.5f;
        ps->startSize = {0.15f, 0.32f};
        ps->endSize = 0.3f;
        ps->angularVelocity = {-180, 180};
    }
    return ps;
}
// The finished tube's cork, glint, stars and the last tube's burst, sized to the style's mouth and glass.
TubeFinish* BuildFinish(GameObject* root, Tube* tube, const StyleAssets& style, SpriteMask* mask) {
    const SharedAssets& shared = Shared();
    auto* finish = root->AddComponent<TubeFinish>();
    finish->tube = tube;
    finish->corkClip = shared.corkClip;
    finish->finalClip = shared.finalClip;
    const Vec2 lipRight = style.geometry.tops[0], lipLeft = style.geometry.tops[1];
    finish->seatY = std::max(lipRight.y, lipLeft.y) - kCorkSink;
    finish->glassBottom = style.glassCenter.y - style.glassSize.y * 0.5f;
    finish->glassTop = style.glassCenter.y + style.glassSize.y * 0.5f;

    const float k = (lipRight.x - lipLeft.x) / kCorkMouth;
    auto* corkObj = GameObject::Create("Cork", root);
    auto* cork = corkObj->AddComponent<SpriteRenderer>();
    cork->sprite.texture = shared.cork;
    cork->sprite.pixelsPerUnit = kCorkPixelsPerUnit;
    cork->size = {Pictures::kCorkWidth * k, Pictures::kCorkHeight * k};
    cork->pivot = {0.5f, Pictures::kCorkSeat / Pictures::kCorkHeight};
    cork->sortingOrder = kCorkOrder;
    cork->SetEnabled(false);
    finish->cork = cork;

    auto* glintObj = GameObject::Create("Glint", root);
    glintObj->transform().SetLocalRotation(kGlintTurn);
    auto* glint = glintObj->AddComponent<SpriteRenderer>();
    glint->sprite = SpriteOf(shared.glint);
    glint->size = {kGlintLength, kGlintThickness};
    glint->sortingOrder = kGlintOrder;
    glint->mask = mask;
    glint->SetEnabled(false);
    finish->glint = glint;

    for (Vec2 spot : kSparkleSpots) {
        auto* obj = GameObject::Create("Star", root);
        obj->transform().SetLocalPosition(Vec3(spot));
        auto* star = obj->AddComponent<SpriteRenderer>();
        star->sprite = SpriteOf(shared.sparkle);
        star->size = {0, 0};
        star->sortingOrder = kSparkleOrder + 1;
        star->SetEnabled(false);
        finish->sparkles.push_back(star);
    }

    ParticleSystem* burst = AddFinishParticles(root, "Final burst", false);
    burst->gameObject()->transform().SetLocalPosition({0, -1.2f, 0});
    burst->burstCount = 30;
    burst->shapeRadius = 0.7f;
    burst->startLifetime = {0.8f, 1.3f};
    burst->startSpeed = {2.0f, 4.5f};
    burst->spread = 160;
    burst->startSize = {0.2f, 0.42f};
    finish->burst = burst;
    return finish;
}
}  // namespace

// ---- geometry and angles -------------------------------------------------------------------

int TubeStyles::Count() {
    return TubeArt::StyleCount();
}

const char* TubeStyles::Name(int style) {
    return TubeArt::StyleName(Clamp(style));
}

const TubeStyles::Geometry& TubeStyles::GeometryOf(int style) {
    return Style(Clamp(style)).geometry;
}

const TubeStyles::Angles& TubeStyles::AnglesOf(int style) {
    return Style(Clamp(style)).angles;
}

float TubeStyles::SurfaceHeight(const Geometry& g, int side, int slots, float angle) {
    const float z = SideRotation(side, angle);
    if (angle <= WaterLayer::ChangedAngleFor(g.width))
        return RotatedY({0, static_cast<float>(slots) - 4.0f}, z);
    const float corner = RotatedY(g.bottoms[side], z);
    return corner + static_cast<float>(slots + 1) * WaterLayer::TriangleHalfHeight(g.width, angle);
}

float TubeStyles::LipHeight(const Geometry& g, int side, float angle) {
    return RotatedY(g.tops[side], SideRotation(side, angle));
}

TubeStyles::Angles TubeStyles::ComputeAngles(const Geometry& g) {
    Angles out;
    auto worstSide = [&](auto holdsOnSide) {
        return std::max(FirstTilt([&](float a) { return holdsOnSide(0, a); }),
                        FirstTilt([&](float a) { return holdsOnSide(1, a); }));
    };
    for (int e = 0; e < 4; ++e) {
        const int slots = 4 - e;
        out.startWatering[e] = worstSide(
            [&](int side, float a) { return SurfaceHeight(g, side, slots, a) >= LipHeight(g, side, a); });
    }
    // After a pour down to slot k the water left below reaches the lip exactly where a pour from that
    // level would start.
    for (int k = 0; k < 3; ++k) out.dry[k] = out.startWatering[k + 1];
    // The last slot has left once its surface (held at the lip) is at or below the lowest glass.
    out.dry[3] = worstSide([&](int side, float a) {
        const float z = SideRotation(side, a);
        float lowest = INFINITY;
        for (Vec2 p : g.innerPolygon) lowest = std::min(lowest, RotatedY(p, z));
        const float surface = std::min(SurfaceHeight(g, side, 1, a), LipHeight(g, side, a));
        return surface <= lowest + 1e-4f;
    });
    out.dry[3] = std::max(out.dry[3], out.startWatering[3]);
    return out;
}

void TubeStyles::Prepare(int style) {
    Style(Clamp(style));
    Shared();
}

// ---- templates -----------------------------------------------------------------------------

Tube* TubeStyles::BuildTube(int styleIndex, GameObject* parent) {
    const StyleAssets& style = Style(Clamp(styleIndex));
    const SharedAssets& shared = Shared();
    BuildScope scope;

    auto* root = GameObject::Create(std::string("Tube ") + style.name, parent);
    // Inactive from the start: a template waits in its pool, and a copy is woken by the play controller.
    root->SetActive(false);
    auto* tube = root->AddComponent<Tube>();
    tube->width = style.geometry.width;
    tube->startWateringAngles = style.angles.startWatering;
    tube->dryAngles = style.angles.dry;
    tube->finishClip = shared.finishClip;
    tube->rotClips = shared.rotClips;

    auto* coll = root->AddComponent<Collider2D>();
    coll->size = {style.outerWidth, style.glassSize.y};
    coll->offset = style.glassCenter;
    tube->coll = coll;
    // The resting place stays tappable while the tube flies back to it.
    auto* home = root->AddComponent<TubeHomeArea>();
    home->tube = tube;
    home->area = root->AddComponent<Collider2D>();
    home->area->SetEnabled(false);
    home->size = coll->size;
    home->offset = coll->offset;

    // Everything that turns with the tube draws as one item at the tube's order, and a tap lands on the
    // tube drawn in front (colliders compare their sorting groups first).
    tube->sortingGroup = root->AddComponent<SortingGroup>();
    tube->sortingGroup->sortingOrder = tube->originOrder;

    auto* graphics = GameObject::Create("Graphics", root);
    graphics->transform().SetLocalPosition(Vec3(style.glassCenter));
    auto* back = graphics->AddComponent<SpriteRenderer>();
    back->sprite = SpriteOf(style.back);
    back->size = style.glassSize;
    back->sortingOrder = kBackOrder;
    tube->graphics = graphics;

    auto* waterRoot = GameObject::Create("Water", root);
    auto* mask = waterRoot->AddComponent<SpriteMask>();
    mask->polygon = style.geometry.innerPolygon;
    tube->waterRoot = waterRoot;

    for (int i = 0; i < 4; ++i) {
        auto* bandObj = GameObject::Create("Slot " + std::to_string(i), waterRoot);
        auto* sr = bandObj->AddComponent<SpriteRenderer>();
        sr->sprite = SpriteOf(shared.band, 0.5f, 1.0f);
        sr->pivot = {0.5f, 1.0f};
        sr->size = {WaterLayer::kBandWidth, 0};
        sr->sortingOrder = kFirstBandOrder + i;
        sr->mask = mask;
        sr->featherEdges = true;
        sr->SetEnabled(false);
        auto* layer = bandObj->AddComponent<WaterLayer>();
        layer->spriteRenderer = sr;
        layer->tube = tube;
        if (i == 3) layer->footDepth = kBottomFoot;
        auto* symbolObj = GameObject::Create("Symbol", bandObj);
        auto* symbol = symbolObj->AddComponent<SpriteRenderer>();
        symbol->size = {kSymbolSize, kSymbolSize};
        symbol->sortingOrder = kSymbolOrder;
        symbol->mask = mask;
        symbol->SetEnabled(false);
        layer->symbolRenderer = symbol;
        layer->symbolSprites = shared.symbols;
        layer->symbolSize = kSymbolSize;
        tube->waterLayers[i] = layer;
    }

    auto* glossObj = GameObject::Create("Gloss", waterRoot);
    auto* gloss = glossObj->AddComponent<SpriteRenderer>();
    gloss->sprite = SpriteOf(shared.gloss, 0.5f, 1.0f);
    gloss->pivot = {0.5f, 1.0f};
    gloss->size = {WaterLayer::kBandWidth, kGlossHeight};
    gloss->sortingOrder = kGlossOrder;
    gloss->mask = mask;
    gloss->featherEdges = true;
    gloss->SetEnabled(false);
    tube->body = waterRoot->AddComponent<WaterBody>();
    tube->body->gloss = gloss;

    auto* holder = GameObject::Create("Wave", waterRoot);
    holder->transform().SetLocalPosition({0, -4, 0});
    auto* waveObj = GameObject::Create("Crests", holder);
    waveObj->transform().SetLocalPosition({0, kWaveRestY, 0});
    auto* wave = waveObj->AddComponent<SpriteRenderer>();
    const float waveW = Pictures::kWaveWidth * kWaveTiles;
    const float crestTop = Pictures::kWaveSurface + 0.13f;  // the crests' height in the wave picture
    wave->sprite = SpriteOf(shared.wave);
    wave->size = {waveW, Pictures::kWaveHeight};
    wave->pivot = {0.5f, (crestTop - kWaveCrestAbovePivot) / Pictures::kWaveHeight};
    wave->sortingOrder = kWaveOrder;
    wave->mask = mask;
    wave->featherEdges = true;
    tube->wave = wave;
    holder->SetActive(false);

    auto* shine = GameObject::Create("Shine", graphics);
    auto* front = shine->AddComponent<SpriteRenderer>();
    front->sprite = SpriteOf(style.shine);
    front->size = style.glassSize;
    front->sortingOrder = kShineOrder;

    const char* lipNames[2] = {"Lip right", "Lip left"};
    const char* cornerNames[2] = {"Corner right", "Corner left"};
    for (int k = 0; k < 2; ++k) {
        auto* lip = GameObject::Create(lipNames[k], root);
        lip->transform().SetLocalPosition(Vec3(style.geometry.tops[k]));
        tube->tops[k] = lip;
        auto* corner = GameObject::Create(cornerNames[k], root);
        corner->transform().SetLocalPosition(Vec3(style.geometry.bottoms[k]));
        tube->bottoms[k] = corner;
    }

    tube->finishPSs = {AddFinishParticles(root, "Sparkles", false),
                       AddFinishParticles(root, "Bubbles", true)};
    tube->finish = BuildFinish(root, tube, style, mask);

    // The stream hangs from the lip in the world and draws behind the receiver while the tube draws in
    // front of it, so it cannot live inside the tube's sorting group: it is a sibling that the tube owns,
    // places on every step of a pour and hides when it returns or is reset.
    auto* streamObj = GameObject::Create(std::string("Stream of ") + root->name, parent);
    auto* stream = streamObj->AddComponent<SpriteRenderer>();
    stream->sprite = SpriteOf(shared.stream, 0.5f, 1.0f);
    stream->pivot = {0.5f, 1.0f};
    stream->size = {Tube::kStreamWidth, 0};
    stream->featherEdges = true;
    stream->SetEnabled(false);
    tube->waterLine = stream;

    return tube;
}

std::vector<TubePool*> BuildTubePools(GameObject* boardParent) {
    BuildScope scope;
    std::vector<TubePool*> pools;
    for (int style = 0; style < TubeStyles::Count(); ++style) {
        auto* poolObj = GameObject::Create(std::string("Tube pool ") + TubeStyles::Name(style), boardParent);
        auto* pool = poolObj->AddComponent<TubePool>();
        // The template is made when the style is first shown (TubePool::GetTube).
        pool->originBuilder.builder = [style](GameObject* parent) {
            return TubeStyles::BuildTube(style, parent);
        };
        pools.push_back(pool);
    }
    return pools;
}

void AddEmptySpaceTap(GameObject* background) {
    // Drawn behind everything, so any tube under the pointer wins the tap over it.
    auto* area = background->AddComponent<Collider2D>();
    area->size = {EmptySpaceTap::kReach, EmptySpaceTap::kReach};
    background->AddComponent<EmptySpaceTap>();
}
