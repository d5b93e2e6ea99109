#include "textutil/capped_text.h"

#include <utility>

#include "js/text.h"

namespace tarnid {

void CappedText::append(std::string_view piece) {
    std::size_t taken = 0;
    while (taken < piece.size() && !over()) {
        const std::size_t n = code_point_at(piece, taken).bytes;
        units_ += n == 4 ? 2 : 1;  // four UTF-8 bytes make a surrogate pair
        taken += n;
    }
    held_.append(piece.substr(0, taken));
}

std::optional<std::string> CappedText::finish(std::uint64_t keep_units, std::string_view marker) && {
    if (!over()) return std::move(held_);
    // The held text runs past unit `keep_units`, so its cut equals the whole text's.
    const std::optional<std::string_view> kept = utf16_prefix(held_, keep_units);
    if (!kept) return std::nullopt;
    std::string out;
    out.reserve(kept->size() + marker.size());
    out.append(*kept).append(marker);
    return out;
}

}  // namespace tarnid
