// The game's small pictures that are not tubes, buttons or backgrounds: the water band, the pouring
// stream, the surface wave, the water-drop currency icon, the tutorial hand, particles and the logo.
// White pictures are meant to be tinted by the palette colour when drawn.
#pragma once
#include "art/PixelImage.h"

class Pictures {
public:
    // One water band, white, 8 x 64 px for one unit of height: soft vertical shading, and with
    // `surfaceLine` a lighter 3 px line at the top. Stretched to the band's drawn size.
    static PixelImage WaterBand(bool surfaceLine);
    // The gloss on the water's surface, white, 8 x 32 px: a bright line along the top rows and a soft
    // light fading out below it. Drawn hanging from the surface over the top colour.
    static PixelImage WaterGloss();
    // The pouring stream, white, 16 x 64 px, soft edges, tiles vertically (drawn 0.08 units wide).
    static PixelImage Stream();
    // The surface wave, white, 1.6 x 0.32 units at 100 px per unit. Two crests that tile sideways;
    // the water surface is 0.12 units above the bottom edge and the part below it is solid.
    static PixelImage Wave();
    static constexpr float kWaveWidth = 1.6f, kWaveHeight = 0.32f, kWaveSurface = 0.12f;

    // The water-drop currency: a blue drop with a highlight, `size` px square.
    static PixelImage WaterDrop(int size);
    // A white pointing hand with a dark outline, index finger up; the fingertip is at (0.5, 0.06) of
    // the picture (fractions of width and height from the top-left).
    static PixelImage Hand(int size);
    // A four-pointed sparkle with a soft glow, white.
    static PixelImage Sparkle(int size);
    // A round soft glow dot, white (bubbles, trails).
    static PixelImage Glow(int size);
    // The cork that closes a finished tube: a slightly tapered plug of warm cork with a lighter top,
    // kCorkSize world units at `pixelsPerUnit`; its seat (where the glass mouth grips it) is kCorkSeat
    // units above the picture's bottom edge.
    static PixelImage Cork(float pixelsPerUnit);
    static constexpr float kCorkWidth = 1.2f, kCorkHeight = 0.68f, kCorkSeat = 0.30f;
    // A soft diagonal band of light, white, `w` x `h` px: the glint that runs over a finished tube.
    static PixelImage Glint(int w, int h);
    // A confetti piece, white with a little shading, `w` x `h` px.
    static PixelImage Confetti(int w, int h);
    // Loading-screen logo: three stylised tubes, one pouring, above a rounded title plate on which the
    // game's title text is drawn by the interface. The plate spans TitleArea() of the picture.
    static PixelImage Logo(int w, int h);
    // Title plate rectangle as fractions of the logo picture: x, y (from the top-left), width, height.
    struct Area {
        float x, y, w, h;
    };
    static Area TitleArea();
};
