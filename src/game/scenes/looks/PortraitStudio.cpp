#include "game/scenes/looks/PortraitStudio.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "game/scenes/SkinTable.h"
#include "game/scenes/SoldierTemplate.h"
#include "game/screens/TestRenderTexture.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

namespace {

constexpr const char* kSoldier = "PortraitSoldier";
constexpr glm::vec4 kBackdrop{0.87f, 0.93f, 0.99f, 1.0f};
// Frames the idle pose takes to settle (the animator starts it at once; the pose follows a frame later).
constexpr int kSettleFrames = 3;

} // namespace

PortraitStudio::PortraitStudio(bb::Engine& engine) : engine_(engine) {
    SoldierTemplate::Register(engine, kSoldier);
    bb::GameObject* registry = engine.CreateObject("EnemyManager");
    registry->AddComponent<EnemyManager>()._enemySprits = SkinTable::Load(engine);

    bb::GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetEulerAngles({40, 210, 0});
    auto& light = sun->AddComponent<bb::Light>();
    light.SetIntensity(0.75f);
    light.SetAmbient({0.70f, 0.72f, 0.78f}, {0.50f, 0.48f, 0.46f});
    light.SetShadowMode(bb::Light::Shadows::None);

    bb::GameObject* obj = engine.Instantiate(kSoldier);
    soldier_ = obj->GetComponent<Enemy>();

    target_ = std::make_shared<bb::RenderTexture>(kWidth, kHeight);
    bb::GameObject* cam = engine.CreateObject("PortraitCamera");
    // In front of the figure and a little to its right, at chest height looking slightly down:
    // head, accessory and body fill the frame, with air above the tallest hat and crest and round
    // the camp ring at the feet.
    cam->transform().SetPosition({0.8f, 1.1f, 2.3f});
    cam->transform().LookAt({0.0f, 0.73f, 0.0f});
    auto& camera = cam->AddComponent<bb::Camera>();
    camera.SetFieldOfView(45.0f);
    camera.SetBackgroundColor(kBackdrop);
    camera.SetTargetTexture(target_);
    aid_ = &cam->AddComponent<TestRenderTexture>();
    aid_->camera = &camera;
    aid_->_Enemy = soldier_;
}

PortraitStudio::~PortraitStudio() = default;

int PortraitStudio::SkinCount() const {
    return EnemyManager::Instance ? static_cast<int>(EnemyManager::Instance->_enemySprits.size()) : 0;
}

void PortraitStudio::Pose(int id) {
    aid_->_enemyID = id;
    // As the shop dresses its figure: a display soldier wearing the skin.
    soldier_->SetIsMy(true, false, id);
    soldier_->transform().SetPosition(glm::vec3(0.0f));
    soldier_->transform().SetRotation(glm::quat(1, 0, 0, 0));
    for (int i = 0; i < kSettleFrames; ++i)
        engine_.StepHeadless();
}

bb::PixelImage PortraitStudio::Capture() {
    return aid_->RenderTexture2Texture2D(target_)->Pixels();
}
