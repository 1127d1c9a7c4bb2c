// The software rasteriser: axis-aligned textured quads become row copies (1:1, stretched bilinear or
// nearest, kept scaled when large), every other triangle is filled span by span with the top-left rule
// on pixel centres, so triangles sharing an edge neither leave a gap nor blend twice.
#include "engine/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
using Picture = SoftwareRaster::Picture;
using Clip = SoftwareRaster::Clip;
using Target = SoftwareRaster::Target;

// ---- pixel arithmetic (premultiplied ARGB, two channels at a time) ----

// x * f / 255 for each byte of x, f in 0..255.
inline uint32_t Scale255(uint32_t x, uint32_t f) {
    uint32_t rb = (x & 0x00FF00FFu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((x >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Premultiplied source over the target.
inline uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return s + Scale255(d, 255 - a);
}

// The modulation of a texel by a vertex colour, as per-channel factors 0..255 of the premultiplied colour.
struct Tint {
    uint32_t a = 255, r = 255, g = 255, b = 255;
    bool identity = true;  // white, opaque
    bool grey = true;      // r == g == b == a: one factor for every channel
    static Tint Of(Color c) {
        Tint t;
        const float al = std::clamp(c.a, 0.0f, 1.0f);
        t.a = static_cast<uint32_t>(al * 255.0f + 0.5f);
        t.r = static_cast<uint32_t>(std::clamp(c.r, 0.0f, 1.0f) * al * 255.0f + 0.5f);
        t.g = static_cast<uint32_t>(std::clamp(c.g, 0.0f, 1.0f) * al * 255.0f + 0.5f);
        t.b = static_cast<uint32_t>(std::clamp(c.b, 0.0f, 1.0f) * al * 255.0f + 0.5f);
        t.grey = t.r == t.a && t.g == t.a && t.b == t.a;
        t.identity = t.grey && t.a == 255;
        return t;
    }
    uint32_t Solid() const { return t_pack(a, r, g, b); }
    static uint32_t t_pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
        return a << 24 | r << 16 | g << 8 | b;
    }
    uint32_t Apply(uint32_t px) const {
        if (identity) return px;
        if (grey) return Scale255(px, a);
        auto ch = [](uint32_t v, uint32_t f) {
            const uint32_t x = v * f + 128;
            return (x + (x >> 8)) >> 8;
        };
        return ch(px >> 24, a) << 24 | ch((px >> 16) & 255, r) << 16 | ch((px >> 8) & 255, g) << 8 |
               ch(px & 255, b);
    }
};

inline uint32_t Lerp256(uint32_t p, uint32_t q, uint32_t f) {  // f in 0..256, weight of q
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
    return rb | ag;
}

// ---- rows: the inner loops, four pixels at a time where SSE2 is there ----

#ifdef __SSE2__
// x * f / 255 for each 16-bit channel (x, f <= 255).
inline __m128i Mul255x8(__m128i x, __m128i f) {
    __m128i p = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}
// Four premultiplied pixels over four target pixels.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // alpha in both halves of each pixel
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i invLo = _mm_unpacklo_epi32(inv, inv), invHi = _mm_unpackhi_epi32(inv, inv);
    const __m128i lo = Mul255x8(_mm_unpacklo_epi8(d, zero), invLo);
    const __m128i hi = Mul255x8(_mm_unpackhi_epi8(d, zero), invHi);
    return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}
// Four pixels tinted by per-channel factors (b, g, r, a as 16-bit lanes, twice).
inline __m128i Tint4(__m128i s, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Mul255x8(_mm_unpacklo_epi8(s, zero), f), Mul255x8(_mm_unpackhi_epi8(s, zero), f));
}
#endif

// Source pixels, tinted, over the target row (copied when they and the tint are opaque).
void BlendRow(uint32_t* dst, const uint32_t* src, int n, const Tint& tint, bool opaque) {
    if (opaque && tint.identity) {
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
        return;
    }
    int i = 0;
#ifdef __SSE2__
    const __m128i f =
        _mm_setr_epi16(static_cast<short>(tint.b), static_cast<short>(tint.g), static_cast<short>(tint.r),
                       static_cast<short>(tint.a), static_cast<short>(tint.b), static_cast<short>(tint.g),
                       static_cast<short>(tint.r), static_cast<short>(tint.a));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (!tint.identity) s = Tint4(s, f);
        // Glass and text are mostly clear or solid: four clear pixels change nothing, four solid ones
        // replace the target.
        const __m128i a = _mm_srli_epi32(s, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xFFFF) {
            _mm_storeu_si128(d, s);
            continue;
        }
        _mm_storeu_si128(d, Over4(s, _mm_loadu_si128(d)));
    }
