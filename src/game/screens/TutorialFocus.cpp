#include "game/screens/TutorialFocus.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/screens/Spotlight.h"
#include "game/units/HelpPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kPad = 14.0f;     // around the subject and the hand
constexpr float kMargin = 24.0f;  // from the mask's edges
constexpr float kTopBar = 190.0f; // the match's bar and portraits

bool Overlap(const bb::UiRect& a, const bb::UiRect& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

bb::UiRect Union(const bb::UiRect& a, const bb::UiRect& b) {
    const glm::vec2 lo = glm::min(a.min, b.min), hi = glm::max(a.Max(), b.Max());
    return {lo, hi - lo};
}

bb::UiRect Grow(const bb::UiRect& r, float by) {
    return {r.min - glm::vec2(by), r.size + glm::vec2(2 * by)};
}

} // namespace

TutorialFocus::Subject TutorialFocus::SubjectOf(int helpId) {
    GameManager* game = GameManager::Instance;
    Subject s;
    const DicePlayer* die = game ? game->P_My._Dice : nullptr;
    if (die && (die->mState == DicePlayer::EnumDiceState::Wait || die->mState == DicePlayer::EnumDiceState::Aim)) {
        diePlace_ = die->transform().Position();
        dieSeen_ = true;
    }
    // Before any die was seen in hand: the player's end of the board, where it comes.
    s.at = dieSeen_ ? diePlace_ : glm::vec3(0, 0, game ? -game->MAP_HIGHT : -10.0f);
    s.radius = 1.1f;
    const HelpPlayer* aid = HelpPlayer::Instance;
    if ((helpId == 2 || helpId == 3) && aid && aid->endPosition != glm::vec3(0.0f)) {
        s.at = aid->endPosition;
        s.radius = helpId == 3 ? 1.6f : 1.4f;
    }
    return s;
}

void TutorialFocus::OnFirstActive() {
    base_.clear();
    bool first = true;
    for (bb::GameObject* part : block) {
        auto& rt = bb::RectTransform::Of(*part);
        base_.push_back(rt.AnchoredPosition());
        const glm::vec2 size = rt.SizeDelta();
        const bb::UiRect r{base_.back() - size * 0.5f, size};
        extent_ = first ? r : Union(extent_, r);
        first = false;
    }
    if (hand) {
        auto& rt = bb::RectTransform::Of(*hand);
        handRest_ = Grow({rt.AnchoredPosition() - rt.SizeDelta() * 0.5f, rt.SizeDelta()}, kPad * 0.5f);
    }
    Place();
}

void TutorialFocus::OnFrame() {
    Place();
}

void TutorialFocus::Place() {
    GameManager* game = GameManager::Instance;
    auto* ui = engine().GetSystem<bb::UiSystem>();
    if (!game || !mask || !ui || !game->cameraGame) return;
    const auto* camera = game->cameraGame->GetComponent<bb::Camera>();
    if (!camera) return;
    const bb::UiRect local = mask->rectTransform().LocalRect();
    const bb::UiRect onScreen = ui->ScreenRect(mask->gameObject());
    if (onScreen.size.x <= 0 || local.size.x <= 0) return;
    const float perPixel = local.size.x / onScreen.size.x;
    auto toLocal = [&](glm::vec2 p) {
        return glm::vec2(local.min.x + (p.x - onScreen.min.x) * perPixel,
                         local.Max().y - (p.y - onScreen.min.y) * perPixel);
    };

    // The subject: its top, bottom and sides as the board camera shows them.
    const Subject s = SubjectOf(game->GetHelpID());
    const glm::vec2 screen = ui->ScreenSize();
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3 d : {glm::vec3(s.radius, 0, 0), glm::vec3(-s.radius, 0, 0), glm::vec3(0, 0, s.radius),
                              glm::vec3(0, 0, -s.radius), glm::vec3(0, s.radius, 0)}) {
        const glm::vec2 p = toLocal(glm::vec2(camera->WorldToScreenPoint(s.at + d, screen)));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    subject_ = Grow({lo, hi - lo}, kPad);

    // The hand where it is now, and its way from 300 below its rest up to it (the hand and the
    // mask share the tutorial layer's space).
    bb::UiRect handNow{};
    if (hand && hand->ActiveInHierarchy()) {
        auto& rt = bb::RectTransform::Of(*hand);
        handNow = Grow({rt.AnchoredPosition() - rt.SizeDelta() * 0.5f, rt.SizeDelta()}, kPad * 0.5f);
    }
    const float travel = handTravel / std::max(std::abs(mask->transform().LossyScale().y), 1e-4f);
    handWay_ = Union(handRest_, {handRest_.min - glm::vec2(0, travel), handRest_.size});

    std::vector<bb::UiRect> holes = {subject_};
    if (handNow.size.x > 0) holes.push_back(handNow);
    mask->SetHoles(holes);

    // The block: of the places that fit, clear of the subject and the hand's way, the nearest to
    // the subject (beside the board in a wide window, above or below it in a tall one).
    const glm::vec2 half = extent_.size * 0.5f;
    const glm::vec2 centreOfExtent = extent_.Center();
    // The match's bar at the top is dimmed with the rest while the lesson runs: the words may
    // stand over it.
    const float top = local.Max().y - kMargin - half.y, bottom = local.min.y + kMargin + half.y;
    const float side = local.size.x * 0.5f - kMargin - half.x;
    std::vector<float> xs = {0.0f};
    if (side > 0) {
        xs.push_back(-side);
        xs.push_back(side);
    }
    glm::vec2 best(0.0f);
    float bestCost = std::numeric_limits<float>::max();
    for (float x : xs)
        for (float y = top; y >= bottom - 1e-3f; y -= 10.0f) {
            const glm::vec2 c(x, y);
            const bb::UiRect r{c - half, extent_.size};
            // Over the match's bar at the top only when nothing else fits.
            const bool overBar = r.Max().y > local.Max().y - kTopBar;
            const float cost = glm::distance(c, subject_.Center()) + (overBar ? 2000.0f : 0.0f) +
                               (Overlap(r, subject_) ? 1e5f : 0.0f) + (Overlap(r, handWay_) ? 1e5f : 0.0f);
            if (cost < bestCost) {
                bestCost = cost;
                best = c;
            }
        }
    const glm::vec2 shift = best - centreOfExtent;
    mask->SetCard(Grow({best - half, extent_.size}, 10.0f));
    for (size_t i = 0; i < block.size() && i < base_.size(); ++i)
        bb::RectTransform::Of(*block[i]).SetAnchoredPosition(base_[i] + shift);
}
