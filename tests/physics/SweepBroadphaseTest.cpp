// The sweep and prune's own join and leave against Bullet's: driven in lockstep through a crowd
// that spawns, moves and dies, both must hold the same edges, the same handle places and the same
// overlapping pairs in the same order (the order the narrow phase and the solver then follow).
#include "detail/SweepBroadphase.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using bb::detail::SweepBroadphase;

constexpr unsigned short kMaxHandles = 400;
const btVector3 kWorldMin(-20, -20, -20), kWorldMax(20, 20, 20);

// Exposes what the two broadphases are compared on.
template <class Base> struct Open : Base {
    using Base::Base;
    using Edge = typename Base::Edge;
    const Edge* Edges(int axis) const { return this->m_pEdges[axis]; }
    const typename Base::Handle* At(int id) const { return this->getHandle(static_cast<unsigned short>(id)); }
};
using Stock = Open<btAxisSweep3>;
using Ours = Open<SweepBroadphase>;

// Soldier-like boxes on a coarse grid, so many edges tie after quantisation; a few reach beyond
// the world's bounds and are clamped to them.
struct Crowd {
    std::mt19937 random{12345};
    btVector3 Centre() {
        std::uniform_int_distribution<int> cell(-12, 12);
        std::uniform_int_distribution<int> far(0, 30);
        const float reach = far(random) == 0 ? 30.0f : 1.0f;
        return btVector3(cell(random) * 0.35f * reach, (cell(random) % 2) * 0.25f, cell(random) * 0.35f);
    }
    static btVector3 Half() { return btVector3(0.3f, 0.6f, 0.3f); }
};

void ExpectSame(const Stock& stock, const Ours& ours, const std::vector<btBroadphaseProxy*>& a,
                const std::vector<btBroadphaseProxy*>& b, int step) {
    ASSERT_EQ(stock.getNumHandles(), ours.getNumHandles()) << "step " << step;
    const int edges = stock.getNumHandles() * 2 + 2;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < edges; ++i) {
            ASSERT_EQ(stock.Edges(axis)[i].m_pos, ours.Edges(axis)[i].m_pos) << "step " << step << " axis " << axis;
            ASSERT_EQ(stock.Edges(axis)[i].m_handle, ours.Edges(axis)[i].m_handle)
                << "step " << step << " axis " << axis;
        }
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k]->m_uniqueId, b[k]->m_uniqueId) << "step " << step;
        const auto* x = stock.At(a[k]->m_uniqueId);
        const auto* y = ours.At(b[k]->m_uniqueId);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_EQ(x->m_minEdges[axis], y->m_minEdges[axis]) << "step " << step;
            ASSERT_EQ(x->m_maxEdges[axis], y->m_maxEdges[axis]) << "step " << step;
        }
    }
    auto& pa = const_cast<Stock&>(stock).getOverlappingPairCache()->getOverlappingPairArray();
    auto& pb = const_cast<Ours&>(ours).getOverlappingPairCache()->getOverlappingPairArray();
    ASSERT_EQ(pa.size(), pb.size()) << "step " << step;
    for (int k = 0; k < pa.size(); ++k) {
        ASSERT_EQ(pa[k].m_pProxy0->m_uniqueId, pb[k].m_pProxy0->m_uniqueId) << "step " << step << " pair " << k;
        ASSERT_EQ(pa[k].m_pProxy1->m_uniqueId, pb[k].m_pProxy1->m_uniqueId) << "step " << step << " pair " << k;
    }
}

TEST(SweepBroadphase, JoinsAndLeavesExactlyAsBulletDoes) {
    Stock stock(kWorldMin, kWorldMax, kMaxHandles, nullptr, true);
    Ours ours(kWorldMin, kWorldMax, kMaxHandles, nullptr, true);
    Crowd crowd;
    std::vector<btBroadphaseProxy*> a, b;
    std::uniform_int_distribution<int> action(0, 9);
    int pairsSeen = 0;
    for (int step = 0; step < 4000; ++step) {
        const int what = action(crowd.random);
        if ((what < 4 || a.size() < 20) && a.size() + 1 < kMaxHandles) {
            const btVector3 c = crowd.Centre();
            const int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
            a.push_back(stock.createProxy(c - Crowd::Half(), c + Crowd::Half(), SPHERE_SHAPE_PROXYTYPE, nullptr, group,
                                          mask, nullptr));
            b.push_back(ours.createProxy(c - Crowd::Half(), c + Crowd::Half(), SPHERE_SHAPE_PROXYTYPE, nullptr, group,
                                         mask, nullptr));
        } else if (what < 7) {
            const size_t k = std::uniform_int_distribution<size_t>(0, a.size() - 1)(crowd.random);
            stock.destroyProxy(a[k], nullptr);
            ours.destroyProxy(b[k], nullptr);
            a.erase(a.begin() + long(k));
            b.erase(b.begin() + long(k));
        } else {
            // Moves go through Bullet's own update in both, so they also test that the edges a join
            // left behind are what Bullet's update expects.
            const size_t k = std::uniform_int_distribution<size_t>(0, a.size() - 1)(crowd.random);
            const btVector3 c = crowd.Centre();
            stock.setAabb(a[k], c - Crowd::Half(), c + Crowd::Half(), nullptr);
            ours.setAabb(b[k], c - Crowd::Half(), c + Crowd::Half(), nullptr);
        }
        ExpectSame(stock, ours, a, b, step);
        if (HasFatalFailure()) return;
        pairsSeen = std::max(pairsSeen, stock.getOverlappingPairCache()->getNumOverlappingPairs());
    }
    // The crowd must be dense enough for the order of pairs to be tested at all.
    EXPECT_GT(pairsSeen, 100);
}

} // namespace
