// The grid broadphase against Bullet's sweep and prune, driven in lockstep: both must hold the same
// overlapping pairs in the same order after every join, move and leave (the order the narrow phase
// and the solver then follow), and queries must meet the bodies in the same order.
#include "detail/GridBroadphase.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using bb::detail::GridBroadphase;

constexpr unsigned short kMaxHandles = 700;

void ExpectSamePairs(btBroadphaseInterface& stock, btBroadphaseInterface& ours, const std::string& where) {
    auto& pa = stock.getOverlappingPairCache()->getOverlappingPairArray();
    auto& pb = ours.getOverlappingPairCache()->getOverlappingPairArray();
    ASSERT_EQ(pa.size(), pb.size()) << where;
    for (int k = 0; k < pa.size(); ++k) {
        ASSERT_EQ(pa[k].m_pProxy0->m_uniqueId, pb[k].m_pProxy0->m_uniqueId) << where << " pair " << k;
        ASSERT_EQ(pa[k].m_pProxy1->m_uniqueId, pb[k].m_pProxy1->m_uniqueId) << where << " pair " << k;
    }
}

struct Order : btBroadphaseRayCallback { // a ray callback is an AABB callback too
    std::vector<int> ids;
    bool process(const btBroadphaseProxy* proxy) override {
        ids.push_back(proxy->m_uniqueId);
        return true;
    }
};

void ExpectSameQueries(btBroadphaseInterface& stock, btBroadphaseInterface& ours, const btVector3& lo,
                       const btVector3& hi, const std::string& where) {
    Order a, b;
    stock.aabbTest(lo, hi, a);
    ours.aabbTest(lo, hi, b);
    EXPECT_EQ(a.ids, b.ids) << where << " (box)";
    Order c, d;
    stock.rayTest(lo, hi, c);
    ours.rayTest(lo, hi, d);
    EXPECT_EQ(c.ids, d.ids) << where << " (ray)";
}

// Stands in for a pair's collision algorithm, to see which pairs a clean-up frees and in what order.
struct Marker : btCollisionAlgorithm {
    Marker(int id, std::vector<int>* freed) : id(id), freed(freed) {}
    ~Marker() override { freed->push_back(id); }
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
    int id;
    std::vector<int>* freed;
};

struct KeepingDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void freeCollisionAlgorithm(void*) override {} // the markers live in the test
};

// Both broadphases with one body list; every change goes to both.
struct Pair {
    Pair(const btVector3& lo, const btVector3& hi, int gridAbove, int sweepBelow)
        : stock(lo, hi, kMaxHandles, nullptr, true), ours(lo, hi, kMaxHandles, 1.0f, gridAbove, sweepBelow) {}
    btAxisSweep3 stock;
    GridBroadphase ours;
    std::vector<btBroadphaseProxy*> a, b;
    std::vector<btVector3> centre, half;

