// Colour science for checking the water palette: sRGB <-> linear, CIELAB, CIEDE2000, and the
// Machado, Oliveira and Fernandes (2009) simulation of the common colour-vision deficiencies.
#pragma once
#include "art/VisionType.h"
#include "engine/Math.h"

class ColorVision {
public:
    static float SrgbToLinear(float v);
    static float LinearToSrgb(float v);
    // How a colour looks to a dichromat (severity 1.0), computed in linear RGB and clamped to the gamut.
    static Color Simulate(Color c, VisionType type);
    // CIELAB (D65 white) of an sRGB colour: x = L*, y = a*, z = b*.
    static Vec3 ToLab(Color c);
    // Back from CIELAB to sRGB, clamped to the gamut.
    static Color FromLab(Vec3 lab);
    static float DeltaE76(Vec3 lab1, Vec3 lab2);
    static float DeltaE2000(Vec3 lab1, Vec3 lab2);
    // CIEDE2000 difference of two sRGB colours as seen with the given vision.
    static float Difference(Color a, Color b, VisionType type);
    static const char* Name(VisionType type);
};
