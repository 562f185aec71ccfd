/*
 * Mixes a camp's current colour into a material on show and again every frame, so a changed skin
 * shows without any notification.
 */
#include "game/scenes/looks/CampTint.h"

#include "engine/render/Material.h"
#include "game/match/GameManager.h"

#include <glm/glm.hpp>

CampTint::CampTint(std::shared_ptr<bb::Material> material, bool isMy, glm::vec4 base, float amount)
    : material_(std::move(material)), isMy_(isMy), base_(base), amount_(amount) {}

void CampTint::Apply() {
    if (!material_) return;
    glm::vec4 colour = base_;
    // Without a game the plain base colour is used.
    if (const GameManager* game = GameManager::Instance)
        colour = glm::vec4(glm::mix(glm::vec3(base_), glm::vec3(game->GetPlayerColor(isMy_)), amount_), base_.a);
    material_->SetColor(colour);
}
