/*
 * Shows a die's payoff and a die striking the wall by answering the match controller's hooks.
 * Install has to run first: it registers the pop text and puff templates, gives the game camera
 * its shake and sets the two hooks. From then on the match calls Payoff or WallHit through them;
 * Payoff spawns the templates from the engine's pool, and both end in a kick to the camera. The
 * class keeps no state of its own: texts, puffs and shake live in engine objects.
 */
#include "game/scenes/looks/DiceMoment.h"

#include "engine/core/Engine.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/TextMesh.h"
#include "game/match/GameManager.h"
#include "game/scenes/looks/CameraShake.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/PopText.h"

#include <string>

namespace {

void RegisterTemplates(bb::Engine& engine) {
    auto& t = engine.templates();
    // The check lets Install run again on an engine that already has the template. The outline is
    // fixed here, while words, colour and size come with each Pop.
    if (!t.Has(DiceMoment::kPopTemplate))
        t.Register(DiceMoment::kPopTemplate, [](bb::Engine& e) {
            bb::GameObject* root = e.CreateObject(DiceMoment::kPopTemplate);
            auto& text = root->AddComponent<bb::TextMesh>();
            text.SetOutline(LookPalette::kInk, PopText::kOutline);
            text.SetAlwaysOnTop(true);
            root->AddComponent<PopText>().text = &text;
            return root;
        });
    if (!t.Has(DiceMoment::kPuffTemplate))
        t.Register(DiceMoment::kPuffTemplate, [](bb::Engine& e) {
            bb::GameObject* root = e.CreateObject(DiceMoment::kPuffTemplate);
            // A round cloud that swallows the die, and a few stars flung out of it.
            bb::ParticleBurst::Settings puff;
            puff.count = 18;
            // With the jitter on top this still ends before the 0.8 s after which Payoff returns
            // the puff to the pool; a longer life needs a later release too.
            puff.lifetime = 0.6f;
            puff.lifetimeJitter = 0.15f;
            puff.speedMin = 1.0f;
            puff.speedMax = 2.6f;
            puff.spreadDegrees = 85.0f;
            puff.emitRadius = 0.35f;
            puff.gravity = 1.0f;
            puff.drag = 4.0f;
            puff.startSize = 0.55f;
            puff.endSize = 0.9f;
            puff.startColor = glm::vec4(1.0f, 1.0f, 1.0f, 0.95f);
            puff.endColor = glm::vec4(0.92f, 0.92f, 0.96f, 0.0f);
            puff.seed = 31;
            root->AddComponent<bb::ParticleBurst>(puff);
            bb::ParticleBurst::Settings stars;
            stars.count = 10;
            stars.lifetime = 0.5f;
            stars.speedMin = 3.0f;
            stars.speedMax = 5.0f;
            stars.spreadDegrees = 60.0f;
            stars.startSize = 0.18f;
            stars.endSize = 0.04f;
            stars.startColor = glm::vec4(1.0f, 0.95f, 0.5f, 1.0f);
            stars.endColor = glm::vec4(1.0f, 0.6f, 0.2f, 0.0f);
            stars.additive = true;
            stars.seed = 32;
            root->AddComponent<bb::ParticleBurst>(stars);
            return root;
        });
}

// Skips the text when the pool gives no object or the object has no PopText, so the rest of a
// payoff still plays.
void Pop(bb::Engine& engine, const glm::vec3& at, const std::string& words, const glm::vec4& colour, float size,
         double delay) {
    bb::GameObject* obj = engine.pool().Spawn(DiceMoment::kPopTemplate, at, glm::quat(1, 0, 0, 0));
    if (auto* pop = obj ? obj->GetComponent<PopText>() : nullptr) pop->Pop(words, colour, size, delay);
}

// Zero strength, which ShakeOf gives for small payouts, leaves the camera alone, as does a game
// with no camera or no shake on it.
void Shake(const GameManager& game, float strength) {
    if (strength <= 0 || !game.cameraGame) return;
    if (auto* shake = game.cameraGame->GetComponent<CameraShake>()) shake->Kick(strength);
}

} // namespace

void DiceMoment::Install(bb::Engine& engine, GameManager& game) {
    RegisterTemplates(engine);
    // Guarded so that a second Install does not stack two shakes on one camera.
    if (game.cameraGame && !game.cameraGame->GetComponent<CameraShake>()) game.cameraGame->AddComponent<CameraShake>();
    // The hooks keep copies of these pointers, so the engine and the game must outlive them.
    bb::Engine* e = &engine;
    GameManager* g = &game;
    game.moments.payoff = [e, g](const MatchMoments::Payoff& payoff) { Payoff(*e, *g, payoff); };
    game.moments.wallHit = [e, g](const glm::vec3& at, bool) { WallHit(*e, *g, at); };
}

// The bonus is tested before the count: a doubled payout of 2 soldiers gives 1.0, a plain one of 6
// gives 0.7 and a plain one of 5 gives 0.
float DiceMoment::ShakeOf(const MatchMoments::Payoff& payoff) {
    if (payoff.big || payoff.doubled) return 1.0f;
    return payoff.soldiers >= 6 ? 0.7f : 0.0f;
}

void DiceMoment::Payoff(bb::Engine& engine, const GameManager& game, const MatchMoments::Payoff& payoff) {
    // The number in white at the die, outlined dark, then the pad's bonus in its colour beside it:
    // on the near side of the die (lower on the screen), while the payoff's "+N units!" rises from
    // the die itself (over the die, the two were drawn on top of each other).
    const glm::vec3 front(0, 0.3f, -2.2f);
    Pop(engine, payoff.at + front, std::to_string(payoff.face), glm::vec4(1.0f), kNumberSize, 0.0);
    if (payoff.doubled)
        Pop(engine, payoff.at + front + glm::vec3(1.5f, 0, 0), "x2!", LookPalette::kDouble, kBonusSize, 0.15);
    // With both bonuses "x2!" comes at 0.15 s and "BIG!" on the other side of the number at 0.3 s,
    // one after the other; alone, either comes at 0.15 s.
    if (payoff.big)
        Pop(engine, payoff.at + front + glm::vec3(-1.6f, 0, 0), "BIG!", LookPalette::kBig, kBonusSize,
            payoff.doubled ? 0.3 : 0.15);
    if (bb::GameObject* puff = engine.pool().Spawn(kPuffTemplate, payoff.at, glm::quat(1, 0, 0, 0)))
        // Spawning shows it, which plays the bursts; back to the pool once they are done.
        engine.scheduler().After(puff, 0.8, [&engine, puff] { engine.pool().Release(puff); });
    Shake(game, ShakeOf(payoff));
}

void DiceMoment::WallHit(bb::Engine&, const GameManager& game, const glm::vec3&) {
    Shake(game, kWallShake);
}
