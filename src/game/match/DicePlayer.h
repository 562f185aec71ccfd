#pragma once
#include "engine/core/Component.h"

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace bb {
class GameObject;
class Image;
class LineRenderer;
class MeshRenderer;
class RigidBody;
class Transform;
} // namespace bb

// One die of either camp, taken from the pool. Queued hidden by its tower, shown when its side takes
// it into the hand, aimed through SetKeyDown / SetMove by touch, the tutorial aid or the opponent AI,
// launched on a ballistic arc, and once it has settled it pays out its upper face in soldiers.
// The template's first child holds six face markers named "1" to "6", each on the face it shows.
// Pooled: setInit sets every per-life field afresh; the line, the marker and the effect are made
// once per pooled die and kept for all its lives.
class DicePlayer : public bb::Component {
public:
    enum class EnumDiceState { Wait = 0, Aim = 1, Fire = 2, Move = 3, Stop = 4 };
    static constexpr int kResolution = 13;
    // Height of the centre of a die lying on the ground: half the template's cube.
    static constexpr float kRestHeight = 0.35f;

    EnumDiceState mState = EnumDiceState::Wait;
    // Smallest distance between die and landing point that starts aiming or allows a throw.
    float downMoveLongMAX = 2.5f;
    // The landing marker; its position is the landing point. Its child's first child carries the
    // image in the camp's colour.
    bb::Transform* endTrans = nullptr;
    glm::vec3 starPoint{0.0f};
    // The preview points, also kept when the line renderer is missing.
    std::array<glm::vec3, kResolution> _path{};
    int resolution = kResolution;
    float height = 10;
    bb::LineRenderer* lineRender = nullptr;
    std::string linePrefab;
    std::string endPrefab;
    bb::MeshRenderer* _renderer = nullptr;
    std::string effectDestoryPrefab;
    bb::GameObject* effectDestory = nullptr;
    bb::RigidBody* rigidbody = nullptr;
    bool isMy = true;
    float _subDiff = 0.05f;
    double _lastTime = 0;
    double _diceNumlastTime = 0;
    float _diceNumlastNum = 0;
    glm::quat _lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool isDouble = false;
    bool isBig = false;
    // The orientation drawn at set-up, kept under the turn toward the aim: the face on top when the
    // die leaves the hand is chance's, not the template's.
    glm::quat _tilt{1.0f, 0.0f, 0.0f, 0.0f};
    // This throw has touched an obstacle (counted once by the obstacle spawner).
    bool _touchedObstacle = false;
    // Drag (linear, angular) in flight and once landed: none in flight, so the die follows its
    // preview; on the ground enough for a short roll (about 0.6 beyond the marker, nine in ten
    // within 1.4 of it) that settles within a few seconds.
    glm::vec2 _flightDrag{0.0f, 0.05f};
    glm::vec2 _landedDrag{3.0f, 2.0f};

    // Set-up for a camp at a tower: joins its side's queue, hidden, at (_point.x, 1, _point.z).
    void setInit(bool _isMy, const glm::vec3& _point);
    // Proposes a landing point; ignored once thrown and inside the dead zone. |z| is kept within
    // the end zones.
    void SetKeyDown(const glm::vec3& _endPosition);
    // A proposed landing point with |z| kept within the end zones, as the marker takes it.
    static glm::vec3 LimitMarker(const glm::vec3& point);
    // Releases an aimed die whose marker lies outside the dead zone; the next step launches it.
    void SetMove();
    // Hiding also collapses the line to two points at the origin.
    void SetVisibleLine(bool _isVisible);
    static glm::vec3 GetBezierPoint(float t, const glm::vec3& start, const glm::vec3& center, const glm::vec3& end);

    void SetMaterial();
    void SetHelpMaterial();
    void SetEffectDestory(bool _isInit);
    // The name of the face marker that stands highest; the lower child index wins a tie.
    int GetNum() const;
    // Empties the hand of the camp that threw this die.
    void DelatePlayer();
    void DestroyPut();

    // The landing point (the marker's position).
    glm::vec3 EndPoint() const;
    bb::GameObject* Marker() const { return endObj_; }
    // Points the line shows now (2 while hidden, 13 while aiming).
    int LinePointCount() const { return linePointCount_; }
    bool IsLineVisible() const;

    void OnCreate() override;
    void OnFixedStep() override;
    void OnContactBegin(const bb::Contact& contact) override;

private:
    void StepAim();
    void Launch();
    void StepSettle();
    void Payoff();
    void ApplyColors(const glm::vec4& color);
    void WriteLine();
    bb::Image* MarkerImage() const;

    bb::GameObject* endObj_ = nullptr; // endTrans's object
    int linePointCount_ = 2;
};
