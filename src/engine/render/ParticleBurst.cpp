/*
 * Throws out particles and works out their state at a given time. Showing the object only marks a
 * play as pending; the next frame starts it, which seeds the generator and emits. Emit stores a
 * start, a velocity and a lifetime for each particle, and nothing updates them afterwards:
 * Evaluate derives position, size and colour from the particle's age. Dead particles stay in the
 * list until a play, a stop or a hide clears it.
 */
#include "engine/render/ParticleBurst.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bb {

void ParticleBurst::OnShow() {
    RenderComponent::OnShow();
    // A spawn shows the copy before its caller has moved it into place.
    playPending_ = settings_.playOnShow;
}

void ParticleBurst::OnFrame() {
    if (!playPending_) return;
    playPending_ = false;
    Play();
}

void ParticleBurst::OnHide() {
    RenderComponent::OnHide();
    playPending_ = false;
    particles_.clear();
}

void ParticleBurst::Play() {
    particles_.clear();
    // Same seed, same object, same play count: the same burst, in headless runs and on screen alike.
    random_.Seed(settings_.seed * 0x9E3779B97F4A7C15ull + Sequence() * 0xBF58476D1CE4E5B9ull + plays_++);
    Emit(settings_.count);
}

void ParticleBurst::Emit(int count) {
    const Transform& t = transform();
    const glm::vec3 centre = t.Position();
    const glm::quat rotation = t.Rotation();
    glm::vec3 axis = settings_.direction;
    // Turned into world space; a direction of almost no length falls back to straight up, as
    // normalising it would divide by zero.
    axis = glm::length(axis) > 1e-6f ? glm::normalize(rotation * axis) : glm::vec3(0, 1, 0);
    // Two axes across the cone's axis.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // The helper is never nearly parallel to the axis, so this cross product has a usable length.
    const glm::vec3 side = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 up = glm::cross(axis, side);
    // A spread of 60 degrees gives 0.5, and 180 gives -1, the whole sphere.
    const float cosSpread = std::cos(glm::radians(std::clamp(settings_.spreadDegrees, 0.0f, 180.0f)));
    const double now = engine().Time();
    for (int k = 0; k < count; ++k) {
        // Uniform over the spherical cap: cos(theta) uniform in [cosSpread, 1].
        const float cosTheta = random_.Range(cosSpread, 1.0f);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random_.Range(0.0f, glm::two_pi<float>());
        const glm::vec3 dir = axis * cosTheta + (side * std::cos(phi) + up * std::sin(phi)) * sinTheta;
        Particle p;
        p.origin = centre + dir * random_.Range(0.0f, settings_.emitRadius);
        p.velocity = dir * random_.Range(settings_.speedMin, settings_.speedMax);
        p.birth = now;
        // With lifetime 0.8 and jitter 0.3, lives fall between 0.56 and 0.8 seconds.
        p.life = settings_.lifetime * (1.0f - random_.Range(0.0f, std::clamp(settings_.lifetimeJitter, 0.0f, 1.0f)));
        p.size = random_.Range(0.7f, 1.0f);
        particles_.push_back(p);
    }
}

bool ParticleBurst::IsPlaying() const {
    const double now = engine().Time();
    return std::any_of(particles_.begin(), particles_.end(),
                       [now](const Particle& p) { return now < p.birth + p.life; });
}

bool ParticleBurst::Evaluate(const Particle& p, double now, glm::vec3& position, float& size, glm::vec4& color) const {
    const float age = static_cast<float>(now - p.birth);
    // Rejecting a life of zero here also protects the division by p.life below.
    if (age < 0 || age >= p.life || p.life <= 0) return false;
    const float k = settings_.drag;
    // Velocity decays as e^(-k t); its integral gives the travelled distance.
    const float travel = k > 1e-4f ? (1.0f - std::exp(-k * age)) / k : age;
    // Drag slows only the throw; gravity acts in full. With drag 1 and age 0.8, travel is about
    // 0.55 instead of 0.8.
    position = p.origin + p.velocity * travel + glm::vec3(0, 0.5f * settings_.gravity * age * age, 0);
    const float f = age / p.life;
    size = p.size * (settings_.startSize + (settings_.endSize - settings_.startSize) * f);
    color = settings_.startColor + (settings_.endColor - settings_.startColor) * f;
    return true;
}

} // namespace bb
