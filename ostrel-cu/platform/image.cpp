/*
 * Makes solid bitmaps and crops them, working in whole pixels with rows from the top. A crop first
 * rounds its rectangle outwards with CGRectIntegral, then clamps it to the image and copies one
 * row at a time.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Negative sizes give an empty image. The colour is 0xRRGGBB and always fully opaque, so 0x336699
// gives bytes 0x33, 0x66, 0x99, 255.
Image makeImage(int width, int height, std::uint32_t rgb) {
    Image image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<std::uint8_t>(rgb >> 16);
        image.rgba[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        image.rgba[i + 2] = static_cast<std::uint8_t>(rgb);
        image.rgba[i + 3] = 255;
    }
    return image;
}

Rect CGRectIntegral(const Rect& rect) {
    // An empty rectangle comes back unchanged. Otherwise x 1.2 with width 2.5 (maxX 3.7) becomes x
    // 1 with width 3.
    if (rect.isEmpty()) return rect;
    const double x0 = std::floor(rect.minX());
    const double y0 = std::floor(rect.minY());
    const double x1 = std::ceil(rect.maxX());
    const double y1 = std::ceil(rect.maxY());
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<Image> CGImageCreateWithImageInRect(const Image& image, const Rect& rect) {
    const Rect whole = CGRectIntegral(rect);
    // Non-finite edges are rejected before they are cast to integers below.
    if (whole.isEmpty() || !std::isfinite(whole.minX()) || !std::isfinite(whole.minY()) ||
        !std::isfinite(whole.maxX()) || !std::isfinite(whole.maxY())) {
        return std::nullopt;
    }
    // For example, a 100 by 50 image with rect (-10.5, 40, 30, 20) gives the integral rect (-11,
    // 40) to (20, 60). Clamping that to the image gives a 20 by 10 crop starting at (0, 40).
    const double x0 = std::max(whole.minX(), 0.0);
    const double y0 = std::max(whole.minY(), 0.0);
    const double x1 = std::min(whole.maxX(), static_cast<double>(image.width));
    const double y1 = std::min(whole.maxY(), static_cast<double>(image.height));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    Image crop;
    crop.width = static_cast<int>(x1 - x0);
    crop.height = static_cast<int>(y1 - y0);
    crop.rgba.resize(static_cast<std::size_t>(crop.width) * static_cast<std::size_t>(crop.height) * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(crop.width) * 4;
    for (int row = 0; row < crop.height; ++row) {
        const std::size_t from =
            (static_cast<std::size_t>(y0 + row) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x0)) * 4;
        std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    crop.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes));
    }
    return crop;
}

}  // namespace platform
