#include "detail/ContactTracker.h"

#include <algorithm>
#include <limits>

namespace bb::detail {

void ContactTracker::Touch(Member* a, Member* b, const glm::vec3& point, const glm::vec3& normal, float depth) {
    glm::vec3 n = normal;
    if (b->sequence < a->sequence) {
        std::swap(a, b);
        n = -n;
    }
    Pair* p = last_;
    if (!p || p->a != a || p->b != b) {
        auto [it, inserted] = byKey_.try_emplace(Key{a->sequence, b->sequence});
        p = &it->second;
        if (inserted) {
            p->a = a;
            p->b = b;
            p->trigger = a->trigger || b->trigger;
            p->fresh = true;
            ++a->openPairs;
            ++b->openPairs;
            fresh_.push_back(p);
        }
        last_ = p;
    }
    if (p->seenScan != scan_) {
        p->seenScan = scan_;
        p->pointSum = glm::vec3(0.0f);
        p->points = 0;
        p->depth = std::numeric_limits<float>::max();
    }
    p->pointSum += point;
    ++p->points;
    if (depth < p->depth) {
        p->depth = depth;
        p->normal = n;
    }
}

ContactTracker::Event ContactTracker::MakeEvent(GameObject::ContactKind kind, const Pair& p, bool toA, bool toB) const {
    Event e{kind, p.a->collider, p.b->collider, toA, toB, glm::vec3(0.0f), glm::vec3(0.0f)};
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
        if (p->seenScan == scan_) {
            if (!p->trigger) out.push_back(MakeEvent(Kind::Continue, *p, true, true));
            pairs_[kept++] = p;
            continue;
        }
        out.push_back(MakeEvent(p->trigger ? Kind::TriggerLeave : Kind::End, *p, true, true));
        --p->a->openPairs;
        --p->b->openPairs;
        byKey_.erase(Key{p->a->sequence, p->b->sequence});
    }
    pairs_.resize(kept);

    std::sort(fresh_.begin(), fresh_.end(), [](const Pair* x, const Pair* y) {
        return x->a->sequence != y->a->sequence ? x->a->sequence < y->a->sequence : x->b->sequence < y->b->sequence;
    });
    for (Pair* p : fresh_) {
        p->fresh = false;
        out.push_back(MakeEvent(p->trigger ? Kind::TriggerEnter : Kind::Begin, *p, true, true));
        pairs_.push_back(p);
    }
    fresh_.clear();
    last_ = nullptr;
    ++scan_;
}

void ContactTracker::RemoveFromOrder(Pair* p) {
    auto drop = [p](std::vector<Pair*>& list) { list.erase(std::remove(list.begin(), list.end(), p), list.end()); };
    drop(pairs_);
    drop(fresh_);
    --p->a->openPairs;
    --p->b->openPairs;
    if (last_ == p) last_ = nullptr;
    byKey_.erase(Key{p->a->sequence, p->b->sequence});
}

void ContactTracker::Left(Member* m) {
    if (m->openPairs <= 0) return;
    std::vector<Pair*> closing;
    for (Pair* p : pairs_)
        if (p->a == m || p->b == m) closing.push_back(p);
    for (Pair* p : fresh_)
        if (p->a == m || p->b == m) closing.push_back(p);
    for (Pair* p : closing) {
        // Only the side that stays in the world hears about it.
        queued_.push_back(MakeEvent(p->trigger ? GameObject::ContactKind::TriggerLeave : GameObject::ContactKind::End,
                                    *p, p->a != m, p->b != m));
        RemoveFromOrder(p);
    }
}

void ContactTracker::Gone(Member* m) {
    if (m->openPairs > 0) {
        std::vector<Pair*> closing;
        for (Pair* p : pairs_)
            if (p->a == m || p->b == m) closing.push_back(p);
        for (Pair* p : fresh_)
            if (p->a == m || p->b == m) closing.push_back(p);
        for (Pair* p : closing)
            RemoveFromOrder(p);
    }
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
