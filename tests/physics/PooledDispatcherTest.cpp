// The block pool and the dispatcher built on it: pieces never overlap and come back for reuse, and
// a world whose manifolds and algorithms live in the pools steps exactly as one on Bullet's own
// dispatcher, through more pairs than a block holds and through bodies joining and leaving.
#include "detail/PooledDispatcher.h"
#include "detail/BlockPool.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using bb::detail::BlockPool;

TEST(BlockPool, PiecesAreDistinctAlignedAndReused) {
    struct Case {
        size_t size, perBlock, count;
    };
    // The last one grows past 2 MB, where blocks become whole huge pages on Linux.
    for (const Case& c : {Case{1, 1, 5}, Case{40, 3, 10}, Case{880, 256, 600}, Case{size_t(1) << 19, 2, 9}}) {
        BlockPool pool(c.size, c.perBlock);
        ASSERT_GE(pool.PieceSize(), c.size);
        std::vector<std::byte*> pieces;
        for (size_t i = 0; i < c.count; ++i) {
            auto* p = static_cast<std::byte*>(pool.Allocate());
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            std::memset(p, int(i), c.size); // would corrupt a neighbour if pieces overlapped
            pieces.push_back(p);
        }
        for (size_t i = 0; i < c.count; ++i) {
            const std::vector<std::byte> expected(c.size, std::byte(i & 0xff));
            ASSERT_EQ(std::memcmp(pieces[i], expected.data(), c.size), 0) << "piece " << i << " of size " << c.size;
        }
        EXPECT_EQ(pool.InUse(), c.count);
        EXPECT_GE(pool.Reserved(), c.count * pool.PieceSize());
        EXPECT_GE(pool.Blocks(), 1u);
        EXPECT_LE(pool.Blocks(), (c.count + c.perBlock - 1) / c.perBlock);
        // Freed pieces are handed out again before the pool grows.
        const size_t blocks = pool.Blocks();
        std::set<std::byte*> freed;
        for (size_t i = 0; i < c.count; i += 2) {
            pool.Free(pieces[i]);
            freed.insert(pieces[i]);
        }
        for (size_t i = 0; i < freed.size(); ++i)
            EXPECT_TRUE(freed.count(static_cast<std::byte*>(pool.Allocate())));
        EXPECT_EQ(pool.Blocks(), blocks);
        EXPECT_EQ(pool.InUse(), c.count);
    }
}

// A pile of spheres on a floor in one Bullet world, on the given dispatcher.
struct Pile {
    explicit Pile(bool pooled)
        : config(pooled ? bb::detail::UnpooledConfiguration() : btDefaultCollisionConstructionInfo()),
          dispatcher(pooled ? std::unique_ptr<btCollisionDispatcher>(new bb::detail::PooledDispatcher(&config))
                            : std::make_unique<btCollisionDispatcher>(&config)),
          world(dispatcher.get(), &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        floorObject.setCollisionShape(&floor);
        world.addCollisionObject(&floorObject);
    }
    ~Pile() {
        for (auto& b : bodies)
            if (b) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floorObject);
    }
    void Add(int i) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &sphere, btVector3(0.1f, 0.1f, 0.1f));
        info.m_startWorldTransform.setOrigin(
            btVector3((i % 30) * 0.38f, 0.2f + (i / 900) * 0.4f, (i / 30 % 30) * 0.38f));
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    void Remove(size_t at) {
        world.removeRigidBody(bodies[at].get());
        bodies[at].reset();
    }
    int IndexOf(const btCollisionObject* o) const {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].get() == o) return int(i);
        return o == &floorObject ? -1 : -2;
    }

    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btStaticPlaneShape floor{btVector3(0, 1, 0), 0};
    btCollisionObject floorObject;
    btSphereShape sphere{0.2f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

TEST(PooledDispatcher, StepsAsBulletsOwnThroughJoinsAndLeaves) {
    Pile stock(false), pooled(true);
    auto both = [&](auto&& f) {
        f(stock);
        f(pooled);
    };
    for (int i = 0; i < 900; ++i)
        both([&](Pile& p) { p.Add(i); });
    int most = 0;
    for (int step = 0; step < 36; ++step) {
        if (step % 10 == 5) {
            // Every seventh body leaves and as many new ones drop in: pairs and manifolds are
            // released in the middle of the pools and new ones take their places.
            for (size_t at = size_t(step) % 7; at < stock.bodies.size(); at += 7)
                both([&](Pile& p) { p.Remove(at); });
            for (int i = 0; i < 130; ++i)
                both([&](Pile& p) { p.Add(2000 + step * 200 + i); });
        }
        both([](Pile& p) { p.world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f); });
        const int n = stock.dispatcher->getNumManifolds();
        ASSERT_EQ(pooled.dispatcher->getNumManifolds(), n) << "step " << step;
        most = std::max(most, n);
        for (int m = 0; m < n; ++m) {
            const btPersistentManifold* a = stock.dispatcher->getManifoldByIndexInternal(m);
            const btPersistentManifold* b = pooled.dispatcher->getManifoldByIndexInternal(m);
            ASSERT_EQ(stock.IndexOf(a->getBody0()), pooled.IndexOf(b->getBody0())) << "step " << step;
            ASSERT_EQ(stock.IndexOf(a->getBody1()), pooled.IndexOf(b->getBody1())) << "step " << step;
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << "step " << step;
        }
        for (size_t i = 0; i < stock.bodies.size(); ++i) {
            if (!stock.bodies[i]) continue;
            const btVector3& x = stock.bodies[i]->getWorldTransform().getOrigin();
            const btVector3& y = pooled.bodies[i]->getWorldTransform().getOrigin();
            ASSERT_EQ(std::memcmp(x.m_floats, y.m_floats, 3 * sizeof(btScalar)), 0) << "body " << i << " step " << step;
        }
    }
    EXPECT_GT(most, 700); // several blocks' worth of manifolds
}

} // namespace
