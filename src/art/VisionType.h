// Kinds of colour vision the palette is checked for.
#pragma once

enum class VisionType { Normal, Deuteranopia, Protanopia, Tritanopia };