#endif
    for (; i < n; ++i) dst[i] = Over(tint.Apply(src[i]), dst[i]);
}

// One premultiplied colour over the target row.
void BlendSolid(uint32_t* dst, int n, uint32_t c) {
    if ((c >> 24) == 255) {
        std::fill(dst, dst + n, c);
        return;
    }
    if ((c >> 24) == 0) return;
    int i = 0;
#ifdef __SSE2__
    const __m128i s = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= n; i += 4) {
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, Over4(s, _mm_loadu_si128(d)));
    }
#endif
    for (; i < n; ++i) dst[i] = Over(c, dst[i]);
}

// Pixels whose centres lie in [a, b): the first and one past the last.
inline int FirstCentre(float a) {
    return static_cast<int>(std::ceil(a - 0.5f));
}

// ---- axis-aligned textured (or plain) rectangles ----

struct RectDraw {
    float x0, y0, x1, y1;  // output pixels
    float u0, v0, u1, v1;  // texture coordinates at x0 / y0 and at x1 / y1
    Tint tint;
};

// Source texel index and bilinear weight (0..256, of the next texel) for each output column or row.
void Samples(int first, int count, float a0, float a1, float t0, float t1, int size, bool smooth,
             std::vector<int>& index, std::vector<uint16_t>& weight) {
    index.resize(count);
    weight.resize(count);
    const float per = (t1 - t0) * static_cast<float>(size) / (a1 - a0);
    for (int i = 0; i < count; ++i) {
        const float t = t0 * static_cast<float>(size) + (static_cast<float>(first + i) + 0.5f - a0) * per;
        if (!smooth) {
            index[i] = std::clamp(static_cast<int>(std::floor(t)), 0, size - 1);
            weight[i] = 0;
            continue;
        }
        const float s = t - 0.5f;
        int k = static_cast<int>(std::floor(s));
        int w = static_cast<int>((s - static_cast<float>(k)) * 256.0f + 0.5f);
        if (w >= 256) ++k, w = 0;
        if (k < 0) k = 0, w = 0;
        if (k >= size - 1) k = size - 1, w = 0;
        index[i] = k;
        weight[i] = static_cast<uint16_t>(w);
    }
}

// One source row resampled across the output columns.
void ResampleRow(const Picture& pic, int iy, const std::vector<int>& xi, const std::vector<uint16_t>& xf,
                 uint32_t* out) {
    const uint32_t* row = pic.pixels.data() + static_cast<size_t>(iy) * pic.width;
    const int n = static_cast<int>(xi.size());
    for (int i = 0; i < n; ++i) {
        const int k = xi[i];
        out[i] = xf[i] ? Lerp256(row[k], row[k + 1], xf[i]) : row[k];
    }
}

// out = p * (256 - f) / 256 + q * f / 256, per channel.
void LerpRows(const uint32_t* p, const uint32_t* q, uint32_t f, int n, uint32_t* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i wq = _mm_set1_epi16(static_cast<short>(f)),
                  wp = _mm_set1_epi16(static_cast<short>(256 - f));
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wp),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wq)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wp),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wq)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = Lerp256(p[i], q[i], f);
}

// Every kept stretched draw, across pictures: the pictures holding some, and their pixels in all.
std::vector<Picture*> g_keepers;
size_t g_keptPixels = 0;

void Forget(Picture& pic, std::vector<Picture::Scaled>::iterator entry) {
    g_keptPixels -= entry->pixels.size();
    pic.scaled.erase(entry);
    if (pic.scaled.empty()) g_keepers.erase(std::find(g_keepers.begin(), g_keepers.end(), &pic));
}

// Lets go of the least recently drawn kept draw of any picture; false when none is kept.
bool ForgetOldest() {
    Picture* owner = nullptr;
    std::vector<Picture::Scaled>::iterator oldest;
    for (Picture* p : g_keepers)
        for (auto it = p->scaled.begin(); it != p->scaled.end(); ++it)
            if (!owner || it->used < oldest->used) owner = p, oldest = it;
    if (!owner) return false;
    Forget(*owner, oldest);
    return true;
}

