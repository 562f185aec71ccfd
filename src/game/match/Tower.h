#pragma once
#include "engine/core/Component.h"

namespace bb {
class Animator;
class Image;
class MeshRenderer;
class Transform;
} // namespace bb

// A camp's launcher. While the match runs it makes a die every createTimeMax seconds into its side's
// queue (at most 5 queued; a die made when the queue is full is lost), shows the cool-down as a
// filling image, holds the die in hand on its turret and plays the firing pose at a launch.
class Tower : public bb::Component {
public:
    static constexpr int kQueueLimit = 5;

    bb::Animator* _animator = nullptr;  // boolean parameter "Fire"
    bb::Image* _cdImage = nullptr;      // fill = share of the cool-down elapsed
    bb::Transform* towerTran = nullptr; // the turret: dice spawn here, and it turns toward the aim
    bb::MeshRenderer* _renderer = nullptr;
    bool isMy = true;
    // Game time of the last die made (or of the last cool-down that found the queue full).
    double _cdTime = 0;

    void SetColor();
    // Enters or leaves the firing pose; leaving it turns the turret back to face the board.
    void SetFire(bool _isFire);
    // Spawns a die for the camp into its queue unless 5 are already queued.
    void AddPlayer(bool _isMy);
    bool IsFiring() const { return isFire_; }

    void OnFirstActive() override;
    void OnFixedStep() override;

private:
    bool isFire_ = false;
};
