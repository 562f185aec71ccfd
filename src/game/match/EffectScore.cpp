#include "game/match/EffectScore.h"

#include "engine/core/Engine.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kRise = 3.0f;
constexpr float kRiseTime = 0.6f;
constexpr float kGrownScale = 2.0f;
// Longer texts are payoffs ("+3 units!"); "-1" stays small.
constexpr size_t kGrowAbove = 4;

// The camp's colour as it is, unless it is too deep to reach 4.5:1 on the black outline (relative
// luminance of sRGB, as the web's guidelines define contrast): then lifted towards white until it
// does, keeping its hue.
glm::vec4 ReadableOnBlack(glm::vec4 colour) {
    auto luminance = [](glm::vec3 c) {
        auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    constexpr float kNeeded = 4.6f * 0.05f - 0.05f; // (L + 0.05) / (0 + 0.05) >= 4.6
    glm::vec3 c = glm::clamp(glm::vec3(colour), 0.0f, 1.0f);
    for (int i = 0; i < 10 && luminance(c) < kNeeded; ++i)
        c = glm::mix(c, glm::vec3(1.0f), 0.1f);
    return glm::vec4(c, colour.a);
}

// The "-N" texts still open to merging, of every engine alive (tests run several).
std::vector<EffectScore*>& OpenKills() {
    static std::vector<EffectScore*> open;
    return open;
}

void Close(EffectScore* score) {
    auto& open = OpenKills();
    open.erase(std::remove(open.begin(), open.end(), score), open.end());
}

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
        _txtScore->SetColor(ReadableOnBlack(_color));
    }
    transform().SetLocalScale(glm::vec3(1.0f));
    Close(this);
    kills_ = 0;
    if (_score == "-1") {
        kills_ = 1;
        born_ = engine().Time();
        origin_ = transform().Position();
        colour_ = _color;
        OpenKills().push_back(this);
    }
    bb::Tween::LocalMove(self, transform().Position() + glm::vec3(0, kRise, 0), kRiseTime)
        .SetEase(bb::Ease::InOutSine)
        .OnComplete([this] { MoveOverCallback(); });
    if (CharacterCount(_score) > kGrowAbove) bb::Tween::Scale(self, glm::vec3(kGrownScale), kRiseTime);
}

void EffectScore::MoveOverCallback() {
    Close(this);
    engine().pool().Release(&gameObject());
}

void EffectScore::OnHide() {
    Close(this);
}

bool EffectScore::AbsorbKill(bb::Engine& engine, const glm::vec3& at, const glm::vec4& colour) {
    const double now = engine.Time();
    for (EffectScore* score : OpenKills()) {
        if (&score->engine() != &engine || now - score->born_ > kMergeTime) continue;
        if (score->colour_ != colour || glm::distance(score->origin_, at) > kMergeRadius) continue;
        ++score->kills_;
        if (score->_txtScore) score->_txtScore->SetText("-" + std::to_string(score->kills_));
        // A bigger number for a bigger clash, up to twice the size.
        score->transform().SetLocalScale(
            glm::vec3(std::min(1.0f + 0.12f * static_cast<float>(score->kills_ - 1), 2.0f)));
        return true;
    }
    return false;
}
