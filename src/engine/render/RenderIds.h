#pragma once
#include <cstdint>

namespace bb {

// Ids for meshes, textures and render targets: one counter for all, starting at 1, so a GPU cache
// entry can never be mistaken for a newer resource that took a freed one's address.
uint64_t NextRenderId();

} // namespace bb
