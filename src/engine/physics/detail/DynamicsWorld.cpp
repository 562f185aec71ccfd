#include "detail/DynamicsWorld.h"

#include "detail/GridBroadphase.h"
#include "detail/Prefetch.h"

#include <cstring>

namespace bb::detail {

namespace {

// Bit for bit: the prediction's rounding depends on the signs of zeros too.
bool Same(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
bool Same(const btMatrix3x3& a, const btMatrix3x3& b) {
    return Same(a[0], b[0]) && Same(a[1], b[1]) && Same(a[2], b[2]);
}

} // namespace

btScalar DynamicsWorld::DampingPower(btScalar damping, btScalar timeStep) {
    for (const Power& p : powers_)
        if (p.damping == damping && p.step == timeStep) return p.value;
    Power& p = powers_[nextPower_];
    nextPower_ = (nextPower_ + 1) % 4;
    p = {damping, timeStep, btPow(btScalar(1) - damping, timeStep)};
    return p.value;
}

void DynamicsWorld::Predict(Body& body, btScalar timeStep, btTransform& predicted) {
    const btTransform& current = body.getWorldTransform();
    const btVector3& spin = body.getAngularVelocity();
    if (body.turnStep_ == timeStep && Same(current.getBasis(), body.turnFrom_) && Same(spin, body.turnSpin_)) {
        // The position as btTransformUtil::integrateTransform moves it.
        predicted.setOrigin(current.getOrigin() + body.getLinearVelocity() * timeStep);
        predicted.setBasis(body.turnTo_);
        return;
    }
    const btMatrix3x3 from = current.getBasis(); // predicted may be the body's own transform
    body.predictIntegratedTransform(timeStep, predicted);
    body.turnFrom_ = from;
    body.turnSpin_ = spin;
    body.turnStep_ = timeStep;
    body.turnTo_ = predicted.getBasis();
}

// btRigidBody::applyDamping with the powers from the memo, then the body's predicted transform.
void DynamicsWorld::DampAndPredict(Body& body, btScalar timeStep) {
    btVector3 linear = body.getLinearVelocity();
    linear *= DampingPower(body.getLinearDamping(), timeStep);
    btVector3 angular = body.getAngularVelocity();
    angular *= DampingPower(body.getAngularDamping(), timeStep);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    Predict(body, timeStep, body.getInterpolationWorldTransform());
}

// Bullet's own loop, with btRigidBody::applyDamping's two powers taken from the memo (nothing here
// sets the bodies' additional damping, the only other thing it does) and the prediction from the
// body's memo.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    const int n = m_nonStaticRigidBodies.size();
    const int fetched = n >= kFetchFrom ? n : 0;
    for (int i = 0; i < n; i++) {
        if (i + kFetchAhead < fetched) FetchBody(m_nonStaticRigidBodies[i + kFetchAhead]);
        auto* body = static_cast<Body*>(m_nonStaticRigidBodies[i]);
        if (body->isStaticOrKinematicObject()) continue;
        DampAndPredict(*body, timeStep);
    }
}

// btDiscreteDynamicsWorld::integrateTransformsInternal's loop with the prediction from the memo. A
// body that may sweep (continuous collision) goes through Bullet's own loop, in its turn, so sweeps
// see the others exactly as before.
void DynamicsWorld::integrateTransforms(btScalar timeStep) {
    if (m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        return;
    }
    btTransform predicted;
    const int n = m_nonStaticRigidBodies.size();
    const int fetched = n >= kFetchFrom ? n : 0;
    for (int i = 0; i < n; i++) {
        if (i + kFetchAhead < fetched) FetchBody(m_nonStaticRigidBodies[i + kFetchAhead]);
        auto* body = static_cast<Body*>(m_nonStaticRigidBodies[i]);
        if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != 0) {
            btRigidBody* one = body;
            integrateTransformsInternal(&one, 1, timeStep);
            continue;
        }
        body->setHitFraction(1.f);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        Predict(*body, timeStep, predicted);
        body->proceedToTransform(predicted);
    }
}

// btDiscreteDynamicsWorld::createPredictiveContactsInternal does nothing more for a body without
// continuous collision than reset its hit fraction; the others go through it, in their turn.
void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != 0) {
            createPredictiveContactsInternal(&body, 1, timeStep);
            continue;
        }
        body->setHitFraction(1.f);
    }
}

int DynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    if (maxSubSteps != 0 || btFuzzyZero(timeStep) || getDebugDrawer() || m_internalPreTickCallback ||
        m_internalTickCallback || m_actions.size() != 0)
        return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    // What the base sets for a variable step.
    startProfiling(timeStep);
    m_localTime = m_latencyMotionStateInterpolation ? 0 : timeStep;
    m_fixedTimeStep = 0;
    btDispatcherInfo& dispatchInfo = getDispatchInfo();
    dispatchInfo.m_timeStep = timeStep;
    dispatchInfo.m_stepCount = 0;
    dispatchInfo.m_debugDraw = getDebugDrawer();
    StepFront(timeStep);
    performDiscreteCollisionDetection();
    calculateSimulationIslands();
    getSolverInfo().m_timeStep = timeStep;
    // A body the solver writes back is finished there and then (see Done); islands are solved one
    // batch after the other, and no batch reads a moving body of another.
    auto* solver = dynamic_cast<ContactSolver*>(m_constraintSolver);
    const bool tailInSolver = solver && !sweeps_ && !m_applySpeculativeContactRestitution;
    if (solver) solver->SetFetchAhead(m_nonStaticRigidBodies.size() >= kFetchFrom);
    if (tailInSolver) {
        finishStep_ = timeStep;
        solver->SetBodyDone(this);
    }
    solveConstraints(getSolverInfo());
    if (tailInSolver) solver->SetBodyDone(nullptr);
    StepTail(timeStep);
#ifndef BT_NO_PROFILE
    CProfileManager::Increment_Frame_Counter();
#endif
    return 1;
}

// Each body's turn in saveKinematicState, applyGravity, predictUnconstraintMotion (as above) and
// createPredictiveContacts (as above), in that order. The predictive contacts of the last step go
// first: nothing before them in the base's step touches them.
void DynamicsWorld::StepFront(btScalar timeStep) {
    releasePredictiveContacts();
    sweeps_ = false;
    // Of saveKinematicState, the part for bodies the walk below does not meet.
    for (btRigidBody* body : outside_)
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    const bool continuous = getDispatchInfo().m_useContinuous;
    const int n = m_nonStaticRigidBodies.size();
    const int fetched = n >= kFetchFrom ? n : 0;
    ++walk_;
    finished_.assign(size_t(n), 0);
    for (int i = 0; i < n; i++) {
        if (i + kFetchAhead < fetched) FetchBytes(m_nonStaticRigidBodies[i + kFetchAhead], int(sizeof(Body)));
        auto* body = static_cast<Body*>(m_nonStaticRigidBodies[i]);
        body->walk_ = walk_;
        body->walkIndex_ = i;
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
        if (body->isActive()) body->applyGravity();
        if (!body->isStaticOrKinematicObject()) DampAndPredict(*body, timeStep);
        if (continuous && body->getCcdSquareMotionThreshold() != 0) {
            sweeps_ = true;
            btRigidBody* one = body;
            createPredictiveContactsInternal(&one, 1, timeStep);
            continue;
        }
        body->setHitFraction(1.f);
    }
}

// Each body's turn in integrateTransforms (as above), updateActivationState,
// synchronizeMotionStates and clearForces. A motion state's own body is all it may read or write
// in its turn.
void DynamicsWorld::StepTail(btScalar timeStep) {
    if (sweeps_ || m_applySpeculativeContactRestitution) {
        integrateTransforms(timeStep);
        updateActivationState(timeStep);
        synchronizeMotionStates();
        clearForces();
        return;
    }
    if (m_synchronizeAllMotionStates)
        for (btRigidBody* body : outside_)
            synchronizeSingleMotionState(body);
    const int n = m_nonStaticRigidBodies.size();
    const int fetched = n >= kFetchFrom ? n : 0;
    for (int i = 0; i < n; i++) {
        if (i + kFetchAhead < fetched && !finished_[size_t(i + kFetchAhead)])
            FetchBytes(m_nonStaticRigidBodies[i + kFetchAhead], int(sizeof(Body)));
        if (finished_[size_t(i)]) continue;
        Finish(*static_cast<Body*>(m_nonStaticRigidBodies[i]), timeStep);
    }
}

void DynamicsWorld::Finish(Body& body, btScalar timeStep) {
    Body* const b = &body;
    b->setHitFraction(1.f);
    if (b->isActive() && !b->isStaticOrKinematicObject()) {
        btTransform predicted;
        Predict(*b, timeStep, predicted);
        b->proceedToTransform(predicted);
    }
    // btDiscreteDynamicsWorld::updateActivationState.
    b->updateDeactivation(timeStep);
    if (b->wantsSleeping()) {
        if (b->isStaticOrKinematicObject()) {
            b->setActivationState(ISLAND_SLEEPING);
        } else {
            if (b->getActivationState() == ACTIVE_TAG) b->setActivationState(WANTS_DEACTIVATION);
            if (b->getActivationState() == ISLAND_SLEEPING) {
                b->setAngularVelocity(btVector3(0, 0, 0));
                b->setLinearVelocity(btVector3(0, 0, 0));
            }
        }
    } else if (b->getActivationState() != DISABLE_DEACTIVATION) {
        b->setActivationState(ACTIVE_TAG);
    }
    if (m_synchronizeAllMotionStates || b->isActive()) synchronizeSingleMotionState(b);
    b->clearForces();
}