thread_local std::vector<int> t_xi, t_yi;
thread_local std::vector<uint16_t> t_xf, t_yf;
thread_local std::vector<uint32_t> t_row, t_span, t_rows;

void DrawRect(const Target& target, const Clip& clip, RectDraw r, Picture* pic, bool smooth) {
    // Drawn at its own size: placed on whole pixels and copied texel for texel rather than resampled
    // (a sub-pixel blur of a picture that is not stretched helps nobody).
    if (pic) {
        const float w = (r.u1 - r.u0) * static_cast<float>(pic->width),
                    h = (r.v1 - r.v0) * static_cast<float>(pic->height);
        if (std::fabs((r.x1 - r.x0) - w) < 0.01f && std::fabs((r.y1 - r.y0) - h) < 0.01f) {
            const float x = std::round(r.x0), y = std::round(r.y0);
            r.x1 = x + (r.x1 - r.x0), r.y1 = y + (r.y1 - r.y0), r.x0 = x, r.y0 = y;
        }
    }
    const int px0 = std::max(FirstCentre(r.x0), clip.x0), px1 = std::min(FirstCentre(r.x1), clip.x1);
    const int py0 = std::max(FirstCentre(r.y0), clip.y0), py1 = std::min(FirstCentre(r.y1), clip.y1);
    if (px0 >= px1 || py0 >= py1) return;
    const int w = px1 - px0;
    if (!pic) {
        const uint32_t c = r.tint.Solid();
        for (int y = py0; y < py1; ++y) {
            uint32_t* d = target.pixels + static_cast<size_t>(y) * target.pitch + px0;
            BlendSolid(d, w, c);
        }
        return;
    }
    // A stretched draw made before the same way: its scaled pixels are kept. A draw cut by the clip is
    // the same draw only at the same place.
    const bool cut = px0 != FirstCentre(r.x0) || py0 != FirstCentre(r.y0) || px1 != FirstCentre(r.x1) ||
                     py1 != FirstCentre(r.y1);
    const float key[12] = {r.x0 - static_cast<float>(px0),
                           r.y0 - static_cast<float>(py0),
                           r.x1 - static_cast<float>(px0),
                           r.y1 - static_cast<float>(py0),
                           r.u0,
                           r.v0,
                           r.u1,
                           r.v1,
                           static_cast<float>(w),
                           static_cast<float>(py1 - py0),
                           cut ? static_cast<float>(px0) : -1.0f,
                           cut ? static_cast<float>(py0) : -1.0f};
    const long long area = static_cast<long long>(w) * (py1 - py0);
    const bool keepable = area >= SoftwareRaster::kKeepScaledArea && area <= SoftwareRaster::kKeepScaledMax;
    static uint64_t uses = 0;
    ++uses;
    if (keepable)
        for (Picture::Scaled& k : pic->scaled)
            if (std::memcmp(k.key, key, sizeof key) == 0) {
                k.used = uses;
                for (int y = py0; y < py1; ++y)
                    BlendRow(target.pixels + static_cast<size_t>(y) * target.pitch + px0,
                             k.pixels.data() + static_cast<size_t>(y - py0) * w, w, r.tint, pic->opaque);
                return;
            }
    Samples(px0, w, r.x0, r.x1, r.u0, r.u1, pic->width, smooth, t_xi, t_xf);
    Samples(py0, py1 - py0, r.y0, r.y1, r.v0, r.v1, pic->height, smooth, t_yi, t_yf);
    bool straight = true;  // one texel per pixel, in order: the rows are plain copies
    for (int i = 0; i < w && straight; ++i) straight = t_xf[i] == 0 && t_xi[i] == t_xi[0] + i;
    std::vector<uint32_t>* keep = nullptr;
    if (keepable && !straight) {
        // The least recently used entries make room, the picture's own first, then any picture's.
        size_t held = static_cast<size_t>(area);
        for (const Picture::Scaled& k : pic->scaled) held += k.pixels.size();
        while (!pic->scaled.empty() && held > SoftwareRaster::kKeepScaledPixels) {
            auto oldest = std::min_element(
                pic->scaled.begin(), pic->scaled.end(),
                [](const Picture::Scaled& p, const Picture::Scaled& q) { return p.used < q.used; });
            held -= oldest->pixels.size();
            Forget(*pic, oldest);
        }
        if (pic->scaled.size() >= SoftwareRaster::kKeepScaled) {
            Forget(*pic, std::min_element(pic->scaled.begin(), pic->scaled.end(),
                                          [](const Picture::Scaled& p, const Picture::Scaled& q) {
                                              return p.used < q.used;
                                          }));
        }
        while (g_keptPixels + static_cast<size_t>(area) > SoftwareRaster::kKeepScaledTotal &&
               ForgetOldest()) {
        }
        if (pic->scaled.empty()) g_keepers.push_back(pic);
        Picture::Scaled* slot = &pic->scaled.emplace_back();
        std::memcpy(slot->key, key, sizeof key);
        slot->used = uses;
        keep = &slot->pixels;
        keep->resize(static_cast<size_t>(w) * (py1 - py0));
        keep->shrink_to_fit();
        g_keptPixels += keep->size();
    }
    // Separable: each source row the draw reaches is resampled across once, then output rows blend
    // two of those.
    const int firstRow = std::min(t_yi.front(), t_yi.back());
    const int lastRow = std::min(std::max(t_yi.front(), t_yi.back()) + 1, pic->height - 1);
    const int rows = lastRow - firstRow + 1;
    // A large draw keeps its source rows resampled across (the picture's height of rows, not the
    // draw's), so the next frame only blends rows.
    std::vector<uint32_t>* acrossRows = &t_rows;
    std::vector<char>* acrossMade = nullptr;
    bool fresh = true;
    if (!straight && area > SoftwareRaster::kKeepScaledMax && pic->opaque) {
        if (!pic->across) pic->across = std::make_unique<Picture::Across>();
        Picture::Across& a = *pic->across;
        const float akey[6] = {r.x0 - static_cast<float>(px0),
                               r.x1 - static_cast<float>(px0),
                               r.u0,
                               r.u1,
                               static_cast<float>(w),
                               static_cast<float>(firstRow * 65536 + rows)};
        fresh = std::memcmp(a.key, akey, sizeof akey) != 0;
        std::memcpy(a.key, akey, sizeof akey);
        acrossRows = &a.rows;
        acrossMade = &a.made;
    }
    // Any other draw blends its rows in order, two neighbouring source rows at a time: it needs only two
    // of them resampled, in two slots by the row's parity, not a picture's height of rows.
    const bool twoRows = acrossRows == &t_rows;
    int slotRow[2] = {-1, -1};
    if (!straight && fresh) {
        if (twoRows) {
            t_rows.resize(static_cast<size_t>(2) * w);
        } else {
            acrossRows->resize(static_cast<size_t>(rows) * w);
            acrossMade->assign(static_cast<size_t>(rows), 0);
        }
    }
    auto across = [&](int iy) -> const uint32_t* {
        if (straight) return pic->pixels.data() + static_cast<size_t>(iy) * pic->width + t_xi[0];
        if (twoRows) {
            const int slot = iy & 1;
            uint32_t* row = t_rows.data() + static_cast<size_t>(slot) * w;
            if (slotRow[slot] != iy) {
                ResampleRow(*pic, iy, t_xi, t_xf, row);
                slotRow[slot] = iy;
            }
            return row;
        }
        uint32_t* row = acrossRows->data() + static_cast<size_t>(iy - firstRow) * w;
        if (!(*acrossMade)[static_cast<size_t>(iy - firstRow)]) {
            ResampleRow(*pic, iy, t_xi, t_xf, row);
            (*acrossMade)[static_cast<size_t>(iy - firstRow)] = 1;
        }
        return row;
    };
    t_row.resize(w);
    for (int y = py0; y < py1; ++y) {
        const int iy = t_yi[y - py0], fy = t_yf[y - py0];
        uint32_t* d = target.pixels + static_cast<size_t>(y) * target.pitch + px0;
        const uint32_t* src = across(iy);
        if (fy && !keep && pic->opaque && r.tint.identity) {
            LerpRows(src, across(iy + 1), static_cast<uint32_t>(fy), w, d);  // opaque: straight in
            continue;
        }
        if (fy) {
            uint32_t* out = keep ? keep->data() + static_cast<size_t>(y - py0) * w : t_row.data();
            LerpRows(src, across(iy + 1), static_cast<uint32_t>(fy), w, out);
            src = out;
        } else if (keep) {
            std::memcpy(keep->data() + static_cast<size_t>(y - py0) * w, src, static_cast<size_t>(w) * 4);
        }
        BlendRow(d, src, w, r.tint, pic->opaque);
    }
}

