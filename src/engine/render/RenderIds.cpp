/*
 * Hands out ids from one atomic counter, so no two match.
 */
#include "engine/render/RenderIds.h"

#include <atomic>

namespace bb {

uint64_t NextRenderId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace bb
