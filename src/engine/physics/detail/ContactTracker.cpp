/*
 * Merges the touches of one scan into pair records and turns the change since the scan before into
 * events. Touch finds or makes the record of two colliders and adds the contact to it; EndScan
 * compares each record's scan stamp with the current one, emits events and starts the next scan.
 * Pairs of a leaving collider close at once, but their records stay in pairs_ or fresh_ until
 * EndScan frees them, so none is reused while those lists still point at it.
 */
#include "detail/ContactTracker.h"

#include <algorithm>
#include <limits>

namespace bb::detail {

namespace {

// Fresh pairs rank after every begun one until the scan's end gives them their place.
constexpr uint64_t kFreshOrder = uint64_t(1) << 63;

// Fills the hole with the last link, so links keep no order; Close has to sort by rank for that
// reason.
void Unlink(ContactTracker::Member* m, const ContactTracker::Pair* p) {
    auto& links = m->links;
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].pair == p) {
            links[i] = links.back();
            links.pop_back();
            return;
        }
}

} // namespace

ContactTracker::Pair* ContactTracker::NewPair(Member* a, Member* b) {
    Pair* p;
    if (spare_.empty()) {
        store_.push_back(MakePooled<Pair>(pairPool_));
        p = store_.back().get();
        p->key = int(store_.size());
    } else {
        p = spare_.back();
        spare_.pop_back();
        const int key = p->key;
        *p = Pair{};
        // The key is the record's fixed place in store_, so it must survive the reset. An older
        // key can lead to a reused record, which is why Keyed compares both sides.
        p->key = key;
    }
    p->live = true;
    p->a = a;
    p->b = b;
    p->trigger = a->trigger || b->trigger;
    p->order = kFreshOrder + fresh_.size();
    a->links.push_back({b, p});
    b->links.push_back({a, p});
    fresh_.push_back(p);
    ++open_;
    return p;
}

void ContactTracker::Free(Pair* p) {
    p->live = false;
    spare_.push_back(p);
}

// The open pair of (a, b) when the key still names it; a pair has one open record at a time, so this
// is the one a search would find.
ContactTracker::Pair* ContactTracker::Keyed(int key, const Member* a, const Member* b) const {
    // Keys start at one: key 3 names store_[2], and 0 finds nothing.
    if (key <= 0 || size_t(key) > store_.size()) return nullptr;
    Pair* p = store_[size_t(key) - 1].get();
    return p->live && !p->closed && p->a == a && p->b == b ? p : nullptr;
}

void ContactTracker::Touch(Member* a, Member* b, const glm::vec3& point, const glm::vec3& normal, float depth,
                           int& key) {
    glm::vec3 n = normal;
    if (b->sequence < a->sequence) {
        std::swap(a, b);
        n = -n;
    }
    // Cheapest match first: the previous touch's pair, then the caller's key, then the links. Both
    // shortcuts compare the sides exactly, so the swap has to come before them.
    Pair* p = last_;
    if (!p || p->a != a || p->b != b) p = Keyed(key, a, b);
    if (!p) {
        // Both sides link the pair: look through the shorter list (a wall or a floor touches a whole
        // crowd, each soldier a handful). A pair's sides are ordered by sequence, so this is (a, b).
        const bool fromA = a->links.size() <= b->links.size();
        const Member* other = fromA ? b : a;
        for (const Member::Link& link : (fromA ? a : b)->links)
            if (link.other == other) {
                p = link.pair;
                break;
            }
        if (!p) p = NewPair(a, b);
    }
    last_ = p;
    key = p->key;
    // A new record has stamp 0 while scan_ starts at 1, so its first touch sets up the sums here
    // too.
    if (p->seenScan != scan_) {
        p->seenScan = scan_;
        p->pointSum = glm::vec3(0.0f);
        p->points = 0;
        p->depth = std::numeric_limits<float>::max();
    }
    p->pointSum += point;
    ++p->points;
    // The smallest depth decides the normal, while the point becomes a mean: depths 0.01, -0.03
    // and -0.02 keep the second normal and divide the point sum by 3.
    if (depth < p->depth) {
        p->depth = depth;
        p->normal = n;
    }
}