// Two triangles (a b c) (a c d) over an axis-aligned rectangle with one colour and texture coordinates
// that follow the axes.
bool AsRect(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawVertex& d,
            const SoftwareRaster::Mapping& map, RectDraw& out) {
    if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return false;
    constexpr float e = 1e-3f;
    auto same = [](float p, float q) { return std::fabs(p - q) <= e; };
    const bool rowsFirst = same(a.pos.y, b.pos.y) && same(b.pos.x, c.pos.x) && same(c.pos.y, d.pos.y) &&
                           same(d.pos.x, a.pos.x) && same(a.uv.y, b.uv.y) && same(b.uv.x, c.uv.x) &&
                           same(c.uv.y, d.uv.y) && same(d.uv.x, a.uv.x);
    const bool colsFirst = same(a.pos.x, b.pos.x) && same(b.pos.y, c.pos.y) && same(c.pos.x, d.pos.x) &&
                           same(d.pos.y, a.pos.y) && same(a.uv.x, b.uv.x) && same(b.uv.y, c.uv.y) &&
                           same(c.uv.x, d.uv.x) && same(d.uv.y, a.uv.y);
    if (!rowsFirst && !colsFirst) return false;
    // a and c are opposite corners either way.
    const bool aLeft = a.pos.x <= c.pos.x, aTop = a.pos.y <= c.pos.y;
    const DrawVertex& l = aLeft ? a : c;
    const DrawVertex& rr = aLeft ? c : a;
    const DrawVertex& t = aTop ? a : c;
    const DrawVertex& bt = aTop ? c : a;
    out.x0 = l.pos.x * map.scale + map.offset.x, out.x1 = rr.pos.x * map.scale + map.offset.x;
    out.y0 = t.pos.y * map.scale + map.offset.y, out.y1 = bt.pos.y * map.scale + map.offset.y;
    out.u0 = l.uv.x, out.u1 = rr.uv.x, out.v0 = t.uv.y, out.v1 = bt.uv.y;
    if (out.x1 - out.x0 < e || out.y1 - out.y0 < e) return false;
    out.tint = Tint::Of(a.color);
    return true;
}

