/*
 * Serves pieces from a free list first, then from the untouched end of the newest block, and
 * reserves a block only when both are empty. A freed piece holds the list's link in its own
 * memory, so it must not be written after Free. Nothing here locks.
 */
#include "detail/BlockPool.h"

#include <algorithm>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define BB_HUGE_PAGES 1
#endif

namespace bb::detail {

namespace {
// Blocks start on a cache line; pieces are rounded to the 16 bytes Bullet's objects want.
constexpr size_t kAlign = 64;
#ifdef BB_HUGE_PAGES
constexpr size_t kHugePage = size_t(2) << 20;
#endif
} // namespace

// A piece holds at least a pointer, for the link it stores when free; a size of 20 rounds up to
// 32.
BlockPool::BlockPool(size_t pieceSize, size_t piecesPerBlock)
    : pieceSize_((std::max(pieceSize, sizeof(Free_)) + 15) / 16 * 16),
      piecesPerBlock_(std::max<size_t>(1, piecesPerBlock)) {}

BlockPool::~BlockPool() {
    for (const Block& b : blocks_) {
#ifdef BB_HUGE_PAGES
        // Aligned delete must get the same alignment as the new that made the block.
        if (b.huge) {
            ::operator delete(b.memory, std::align_val_t(kHugePage));
            continue;
        }
#endif
        ::operator delete(b.memory, std::align_val_t(kAlign));
    }
}

void* BlockPool::Allocate() {
    ++inUse_;
    if (free_) {
        Free_* piece = free_;
        free_ = piece->next;
        return piece;
    }
    if (untouched_ == 0) {
        Block block{nullptr, piecesPerBlock_, false};
        size_t bytes = pieceSize_ * block.pieces;
#ifdef BB_HUGE_PAGES
        if (reserved_ >= kHugePage) {
            // Whole huge pages: 3 MB of pieces take 4 MB, and the piece count grows to fill them.
            bytes = (std::max(bytes, kHugePage) + kHugePage - 1) / kHugePage * kHugePage;
            block.pieces = bytes / pieceSize_;
            block.huge = true;
            block.memory = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(kHugePage)));
            madvise(block.memory, bytes, MADV_HUGEPAGE); // a hint: without it, plain pages
        }
#endif
        if (!block.memory) block.memory = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(kAlign)));
        blocks_.push_back(block);
        reserved_ += bytes;
        untouched_ = block.pieces;
    }
    // Pieces of a fresh block go out in address order.
    const Block& block = blocks_.back();
    // With 4 pieces, untouched_ runs from 4 to 1, giving indexes 0 to 3.
    return block.memory + (block.pieces - untouched_--) * pieceSize_;
}

void BlockPool::Free(void* piece) {
    if (!piece) return;
    --inUse_;
    auto* f = static_cast<Free_*>(piece);
    f->next = free_;
    free_ = f;
}

} // namespace bb::detail
