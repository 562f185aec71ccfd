#pragma once
// Private to the physics layer.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace bb::detail {

// Fixed-size pieces carved from blocks that are allocated as the world grows and kept until the
// pool goes. Whatever a step walks (manifolds, collision algorithms, bodies) then lies packed in a
// few blocks instead of spread over the heap between everything else, and a freed piece is the next
// one handed out. Blocks are reserved a whole block at a time but pieces are touched only once
// handed out, so a small world pays for little more than it uses.
class BlockPool {
public:
    BlockPool(size_t pieceSize, size_t piecesPerBlock);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    size_t PieceSize() const { return pieceSize_; }
    // At least the number asked for; more where blocks are rounded up to whole huge pages.
    size_t PiecesPerBlock() const { return piecesPerBlock_; }
    void* Allocate();
    void Free(void* piece);
    // Pieces handed out and not freed.
    size_t InUse() const { return inUse_; }
    size_t Blocks() const { return blocks_.size(); }
    // Bytes reserved in blocks.
    size_t Reserved() const { return blocks_.size() * blockBytes_; }

private:
    struct Free_ {
        Free_* next;
    };
    struct BlockDelete {
        void operator()(std::byte* block) const;
    };
    size_t pieceSize_;
    size_t piecesPerBlock_;
    size_t blockBytes_;
    std::vector<std::unique_ptr<std::byte, BlockDelete>> blocks_;
    Free_* free_ = nullptr;
    size_t untouched_ = 0; // pieces at the end of the newest block never handed out
    size_t inUse_ = 0;
};

// Ownership of an object built in a pool's piece.
template <class T> struct PoolDelete {
    BlockPool* pool = nullptr;
    void operator()(T* object) const {
        object->~T();
        pool->Free(object);
    }
};
template <class T> using Pooled = std::unique_ptr<T, PoolDelete<T>>;

template <class T, class... Args> Pooled<T> MakePooled(BlockPool& pool, Args&&... args) {
    return Pooled<T>(new (pool.Allocate()) T(std::forward<Args>(args)...), PoolDelete<T>{&pool});
}

} // namespace bb::detail
