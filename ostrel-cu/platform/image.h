#pragma once
// Bitmap images (CGImage): 8-bit RGBA, rows top to bottom.
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry.h"

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

Image makeImage(int width, int height, std::uint32_t rgb);

// CGRectIntegral: the smallest rectangle of whole units that contains the rectangle.
Rect CGRectIntegral(const Rect& rect);
// CGImageCreateWithImageInRect: the part of the integral rectangle inside the image; none when
// nothing of it lies inside.
std::optional<Image> CGImageCreateWithImageInRect(const Image& image, const Rect& rect);

}  // namespace platform