    void Join(const btVector3& c, const btVector3& h) {
        const int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
        a.push_back(stock.createProxy(c - h, c + h, SPHERE_SHAPE_PROXYTYPE, nullptr, group, mask, nullptr));
        b.push_back(ours.createProxy(c - h, c + h, SPHERE_SHAPE_PROXYTYPE, nullptr, group, mask, nullptr));
        centre.push_back(c);
        half.push_back(h);
    }
    // As Bullet's world removes a body: its pairs' algorithms are freed first, then the proxy goes.
    void Leave(size_t k, btDispatcher* dispatcher = nullptr) {
        if (dispatcher) {
            auto& pa = stock.getOverlappingPairCache()->getOverlappingPairArray();
            auto& pb = ours.getOverlappingPairCache()->getOverlappingPairArray();
            std::vector<int> freedA, freedB;
            std::vector<Marker*> markersA, markersB;
            for (int i = 0; i < pa.size() && i < pb.size(); ++i) {
                const int id = pa[i].m_pProxy0->m_uniqueId * 1000 + pa[i].m_pProxy1->m_uniqueId;
                pa[i].m_algorithm = markersA.emplace_back(new Marker(id, &freedA));
                pb[i].m_algorithm = markersB.emplace_back(new Marker(id, &freedB));
            }
            stock.getOverlappingPairCache()->cleanProxyFromPairs(a[k], dispatcher);
            ours.getOverlappingPairCache()->cleanProxyFromPairs(b[k], dispatcher);
            EXPECT_EQ(freedA, freedB);
            EXPECT_FALSE(freedA.empty()) << "a crowd body with no pairs";
            // A freed marker was destroyed in place by the cache; the others are deleted here.
            auto release = [](btBroadphasePairArray& pairs, std::vector<Marker*>& markers) {
                for (size_t i = 0; i < markers.size(); ++i) {
                    if (pairs[int(i)].m_algorithm)
                        delete markers[i];
                    else
                        ::operator delete(markers[i]);
                    pairs[int(i)].m_algorithm = nullptr;
                }
            };
            release(pa, markersA);
            release(pb, markersB);
        }
        stock.destroyProxy(a[k], nullptr);
        ours.destroyProxy(b[k], nullptr);
        a.erase(a.begin() + long(k));
        b.erase(b.begin() + long(k));
        centre.erase(centre.begin() + long(k));
        half.erase(half.begin() + long(k));
    }
    void Move(size_t k, const btVector3& c) {
        centre[k] = c;
        stock.setAabb(a[k], c - half[k], c + half[k], nullptr);
        ours.setAabb(b[k], c - half[k], c + half[k], nullptr);
    }
    int Pairs() { return stock.getOverlappingPairCache()->getNumOverlappingPairs(); }
};

// Soldier-like boxes jumping between places on a coarse lattice, so many edges tie after
// quantisation; a few land beyond the world's bounds and are clamped to them. A floor and a wall
// are wider than a cell.
TEST(GridBroadphase, JumpsJoinsAndLeavesAsTheSweepDoes) {
    Pair world(btVector3(-20, -20, -20), btVector3(20, 20, 20), 150, 100);
    std::mt19937 random{12345};
    auto place = [&] {
        std::uniform_int_distribution<int> cell(-12, 12);
        std::uniform_int_distribution<int> far(0, 30);
        const float reach = far(random) == 0 ? 30.0f : 1.0f;
        return btVector3(cell(random) * 0.35f * reach, (cell(random) % 2) * 0.25f, cell(random) * 0.35f);
    };
    const btVector3 soldier(0.3f, 0.6f, 0.3f);
    world.Join(btVector3(0, -0.5f, 0), btVector3(8, 0.5f, 8));
    world.Join(btVector3(1, 1, 0), btVector3(0.2f, 2, 6));
    std::uniform_int_distribution<int> action(0, 9);
    int pairsSeen = 0;
    for (int step = 0; step < 4000; ++step) {
        const int what = action(random);
        if ((what < 4 || world.a.size() < 20) && world.a.size() + 1 < kMaxHandles) {
            world.Join(place(), soldier);
        } else if (what < 7) {
            world.Leave(std::uniform_int_distribution<size_t>(0, world.a.size() - 1)(random));
        } else {
            world.Move(std::uniform_int_distribution<size_t>(0, world.a.size() - 1)(random), place());
        }
        ExpectSamePairs(world.stock, world.ours, "step " + std::to_string(step));
        if (HasFatalFailure()) return;
        if (step % 97 == 0)
            ExpectSameQueries(world.stock, world.ours, place() - btVector3(1, 1, 1), place() + btVector3(1, 1, 1),
                              "step " + std::to_string(step));
        pairsSeen = std::max(pairsSeen, world.Pairs());
    }
    // The crowd must be dense enough for the order of pairs to be tested at all.
    EXPECT_GT(pairsSeen, 100);
}

