#include "detail/BlockPool.h"

#include <algorithm>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define BB_HUGE_PAGES 1
#endif

namespace bb::detail {

namespace {
#ifdef BB_HUGE_PAGES
// Blocks of whole huge pages where the kernel offers them on request: a crowd's bodies and pairs
// then sit in a few pages instead of thousands, and the step walking them at random misses the
// address translation caches far less. Pages are only backed once touched.
constexpr size_t kAlign = size_t(2) << 20;
#else
// Blocks start on a cache line; pieces are rounded to the 16 bytes Bullet's objects want.
constexpr size_t kAlign = 64;
#endif
} // namespace

BlockPool::BlockPool(size_t pieceSize, size_t piecesPerBlock)
    : pieceSize_((std::max(pieceSize, sizeof(Free_)) + 15) / 16 * 16),
      piecesPerBlock_(std::max<size_t>(1, piecesPerBlock)), blockBytes_(pieceSize_ * piecesPerBlock_) {
#ifdef BB_HUGE_PAGES
    piecesPerBlock_ = std::max(piecesPerBlock_, kAlign / pieceSize_);
    blockBytes_ = (pieceSize_ * piecesPerBlock_ + kAlign - 1) / kAlign * kAlign;
#endif
}

BlockPool::~BlockPool() = default;

void BlockPool::BlockDelete::operator()(std::byte* block) const {
    ::operator delete(block, std::align_val_t(kAlign));
}

void* BlockPool::Allocate() {
    ++inUse_;
    if (free_) {
        Free_* piece = free_;
        free_ = piece->next;
        return piece;
    }
    if (untouched_ == 0) {
        blocks_.emplace_back(static_cast<std::byte*>(::operator new(blockBytes_, std::align_val_t(kAlign))));
#ifdef BB_HUGE_PAGES
        madvise(blocks_.back().get(), blockBytes_, MADV_HUGEPAGE); // a hint: without it, plain pages
#endif
        untouched_ = piecesPerBlock_;
    }
    // Pieces of a fresh block go out in address order.
    return blocks_.back().get() + (piecesPerBlock_ - untouched_--) * pieceSize_;
}

void BlockPool::Free(void* piece) {
    if (!piece) return;
    --inUse_;
    auto* f = static_cast<Free_*>(piece);
    f->next = free_;
    free_ = f;
}

} // namespace bb::detail
