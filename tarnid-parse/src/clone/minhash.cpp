#include "clone/minhash.h"

#include <cstring>
#include <string>

#include "wyhash.h"

namespace tarnid {

std::uint32_t shingle_hash(std::string_view t0, std::string_view t1, std::string_view t2) {
    const std::size_t n = t0.size() + t1.size() + t2.size() + 2;
    // Tokens are short (placeholders, punctuation, keywords): the stack buffer nearly always fits.
    char local[128];
    std::string heap;
    char* p = local;
    if (n > sizeof local) {
        heap.resize(n);
        p = heap.data();
    }
    char* w = p;
    const auto put = [&w](std::string_view t) {
        if (!t.empty()) std::memcpy(w, t.data(), t.size());
        w += t.size();
    };
    put(t0);
    *w++ = '\0';
    put(t1);
    *w++ = '\0';
    put(t2);
    return static_cast<std::uint32_t>(wyhash_bytes(std::string_view(p, n)));
}

MinhashValues minhash_signature(const MinhashSeeds& seeds, std::span<const std::string_view> tokens) {
    MinhashValues slots;
    slots.fill(0xFFFFFFFFu);
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        const std::uint32_t h = shingle_hash(tokens[i], tokens[i + 1], tokens[i + 2]);
        for (std::size_t j = 0; j < slots.size(); ++j) {
            const std::uint32_t x = minhash_mix(h, seeds[j]);
            if (x < slots[j]) slots[j] = x;
        }
    }
    return slots;
}

}  // namespace tarnid
