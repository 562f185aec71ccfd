#include "game/match/EffectScore.h"

#include "engine/core/Engine.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kRise = 3.0f;
constexpr float kRiseTime = 0.6f;
constexpr float kGrownScale = 2.0f;
// Longer texts are payoffs ("+3 units!"); "-1" stays small.
constexpr size_t kGrowAbove = 4;

// Characters, not bytes: the Chinese payoff text is UTF-8.
size_t CharacterCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

void EffectScore::setInit(const std::string& _score, const glm::vec4& _color) {
    bb::GameObject* self = &gameObject();
    // A copy released and respawned within one frame may still carry its last rise.
    bb::Tween::KillTweensOf(self);
    if (_txtScore) {
        _txtScore->SetText(_score);
        _txtScore->SetColor(_color);
    }
    transform().SetLocalScale(glm::vec3(1.0f));
    bb::Tween::LocalMove(self, transform().Position() + glm::vec3(0, kRise, 0), kRiseTime)
        .SetEase(bb::Ease::InOutSine)
        .OnComplete([this] { MoveOverCallback(); });
    if (CharacterCount(_score) > kGrowAbove) bb::Tween::Scale(self, glm::vec3(kGrownScale), kRiseTime);
}

void EffectScore::MoveOverCallback() {
    engine().pool().Release(&gameObject());
}