void DynamicsWorld::Done(btRigidBody& rigid) {
    auto& body = static_cast<Body&>(rigid);
    // Only a body of this step's walk (Bullet's own step would not finish any other).
    if (body.walk_ != walk_) return;
    finished_[size_t(body.walkIndex_)] = 1;
    Finish(body, finishStep_);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    // addRigidBody puts a body that is not static on the list just before it comes here.
    btRigidBody* body = btRigidBody::upcast(object);
    const int n = m_nonStaticRigidBodies.size();
    if (body && (n == 0 || m_nonStaticRigidBodies[n - 1] != body)) outside_.push_back(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    for (size_t i = 0; i < outside_.size(); ++i)
        if (outside_[i] == body) {
            outside_.erase(outside_.begin() + long(i));
            break;
        }
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    if (!IslandSolve::Covers(*this)) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    // What the base does before the islands: nothing to sort without joints.
    m_sortedConstraints.resize(0);
    islands_.Run(*this, *m_constraintSolver, info);
}

namespace {

// What btSphereShape::getAabb and btBoxShape::getAabb give, without their virtual calls: the same
// operations on the same floats. Only Bullet's own plain spheres and boxes come here (the physics
// layer makes no shapes of its own on those types).
void PlainBounds(const btCollisionShape* shape, int type, const btTransform& t, btVector3& lo, btVector3& hi) {
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btVector3 extent(r, r, r);
        lo = t.getOrigin() - extent;
        hi = t.getOrigin() + extent;
    } else {
        const auto* box = static_cast<const btBoxShape*>(shape);
        btTransformAabb(box->getHalfExtentsWithoutMargin(), box->btConvexInternalShape::getMargin(), t, lo, hi);
    }
}

} // namespace

// btCollisionWorld::updateSingleAabb, with a sphere's or a box's bounds worked out directly.
void DynamicsWorld::UpdateBounds(btCollisionObject* object, bool continuous, btBroadphaseInterface* broadphase) {
    const btCollisionShape* shape = object->getCollisionShape();
    const int type = shape->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) {
        updateSingleAabb(object);
        return;
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    btVector3 lo, hi;
    PlainBounds(shape, type, object->getWorldTransform(), lo, hi);
    lo -= threshold;
    hi += threshold;
    if (continuous && object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object->isStaticOrKinematicObject()) {
        btVector3 lo2, hi2;
        PlainBounds(shape, type, object->getInterpolationWorldTransform(), lo2, hi2);
        lo2 -= threshold;
        hi2 += threshold;
        lo.setMin(lo2);
        hi.setMax(hi2);
    }
    if (object->isStaticObject() || (hi - lo).length2() < btScalar(1e12))
        broadphase->setAabb(object->getBroadphaseHandle(), lo, hi, m_dispatcher1);
    else
        updateSingleAabb(object); // Bullet's own way of taking a runaway body out
}

// btCollisionWorld::updateAabbs.
void DynamicsWorld::updateAabbs() {
    const int n = m_collisionObjects.size();
    const int fetched = n >= kFetchFrom ? n : 0;
    const bool continuous = getDispatchInfo().m_useContinuous;
    btBroadphaseInterface* broadphase = getBroadphase();
    // On the grid, a body's update reads its handle and records, then its cell, then the cells
    // around it: each is asked for a body later than the one before, once what names it has come.
    auto* grid = dynamic_cast<GridBroadphase*>(broadphase);
    if (grid && !grid->UsesGrid()) grid = nullptr;
    auto proxy = [&](int k) { return k < n ? m_collisionObjects[k]->getBroadphaseHandle() : nullptr; };
    for (int i = 0; i < n; i++) {
        if (i + kFetchAhead < fetched) FetchObject(m_collisionObjects[i + kFetchAhead]);
        if (grid) {
            if (const btBroadphaseProxy* p = proxy(i + 3)) grid->Prefetch(p);
            if (const btBroadphaseProxy* p = proxy(i + 2)) grid->PrefetchCell(p);
            if (const btBroadphaseProxy* p = proxy(i + 1)) grid->PrefetchNear(p);
        }
        btCollisionObject* object = m_collisionObjects[i];
        if (m_forceUpdateAllAabbs || object->isActive()) UpdateBounds(object, continuous, broadphase);
    }
}

} // namespace bb::detail