// ---- triangles ----

struct V {
    float x, y, u, v;
    Color c;
};

// Where the edge p-q crosses the row centre y. The two ends are put in one order first, so triangles that
// share the edge compute exactly the same crossing.
inline float EdgeX(const V& p, const V& q, float y) {
    const bool pFirst = p.y < q.y || (p.y == q.y && p.x <= q.x);
    const V& s = pFirst ? p : q;
    const V& t = pFirst ? q : p;
    return s.x + (y - s.y) * (t.x - s.x) / (t.y - s.y);
}

void DrawTriangle(const Target& target, const Clip& clip, V p0, V p1, V p2, const Picture* pic) {
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(det) < 1e-6f) return;
    // Plane gradients of every attribute.
    auto grad = [&](float a0, float a1, float a2, float& ddx, float& ddy) {
        ddx = ((a1 - a0) * (p2.y - p0.y) - (a2 - a0) * (p1.y - p0.y)) / det;
        ddy = ((a2 - a0) * (p1.x - p0.x) - (a1 - a0) * (p2.x - p0.x)) / det;
    };
    const bool uniform = p0.c == p1.c && p0.c == p2.c;
    float dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
    float dc[4][2] = {};
    if (pic) {
        grad(p0.u, p1.u, p2.u, dudx, dudy);
        grad(p0.v, p1.v, p2.v, dvdx, dvdy);
    }
    if (!uniform) {
        grad(p0.c.r, p1.c.r, p2.c.r, dc[0][0], dc[0][1]);
        grad(p0.c.g, p1.c.g, p2.c.g, dc[1][0], dc[1][1]);
        grad(p0.c.b, p1.c.b, p2.c.b, dc[2][0], dc[2][1]);
        grad(p0.c.a, p1.c.a, p2.c.a, dc[3][0], dc[3][1]);
    }
    const V o = p0;  // the gradients' origin
    // Sort by y for the spans.
    if (p1.y < p0.y) std::swap(p0, p1);
    if (p2.y < p0.y) std::swap(p0, p2);
    if (p2.y < p1.y) std::swap(p1, p2);
    const int y0 = std::max(FirstCentre(p0.y), clip.y0), y1 = std::min(FirstCentre(p2.y), clip.y1);
    const Tint tint = Tint::Of(o.c);
    const uint32_t solid = tint.Solid();
    const float uMax = pic ? static_cast<float>(pic->width) - 1e-3f : 0;
    const float vMax = pic ? static_cast<float>(pic->height) - 1e-3f : 0;
    for (int y = y0; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xa = EdgeX(p0, p2, yc);
        const float xb = yc < p1.y ? EdgeX(p0, p1, yc) : EdgeX(p1, p2, yc);
        const int x0 = std::max(FirstCentre(std::min(xa, xb)), clip.x0);
        const int x1 = std::min(FirstCentre(std::max(xa, xb)), clip.x1);
        if (x0 >= x1) continue;
        uint32_t* d = target.pixels + static_cast<size_t>(y) * target.pitch;
        const float fx = static_cast<float>(x0) + 0.5f - o.x, fy = yc - o.y;
        if (!pic && uniform) {
            BlendSolid(d + x0, x1 - x0, solid);
            continue;
        }
        float u = 0, v = 0;
        if (pic) {
            u = (o.u + dudx * fx + dudy * fy) * static_cast<float>(pic->width);
            v = (o.v + dvdx * fx + dvdy * fy) * static_cast<float>(pic->height);
        }
        const float su = dudx * static_cast<float>(pic ? pic->width : 0);
        const float sv = dvdx * static_cast<float>(pic ? pic->height : 0);
        if (uniform) {
            // Texels gathered in 16.16 fixed point (nearest), then tinted and blended as a row.
            const int n = x1 - x0;
            t_span.resize(static_cast<size_t>(n));
            const int64_t fu = static_cast<int64_t>(std::clamp(u, 0.0f, uMax) * 65536.0f);
            const int64_t fv = static_cast<int64_t>(std::clamp(v, 0.0f, vMax) * 65536.0f);
            const int64_t du = static_cast<int64_t>(su * 65536.0f), dv = static_cast<int64_t>(sv * 65536.0f);
            const int64_t maxU = int64_t{pic->width} * 65536 - 1, maxV = int64_t{pic->height} * 65536 - 1;
            const uint32_t* texels = pic->pixels.data();
            const int pw = pic->width;
            const int64_t lastU = fu + du * (n - 1), lastV = fv + dv * (n - 1);
            if (lastU >= 0 && lastU <= maxU && lastV >= 0 && lastV <= maxV) {
                // Both ends inside the picture, so is every texel between them.
                int64_t cu = fu, cv = fv;
                for (int i = 0; i < n; ++i, cu += du, cv += dv)
                    t_span[static_cast<size_t>(i)] = texels[static_cast<size_t>(cv >> 16) * pw + (cu >> 16)];
            } else {
                for (int i = 0; i < n; ++i) {
                    const int64_t cu = std::clamp<int64_t>(fu + du * i, 0, maxU);
                    const int64_t cv = std::clamp<int64_t>(fv + dv * i, 0, maxV);
                    t_span[static_cast<size_t>(i)] = texels[static_cast<size_t>(cv >> 16) * pw + (cu >> 16)];
                }
            }
            BlendRow(d + x0, t_span.data(), n, tint, pic->opaque);
            continue;
        }
        float c[4] = {o.c.r + dc[0][0] * fx + dc[0][1] * fy, o.c.g + dc[1][0] * fx + dc[1][1] * fy,
                      o.c.b + dc[2][0] * fx + dc[2][1] * fy, o.c.a + dc[3][0] * fx + dc[3][1] * fy};
        for (int x = x0; x < x1; ++x, u += su, v += sv) {
            const Tint t = Tint::Of(Color{c[0], c[1], c[2], c[3]});
            uint32_t s = t.Solid();
            if (pic) {
                const int iu = static_cast<int>(std::clamp(u, 0.0f, uMax));
                const int iv = static_cast<int>(std::clamp(v, 0.0f, vMax));
                s = t.Apply(pic->pixels[static_cast<size_t>(iv) * pic->width + iu]);
            }
            d[x] = Over(s, d[x]);
            for (int k = 0; k < 4; ++k) c[k] += dc[k][0];
        }
    }
}
}  // namespace

