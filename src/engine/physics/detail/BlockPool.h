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
// one handed out. Pieces are touched only once handed out, so a small world pays for little more
// than it uses. Once a pool holds a crowd's worth (2 MB), further blocks are whole huge pages where
// the kernel offers them on request (Linux): the step walks a crowd's bodies and pairs at random,
// and in 4 KB pages that is thousands of pages, far more than the address translation caches hold.
class BlockPool {
public:
    BlockPool(size_t pieceSize, size_t piecesPerBlock);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    size_t PieceSize() const { return pieceSize_; }
    void* Allocate();
    void Free(void* piece);
    // Pieces handed out and not freed.
    size_t InUse() const { return inUse_; }
    size_t Blocks() const { return blocks_.size(); }
    // Bytes reserved in blocks.
    size_t Reserved() const { return reserved_; }

private:
    struct Free_ {
        Free_* next;
    };
    struct Block {
        std::byte* memory;
        size_t pieces;
        bool huge; // aligned to a huge page
    };
    size_t pieceSize_;
    size_t piecesPerBlock_;
    std::vector<Block> blocks_;
    size_t reserved_ = 0;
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
