// Pixel access, compositing and the uncompressed PNG writer of the art layer's pictures.
#include "art/PixelImage.h"

#include <array>
#include <cstdio>

namespace {
// Clamping comes before the cast because converting an out-of-range float to uint8_t is undefined.
// Adding 0.5 turns the cast's truncation into rounding, so 0.5 becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Built once, on the first call. Each entry is what eight single-bit steps do to one byte value,
// which lets Crc take a whole byte per lookup.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Returns the running register without the final inversion, so PutChunk has to XOR the result with
// 0xffffffff.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xffffffffu) {
    const auto& t = CrcTable();
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// Most significant byte first, the order PNG uses for its integers and zlib for its Adler-32.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// `type` must hold at least four characters; exactly four are copied.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    PutU32(out, static_cast<uint32_t>(body.size()));
    // Taken after the length is written: the CRC covers the type and body but not the length, and
    // the length counts the body alone.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32(out, Crc(out.data() + start, out.size() - start) ^ 0xffffffffu);
}
}  // namespace

PixelImage::PixelImage(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // Widening to size_t before multiplying keeps the byte count from overflowing int. Negative
    // sizes were already clamped to 0, which leaves an empty buffer that Contains never lets
    // anyone index.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    Fill(fill);
}

Color PixelImage::Get(int x, int y) const {
    if (!Contains(x, y)) return Color::Clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void PixelImage::Set(int x, int y, Color c) {
    if (!Contains(x, y)) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void PixelImage::Blend(int x, int y, Color c, float coverage) {
    if (!Contains(x, y)) return;
    const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // A pixel with zero alpha has no meaningful colour, so it is replaced, not mixed in.
    if (sa >= 1.0f || p[3] == 0) {
        // Nothing underneath shows through: a plain write.
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(sa);
        return;
    }
    // Straight alpha needs the mixed colour divided by the resulting alpha. Source alpha 0.5 over
    // a stored alpha of about 0.5 gives about 0.75, with the source weighing two thirds and the
    // old colour one third.
    constexpr float kInv = 1.0f / 255.0f;
    const float da = p[3] * kInv;
    const float oa = sa + da * (1.0f - sa);
    // sa is above 0 here, so oa is too and the division is defined.
    const float inv = 1.0f / oa;
    // kd carries the extra 1/255 because it multiplies stored bytes, while ks multiplies colours
    // already in 0..1.
    const float ks = sa * inv, kd = da * (1.0f - sa) * inv * kInv;
    p[0] = ToByte(c.r * ks + p[0] * kd);
    p[1] = ToByte(c.g * ks + p[1] * kd);
    p[2] = ToByte(c.b * ks + p[2] * kd);
    p[3] = ToByte(oa);
}

void PixelImage::Erase(int x, int y, float amount) {
    if (!Contains(x, y)) return;
    // The + 3 selects the alpha byte; the colour bytes stay as they were.
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
    *p = ToByte(*p / 255.0f * (1.0f - std::clamp(amount, 0.0f, 1.0f)));
}

void PixelImage::Fill(Color c) {
    const uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int k = 0; k < 4; ++k) rgba[i + k] = b[k];
    }
}

// Blend drops whatever falls outside this picture, so x and y may be negative or run past the
// edges.
void PixelImage::Draw(const PixelImage& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.height; ++sy) {
        for (int sx = 0; sx < src.width; ++sx) Blend(x + sx, y + sy, src.Get(sx, sy), opacity);
    }
}

// Works on a copy. A white pixel takes on exactly the tint, and factors above 1 saturate at 255 in
// ToByte.
PixelImage PixelImage::Tinted(Color c) const {
    PixelImage out = *this;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i + 0] = ToByte(out.rgba[i + 0] / 255.0f * c.r);
        out.rgba[i + 1] = ToByte(out.rgba[i + 1] / 255.0f * c.g);
        out.rgba[i + 2] = ToByte(out.rgba[i + 2] / 255.0f * c.b);
        out.rgba[i + 3] = ToByte(out.rgba[i + 3] / 255.0f * c.a);
    }
    return out;
}

// An empty picture gives 0.
float PixelImage::MaxAlpha() const {
    uint8_t m = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) m = std::max(m, rgba[i]);
    return m / 255.0f;
}

std::vector<uint8_t> PixelImage::EncodePng() const {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, static_cast<uint32_t>(width));
    PutU32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", ihdr);

    // Raw scanlines, each led by filter type 0 (none).
    std::vector<uint8_t> raw;
    const size_t stride = static_cast<size_t>(width) * 4;
    // One extra byte per row for the filter type: an 8 x 64 picture needs (32 + 1) * 64 = 2112
    // bytes.
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride);
    }

    // zlib stream of stored deflate blocks (at most 65535 bytes each) and the Adler-32 of the raw data.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, since a deflate stream needs a final block even when there is
    // no data. 70000 bytes become a block of 65535 and a last one of 4465.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        // Bit 0 marks the final block and the zero type bits mean "stored". Stored data ends on a
        // byte boundary, so each header can start with a whole byte.
        z.push_back(last ? 1 : 0);
        // The length and then its complement go low byte first, unlike the integers written by
        // PutU32.
        z.push_back(static_cast<uint8_t>(n & 0xff));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n & 0xff));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Runs over the raw scanlines, filter bytes included, not over the deflate blocks. Reducing at
    // every step keeps both sums within 16 bits, so they pack into one word.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(z, (b << 16) | a);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

bool PixelImage::WritePng(const std::string& path) const {
    if (Empty()) return false;
    const std::vector<uint8_t> bytes = EncodePng();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is evaluated first so that the file is closed even after a short write; buffered data
    // may also fail only at this point.
    return std::fclose(f) == 0 && ok;
}

PixelImage PixelImage::Scaled(int w, int h) const {
    PixelImage out(w, h);
    // Without source pixels there is nothing to sample, so the result stays at its clear fill.
    if (Empty() || w <= 0 || h <= 0) return out;
    for (int y = 0; y < h; ++y) {
        // Lines up pixel centres, not corners. Enlarging 2 rows to 4 samples rows -0.25, 0.25,
        // 0.75 and 1.25, and the clamp pulls the outer two to 0 and 1.
        const float sy = std::clamp((y + 0.5f) * height / h - 0.5f, 0.0f, height - 1.0f);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, height - 1);
        const float fy = sy - y0;
        for (int x = 0; x < w; ++x) {
            const float sx = std::clamp((x + 0.5f) * width / w - 0.5f, 0.0f, width - 1.0f);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, width - 1);
            const float fx = sx - x0;
            const Color top = Color::Lerp(Get(x0, y0), Get(x1, y0), fx);
            const Color bottom = Color::Lerp(Get(x0, y1), Get(x1, y1), fx);
            out.Set(x, y, Color::Lerp(top, bottom, fy));
        }
    }
    return out;
}