size_t SoftwareRaster::keptPixels() {
    return g_keptPixels;
}

SoftwareRaster::Picture::~Picture() {
    while (!scaled.empty()) Forget(*this, scaled.begin());
}

std::unique_ptr<SoftwareRaster::Picture> SoftwareRaster::Picture::FromRGBA(int width, int height,
                                                                           const uint8_t* rgba) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    return FromRGBA(width, height, std::vector<uint8_t>(rgba, rgba + bytes));
}

std::unique_ptr<SoftwareRaster::Picture> SoftwareRaster::Picture::FromRGBA(int width, int height,
                                                                           std::vector<uint8_t> rgba) {
    auto pic = std::make_unique<Picture>();
    pic->width = width;
    pic->height = height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    pic->pixels.Adopt(std::move(rgba));
    bool opaque = true;
    uint32_t* px = pic->pixels.data();
    for (size_t i = 0; i < pic->pixels.size(); ++i) {
        // Each pixel's four bytes are read before its word is written over them.
        uint8_t c[4];
        std::memcpy(c, px + i, 4);
        const uint32_t r = c[0], g = c[1], b = c[2], a = c[3];
        opaque &= a == 255;
        px[i] = Scale255(0xFF000000u | r << 16 | g << 8 | b, a) | a << 24;
    }
    pic->opaque = opaque;
    return pic;
}