ContactTracker::Event ContactTracker::MakeEvent(GameObject::ContactKind kind, const Pair& p, bool toA, bool toB) const {
    Event e{kind, p.a->collider, p.b->collider, toA, toB, glm::vec3(0.0f), glm::vec3(0.0f)};
    // For an ended pair these are the values of the last scan that touched it.
    if (!p.trigger && p.points > 0) {
        e.point = p.pointSum / float(p.points);
        e.normal = p.normal;
    }
    return e;
}

void ContactTracker::EndScan(std::vector<Event>& out) {
    using Kind = GameObject::ContactKind;
    for (auto& e : queued_)
        out.push_back(e);
    queued_.clear();

    size_t kept = 0;
    for (Pair* p : pairs_) {
        // Tested before the sides are read, as a side of a closed pair may be gone; Left has
        // already queued any end that is due.
        if (p->closed) {
            Free(p);
            continue;
        }
        if (p->seenScan == scan_) {
            if (!p->trigger) out.push_back(MakeEvent(Kind::Continue, *p, true, true));
            pairs_[kept++] = p;
            continue;
        }
        out.push_back(MakeEvent(p->trigger ? Kind::TriggerLeave : Kind::End, *p, true, true));
        Unlink(p->a, p);
        Unlink(p->b, p);
        --open_;
        Free(p);
    }
    pairs_.resize(kept);

    kept = 0;
    for (Pair* p : fresh_) {
        if (p->closed)
            Free(p);
        else
            fresh_[kept++] = p;
    }
    fresh_.resize(kept);
    // The comparison reads both sides, so closed pairs have to be out of the list by now.
    std::sort(fresh_.begin(), fresh_.end(), [](const Pair* x, const Pair* y) {
        return x->a->sequence != y->a->sequence ? x->a->sequence < y->a->sequence : x->b->sequence < y->b->sequence;
    });
    for (Pair* p : fresh_) {
        // Replaces the provisional rank; nextOrder_ only grows, so appending keeps pairs_ sorted
        // by rank.
        p->order = nextOrder_++;
        out.push_back(MakeEvent(p->trigger ? Kind::TriggerEnter : Kind::Begin, *p, true, true));
        pairs_.push_back(p);
    }
    fresh_.clear();
    last_ = nullptr;
    ++scan_;
}

void ContactTracker::Close(Member* m) {
    closing_.clear();
    for (const Member::Link& link : m->links)
        closing_.push_back(link.pair);
    std::sort(closing_.begin(), closing_.end(), [](const Pair* x, const Pair* y) { return x->order < y->order; });
    for (Pair* p : closing_) {
        p->closed = true;
        Unlink(p->a == m ? p->b : p->a, p);
        --open_;
        // Touch accepts last_ by its sides alone, without looking at closed, so a closed pair must
        // be forgotten here.
        if (last_ == p) last_ = nullptr;
    }
    m->links.clear();
}

void ContactTracker::Left(Member* m) {
    if (m->links.empty()) return;
    Close(m);
    for (Pair* p : closing_) {
        // Only the side that stays in the world hears about it.
        queued_.push_back(MakeEvent(p->trigger ? GameObject::ContactKind::TriggerLeave : GameObject::ContactKind::End,
                                    *p, p->a != m, p->b != m));
    }
}

void ContactTracker::Gone(Member* m) {
    // Unlike Left, this queues no end for the other side.
    if (!m->links.empty()) Close(m);
    queued_.erase(std::remove_if(queued_.begin(), queued_.end(),
                                 [m](const Event& e) { return e.a == m->collider || e.b == m->collider; }),
                  queued_.end());
}

void ContactTracker::TakeQueued(std::vector<Event>& out) {
    for (auto& e : queued_)
        out.push_back(e);
    queued_.clear();
}

} // namespace bb::detail
