/*
 * Recolours and moves a pad's parts each frame from the pad's current kind and the die on it.
 * Nothing is remembered between frames: the motion comes from the engine's time alone, and parts
 * left null are skipped.
 */
#include "game/scenes/looks/PadPulse.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/units/DJ.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

bool Claimed(const DJ* pad) {
    return pad && pad->GetTriggerObject() != nullptr;
}

glm::vec4 KindColour(const DJ* pad) {
    return pad && pad->mDjType == DJ::EnumDJType::toBig ? LookPalette::kBig : LookPalette::kDouble;
}

} // namespace

glm::vec4 PadPulse::HaloColour() const {
    if (const DicePlayer* die = parts_.pad ? parts_.pad->GetTriggerObject() : nullptr)
        if (GameManager::Instance) return GameManager::Instance->GetPlayerColor(die->isMy);
    // Also reached with a die on the pad when there is no GameManager to ask for the camp's
    // colour.
    return KindColour(parts_.pad);
}

float PadPulse::HaloScale(double t) const {
    // About one beat a second at rest, three while a die waits on it.
    const double rate = Claimed(parts_.pad) ? 3.0 : 1.1;
    // The sine is shifted to run from 0 to 1, so the halo swells from 1.0 to 1.18 and never
    // shrinks below its resting size.
    return 1.0f + 0.18f * static_cast<float>(0.5 + 0.5 * std::sin(t * rate * glm::two_pi<double>()));
}

void PadPulse::OnFrame() {
    const double t = engine().Time();
    const glm::vec4 kind = KindColour(parts_.pad);
    if (parts_.tile) parts_.tile->SetColor(kind);
    if (parts_.halo) {
        glm::vec4 c = HaloColour();
        c.a = Claimed(parts_.pad) ? 1.0f : 0.85f;
        parts_.halo->SetColor(c);
    }
    if (parts_.haloCanvas) {
        // The canvas lies flat: its x and y span the board, its z is the height.
        const float k = HaloScale(t) * parts_.haloScale;
        parts_.haloCanvas->transform().SetLocalScale({k, k, parts_.haloScale});
    }
    if (parts_.labels) {
        // Makes 1.2 swings a second, taking the labels between 0.92 and 1.08 above the pad.
        const float bob = 0.08f * static_cast<float>(std::sin(t * 2.0 * glm::two_pi<double>() * 0.6));
        parts_.labels->transform().SetLocalPosition({0, kLabelHeight + bob, 0});
    }
    if (parts_.icon) {
        const bool big = parts_.pad && parts_.pad->mDjType == DJ::EnumDJType::toBig;
        parts_.icon->gameObject().SetActive(big);
    }
}