void SoftwareRaster::Fill(const Target& target, const Clip& clip, Color color) {
    Tint t = Tint::Of(color.WithAlpha(1));
    const uint32_t c = t.Solid();
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint32_t* d = target.pixels + static_cast<size_t>(y) * target.pitch;
        std::fill(d + clip.x0, d + clip.x1, c);
    }
}

bool SoftwareRaster::CoversOpaque(const Clip& clip, const Mapping& map, const DrawBatch& first,
                                  const Picture* picture) {
    if (!picture || !picture->opaque || first.indices.size() != 6 || first.vertices.size() != 4) return false;
    const auto& v = first.vertices;
    const auto& i = first.indices;
    if (i[0] != i[3] || i[2] != i[4]) return false;
    RectDraw r{};
    if (!AsRect(v[i[0]], v[i[1]], v[i[2]], v[i[5]], map, r) || !r.tint.identity) return false;
    return FirstCentre(r.x0) <= clip.x0 && FirstCentre(r.y0) <= clip.y0 && FirstCentre(r.x1) >= clip.x1 &&
           FirstCentre(r.y1) >= clip.y1;
}

void SoftwareRaster::DrawBatchOf(const Target& target, const Clip& clip, const Mapping& map,
                                 const DrawBatch& batch, Picture* picture, bool smooth) {
    const auto& vs = batch.vertices;
    // Without indices the vertices are the triangles in order.
    thread_local std::vector<int> inOrder;
    if (batch.indices.empty()) {
        inOrder.resize(vs.size());
        for (size_t i = 0; i < vs.size(); ++i) inOrder[i] = static_cast<int>(i);
    }
    const auto& is = batch.indices.empty() ? inOrder : batch.indices;
    const int n = static_cast<int>(is.size());
    auto vert = [&](int k) {
        const DrawVertex& dv = vs[static_cast<size_t>(is[k])];
        return V{dv.pos.x * map.scale + map.offset.x, dv.pos.y * map.scale + map.offset.y, dv.uv.x, dv.uv.y,
                 dv.color};
    };
    for (int k = 0; k + 2 < n;) {
        bool bad = false;
        for (int j = 0; j < 3; ++j) bad |= is[k + j] < 0 || static_cast<size_t>(is[k + j]) >= vs.size();
        if (bad) {
            k += 3;
            continue;
        }
        if (k + 5 < n && is[k + 3] == is[k] && is[k + 4] == is[k + 2] && is[k + 5] >= 0 &&
            static_cast<size_t>(is[k + 5]) < vs.size()) {
            RectDraw r{};
            if (AsRect(vs[is[k]], vs[is[k + 1]], vs[is[k + 2]], vs[is[k + 5]], map, r)) {
                DrawRect(target, clip, r, picture, smooth);
                k += 6;
                continue;
            }
        }
        DrawTriangle(target, clip, vert(k), vert(k + 1), vert(k + 2), picture);
        k += 3;
    }
}
