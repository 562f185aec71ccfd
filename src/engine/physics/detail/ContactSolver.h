#pragma once
// Private to the physics layer.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace bb::detail {

// Bullet's sequential impulse solver, with its per-row kernels (the innermost loop of every
// iteration) swapped for SSE ones when the installed library was built with only the scalar
// reference kernels. Same equations, so the same behaviour; another rounding order, so trajectories
// differ in the last bits from the library's own kernels, but stay bit-identical run to run.
class ContactSolver : public btSequentialImpulseConstraintSolver {
public:
    // Told of each moving body as soon as the solver has written it back, while it is still in the
    // cache (the world's step finishes the body there).
    class BodyDone {
    public:
        virtual void Done(btRigidBody& body) = 0;

    protected:
        ~BodyDone() = default;
    };

    ContactSolver();
    // Until set back to null, `done` hears of every body that is neither static nor kinematic.
    void SetBodyDone(BodyDone* done) { done_ = done; }
    // Whether the walks over bodies fetch them ahead (worth it once they no longer fit in the cache).
    void SetFetchAhead(bool on) { fetchAhead_ = on; }
    // Whether the SSE kernels are in use (false where the CPU or the library make them pointless).
    bool UsesOwnKernels() const { return ownKernels_; }

protected:
    // Bullet re-selects its kernels here whenever the solver mode changes; ours go back on after it.
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    // Bullet's passes with the kernels called directly instead of through its per-row pointers, in
    // the same order (contacts, then friction), for the plain mode the world runs in; any other mode
    // goes to Bullet's own loops.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;
    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info,
                                                       btIDebugDraw* debugDrawer) override;
    // Bullet's loop over the manifolds, with the manifolds and their bodies fetched a few ahead.
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override;
    // Bullet's loops over the bodies, with the bodies fetched a few ahead.
    void convertBodies(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override;
    // Bullet's, with each body's write-back followed by its BodyDone.
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;

private:
    // Bullet's convertContact for a manifold whose two bodies cannot turn (rotation frozen, or no
    // inverse inertia, or the shared fixed body), with the rotation terms left out: they are exact
    // zeros there, so the rows come out the same. Returns false, having written nothing, where a
    // case is not covered (modes, flags, non-finite values); Bullet's own conversion runs then.
    bool ConvertCannotTurn(btPersistentManifold* manifold, const btContactSolverInfo& info);
    // Whether a solver body's rotation terms are exact zeros, judged once per solve and body.
    bool CannotTurnCached(int id);
    bool PlainPasses(const btContactSolverInfo& info) const;
    void InstallKernels();
    bool ownKernels_ = false;
    static constexpr signed char kUnknown = -1;
    // Marks, in a contact or friction row's iteration override (which Bullet reads for joints
    // only), a row between two bodies that cannot turn.
    static constexpr int kTurnlessRow = -0x7475726e;
    std::vector<signed char> cannotTurn_;
    BodyDone* done_ = nullptr;
    bool fetchAhead_ = true;
};

} // namespace bb::detail
