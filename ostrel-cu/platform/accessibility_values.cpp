/*
 * Builds a range value from whole numbers and reads a point or size back out. The read fails and
 * leaves the output untouched unless the value's type tag matches.
 */
#include "accessibility.h"

namespace platform {

AXValue AXValueCreateRange(long location, long length) {
    return AXValue{kAXValueCFRangeType, static_cast<double>(location), static_cast<double>(length)};
}

bool AXValueGetPoint(const AXValue& value, Point& point) {
    if (value.type != kAXValueCGPointType) return false;
    point = Point{value.first, value.second};
    return true;
}

bool AXValueGetSize(const AXValue& value, Size& size) {
    if (value.type != kAXValueCGSizeType) return false;
    size = Size{value.first, value.second};
    return true;
}

}  // namespace platform
