#pragma once
#include "game/match/MatchMoments.h"

namespace bb {
class Engine;
}
class GameManager;

// The dice moment and the hits, as the board camera shows them: when a die settles its number
// pops up over it in big outlined figures, "x2!" or "BIG!" pops after it when a pad multiplied
// it, a puff of smoke hides the die turning into soldiers, and big payouts and dice striking the
// wall shake the camera lightly (drawing only). Installed on the match controller's hooks.
class DiceMoment {
public:
    static void Install(bb::Engine& engine, GameManager& game);
    static void Payoff(bb::Engine& engine, const GameManager& game, const MatchMoments::Payoff& payoff);
    static void WallHit(bb::Engine& engine, const GameManager& game, const glm::vec3& at);

    // How hard a payout shakes the camera (0: not at all): from six soldiers on, and every BIG or
    // doubled payout.
    static float ShakeOf(const MatchMoments::Payoff& payoff);

    static constexpr const char* kPopTemplate = "PopText";
    static constexpr const char* kPuffTemplate = "DicePuff";
    static constexpr float kNumberSize = 1.3f;
    static constexpr float kBonusSize = 0.9f;
    static constexpr float kWallShake = 0.35f;
};
