#pragma once
#include "engine/core/Random.h"
#include "engine/render/RenderComponent.h"

#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bb {

class Texture;

// A burst of camera-facing, alpha-blended sprites thrown out from the object (a payoff, a death, a
// claim, glass splinters). Each particle's path is fixed when it is emitted and evaluated from game
// time, so a burst looks the same at any frame rate, and its random draws come from a generator of
// its own: effects never shift the match's random sequence.
class ParticleBurst : public RenderComponent {
public:
    struct Settings {
        int count = 24;
        float lifetime = 0.8f;
        float lifetimeJitter = 0.3f; // each particle lives lifetime * (1 - jitter .. 1)
        float speedMin = 2.0f;
        float speedMax = 5.0f;
        glm::vec3 direction{0.0f, 1.0f, 0.0f}; // local to the object
        float spreadDegrees = 60.0f;           // half angle of the cone around direction; 180 = all round
        float emitRadius = 0.1f;
        float gravity = -9.8f;
        float drag = 1.0f; // per second, slows the throw
        float startSize = 0.3f;
        float endSize = 0.05f;
        glm::vec4 startColor{1.0f, 0.9f, 0.4f, 1.0f};
        glm::vec4 endColor{1.0f, 0.4f, 0.1f, 0.0f};
        bool additive = false;
        bool playOnShow = true; // plays in the first frame after it is shown, once it has been placed
        uint64_t seed = 1;
    };

    struct Particle {
        glm::vec3 origin;
        glm::vec3 velocity;
        double birth;
        float life;
        float size;
    };

    ParticleBurst() : RenderComponent(Kind::Particles) {}
    explicit ParticleBurst(const Settings& s) : RenderComponent(Kind::Particles), settings_(s) {}

    Settings& GetSettings() { return settings_; }
    const Settings& GetSettings() const { return settings_; }
    // A texture for each sprite; none draws a soft round dot.
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

    // Clears what is in flight and emits settings.count particles from where the object is now.
    void Play();
    // Adds particles to those in flight.
    void Emit(int count);
    void Stop() { particles_.clear(); }
    bool IsPlaying() const;

    // Where particle `p` is at game time `now`, its size and colour; false once it has died.
    bool Evaluate(const Particle& p, double now, glm::vec3& position, float& size, glm::vec4& color) const;
    const std::vector<Particle>& Particles() const { return particles_; }

    void OnShow() override;
    void OnFrame() override;
    void OnHide() override;

private:
    Settings settings_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    Random random_;
    uint64_t plays_ = 0;
    bool playPending_ = false;
};

} // namespace bb
