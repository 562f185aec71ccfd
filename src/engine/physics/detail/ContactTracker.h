#pragma once
#include "detail/BlockPool.h"
#include "engine/core/GameObject.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace bb {
class Collider;
}

namespace bb::detail {

// Turns each step's touching collider pairs into begin / continue / end (or enter / leave) events.
// Knows nothing of Bullet: the world feeds it the touches it found after the step.
class ContactTracker {
public:
    // One collider as the tracker sees it. Lives inside the world's collider slot.
    struct Pair;
    struct Member {
        Collider* collider = nullptr;
        uint64_t sequence = 0;
        bool trigger = false;
        // Open pairs this collider is a side of, with the other side: a crowd's collider has a
        // handful, so finding a pair or closing them all never looks at anybody else's.
        struct Link {
            Member* other;
            Pair* pair;
        };
        std::vector<Link> links;
    };

    struct Event {
        GameObject::ContactKind kind;
        Collider* a;
        Collider* b;
        bool toA, toB;    // which sides still get it
        glm::vec3 point;  // zero for triggers
        glm::vec3 normal; // from b toward a
    };

    // A touch found in this step's scan; several touches of one pair merge. The normal points from b
    // toward a. `key` is kept by the caller with the source of the touch (a manifold) and handed back
    // with its next touches: it names the pair found last time, so the pair is found without a search
    // (0: none yet; a stale key is noticed and replaced).
    void Touch(Member* a, Member* b, const glm::vec3& point, const glm::vec3& normal, float depth, int& key);
    // Asks for the pair a key names to be brought into the cache (a hint; nothing is read or written).
    void FetchPair(int key) const {
        if (key > 0 && size_t(key) <= store_.size()) __builtin_prefetch(store_[size_t(key) - 1].get());
    }
    // Closes the scan and appends the step's events: first the ends of colliders that left the world
    // since the last scan (in the order they left), then every open pair in the order it began:
    // continue, or end when it was not touched. New pairs begin last, ordered by their colliders'
    // creation sequence, so the order never depends on Bullet's internal pair order.
    void EndScan(std::vector<Event>& out);

    // The collider left the world (hidden, disabled, made a trigger, ...): its open pairs close and the
    // other side gets the end at the next dispatch; the collider itself gets nothing.
    void Left(Member* m);
    // The collider is gone for good: forget its pairs and drop queued events that name it, so no event
    // ever carries a dangling pointer.
    void Gone(Member* m);
    // Ends queued by Left since the last call (used to finish a dispatch whose handlers hid things).
    void TakeQueued(std::vector<Event>& out);

    size_t OpenPairs() const { return open_; }

    // One open pair; the tracker owns it.
    struct Pair {
        Member* a;
        Member* b;
        bool trigger;
        bool closed = false; // by Left or Gone; dropped from the order lists at the scan's end
        bool live = false;   // open or closing, not yet handed back to the spares
        int key = 0;         // its place in the store, plus one
        uint64_t seenScan = 0;
        uint64_t order = 0; // rank among open pairs: begun ones by beginning, then fresh ones
        glm::vec3 pointSum{0.0f};
        int points = 0;
        glm::vec3 normal{0.0f};
        float depth = 0.0f;
    };

private:
    Event MakeEvent(GameObject::ContactKind kind, const Pair& p, bool toA, bool toB) const;
    Pair* NewPair(Member* a, Member* b);
    Pair* Keyed(int key, const Member* a, const Member* b) const;
    void Free(Pair* p);
    // Closes the member's open pairs and leaves them in closing_, in the order their events come.
    void Close(Member* m);

    std::vector<Pair*> pairs_;  // begun pairs in the order they began (closed ones until the scan ends)
    std::vector<Pair*> fresh_;  // touched for the first time in this scan (closed ones likewise)
    std::vector<Event> queued_; // ends of colliders that left
    // Pairs packed in blocks: the scan and its end walk thousands of them in a crowd.
    BlockPool pairPool_{sizeof(Pair), 1024};
    std::vector<Pooled<Pair>> store_;
    std::vector<Pair*> spare_;
    std::vector<Pair*> closing_;
    size_t open_ = 0;
    uint64_t nextOrder_ = 1;
    uint64_t scan_ = 1;
    Pair* last_ = nullptr; // consecutive touches of one manifold usually share a pair
};

} // namespace bb::detail