// A crowd on one floor, as in a battle: every body moves a little each step, in the order the world
// updates them, with deaths and spawns between steps; heights hardly differ, so height edges tie.
// The world's scale gives the battle's 3 cm quanta.
TEST(GridBroadphase, ACrowdOnOneFloorPairsAsTheSweepDoes) {
    Pair world(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 100, 50);
    std::mt19937 random{777};
    std::uniform_real_distribution<float> jitter(-0.03f, 0.03f), lift(0.0f, 0.004f);
    btDefaultCollisionConfiguration configuration;
    KeepingDispatcher dispatcher(&configuration);
    const btVector3 soldier(0.3f, 0.3f, 0.3f);
    world.Join(btVector3(0, -1, 0), btVector3(40, 1, 40));
    auto spawn = [&](int i) {
        world.Join(btVector3((i % 40) * 0.55f - 11.0f, 0.3f + lift(random), (i / 40 % 12) * 0.55f - 3.0f), soldier);
    };
    for (int i = 0; i < 480; ++i)
        spawn(i);
    int next = 480, pairsSeen = 0;
    for (int step = 0; step < 120; ++step) {
        for (size_t k = 1; k < world.a.size(); ++k) {
            const btVector3 c = world.centre[k];
            const btVector3 toward(-c.x() * 0.01f, 0, -c.z() * 0.02f);
            world.Move(k, c + toward + btVector3(jitter(random), lift(random) - 0.002f, jitter(random)));
        }
        ExpectSamePairs(world.stock, world.ours, "step " + std::to_string(step));
        if (HasFatalFailure()) return;
        for (int d = 0; d < 6; ++d)
            world.Leave(1 + std::uniform_int_distribution<size_t>(0, world.a.size() - 2)(random), &dispatcher);
        ExpectSamePairs(world.stock, world.ours, "deaths " + std::to_string(step));
        for (int d = 0; d < 6; ++d)
            spawn(next++);
        ExpectSamePairs(world.stock, world.ours, "spawns " + std::to_string(step));
        if (HasFatalFailure()) return;
        if (step % 10 == 0)
            ExpectSameQueries(world.stock, world.ours, btVector3(-3, -1, -2), btVector3(3, 1, 2),
                              "step " + std::to_string(step));
        pairsSeen = std::max(pairsSeen, world.Pairs());
    }
    EXPECT_GT(pairsSeen, 1000);
}

// A crowd that grows past the point where the grid takes over and shrinks below the point where
// it hands back, several times: the pairs and queries stay the sweep's through every hand-over.
TEST(GridBroadphase, HandsOverBetweenSweepAndGridAsTheCrowdGrowsAndShrinks) {
    Pair world(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 90, 50);
    std::mt19937 random{4242};
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f), spot(-4.0f, 4.0f);
    btDefaultCollisionConfiguration configuration;
    KeepingDispatcher dispatcher(&configuration);
    world.Join(btVector3(0, -0.75f, 0), btVector3(40, 1, 40)); // everybody stands in the floor's box
    int toGrid = 0, toSweep = 0;
    bool grid = world.ours.UsesGrid();
    for (int step = 0; step < 300; ++step) {
        const bool growing = (step / 50) % 2 == 0;
        for (int d = 0; d < 4; ++d) {
            if (growing)
                world.Join(btVector3(spot(random), 0.3f, spot(random) * 0.5f), btVector3(0.3f, 0.3f, 0.3f));
            else if (world.a.size() > 10)
                world.Leave(1 + std::uniform_int_distribution<size_t>(0, world.a.size() - 2)(random), &dispatcher);
        }
        for (size_t k = 1; k < world.a.size(); ++k)
            world.Move(k, world.centre[k] + btVector3(jitter(random), jitter(random) * 0.1f, jitter(random)));
        ExpectSamePairs(world.stock, world.ours, "step " + std::to_string(step));
        if (HasFatalFailure()) return;
        if (step % 7 == 0)
            ExpectSameQueries(world.stock, world.ours, btVector3(-2, -1, -1), btVector3(2, 1, 1),
                              "step " + std::to_string(step));
        if (world.ours.UsesGrid() != grid) {
            grid = world.ours.UsesGrid();
            ++(grid ? toGrid : toSweep);
        }
    }
    EXPECT_GE(toGrid, 2);
    EXPECT_GE(toSweep, 2);
}

} // namespace
