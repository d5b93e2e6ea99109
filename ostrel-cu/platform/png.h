#pragma once
// PNG encoding of a bitmap (NSBitmapImageRep's PNG representation, no properties).
#include <cstdint>
#include <optional>
#include <vector>

#include "image.h"

namespace platform {

// None when the image cannot be encoded (an empty image included).
std::optional<std::vector<std::uint8_t>> pngRepresentation(const Image& image);

}  // namespace platform
