// Interface pictures made to measure: rounded buttons, round icon buttons, panels, progress bars and
// switches. Sizes are in pixels of the 1080-wide canvas; every picture fills its whole rectangle
// except where a margin is stated.
#pragma once
#include "art/ButtonColors.h"
#include "art/Icons.h"
#include "art/PixelImage.h"

class UiArt {
public:
    // Ready-made colour sets for the game's buttons.
    static ButtonColors Green();
    static ButtonColors Orange();
    static ButtonColors Blue();
    static ButtonColors Purple();
    static ButtonColors Grey();

    // Rounded rectangle button `w` x `h` px, corner `radius` px, face with a soft top-to-bottom shade,
    // a darker lip along the bottom (about 8% of the height) and a gleam along the top.
    static PixelImage Button(int w, int h, float radius, const ButtonColors& colors);
    // Round button `size` px across with a white icon; `iconScale` is the icon's share of the disc.
    static PixelImage IconButton(IconKind icon, int size, const ButtonColors& colors,
                                 float iconScale = 0.60f);
    // Small round badge (the video mark on help buttons, counters): disc, white ring, white icon.
    static PixelImage Badge(IconKind icon, int size, Color disc);
    // Panel with a soft shadow: the face is inset by PanelMargin(w, h) px on every side.
    static PixelImage Panel(int w, int h, float radius, Color face, Color border);
    static int PanelMargin(int w, int h);
    // The same with a chosen shadow margin (a small picture meant to be drawn sliced at a larger size).
    static PixelImage Panel(int w, int h, float radius, Color face, Color border, int margin);
    // The panel Panel(w, h, radius, face, border) makes, small, for drawing nine-sliced at w x h with
    // margins of `slice` pixels: those margins exactly as they are, and between them `band` columns and
    // rows of its middle. The middle changes only down the panel and smoothly, so the stretched band
    // shows it as the whole picture would, in a fraction of the memory.
    static PixelImage PanelSlices(int w, int h, float radius, Color face, Color border, int slice, int band);
    // Progress bar: a recessed track and a glossy fill, both `w` x `h` capsules. The fill is meant to be
    // revealed by clipping (showing its left part), not by stretching.
    static PixelImage ProgressTrack(int w, int h);
    static PixelImage ProgressFill(int w, int h, Color fill);
    // Soft light rays around a centre, fading out toward the edge (behind an unlocked item).
    static PixelImage Rays(int size, Color color, int count);
    // On/off switch for the settings screen.
    static PixelImage Switch(int w, int h, bool on);
};
