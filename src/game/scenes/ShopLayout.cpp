#include "game/scenes/ShopLayout.h"

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/data/ReqData.h"
#include "game/match/GameManager.h"
#include "game/scenes/UiKit.h"
#include "game/screens/UIShop.h"
#include "game/units/Enemy.h"

#include <string>

namespace {
using P = UiKit::Palette;

constexpr int kPages = 3;
// The window's middle, canvas units from the centre; the preview soldier's feet stand near its
// bottom, this far in front of the camera, so the whole figure fits the window.
constexpr float kWindowY = -52;
constexpr float kPreviewFeetY = -140;
constexpr float kPreviewDistance = 8.0f;
constexpr int kPerPage = 9;

// Children 0 portrait, 1 lock panel, 2 frame, 3 worn mark, 4 price panel.
bb::Button& Cell(const UiKit& kit, bb::GameObject* page, int i) {
    const int slot = i % kPerPage;
    const glm::vec2 at(-196.0f + 196.0f * static_cast<float>(slot % 3), 116.0f - 138.0f * static_cast<float>(slot / 3));
    const glm::vec2 size(180, 128);
    bb::Button& cell = kit.Button("Cell" + std::to_string(i), page, at, size, "cell");
    bb::GameObject* c = &cell.gameObject();
    auto& portrait = kit.Node("Portrait", c, {0, 2}, {160, 110})->AddComponent<bb::RawImage>();
    portrait.SetRaycastTarget(false);
    bb::Image& lock = kit.Image("Lock", c, {0, 0}, size, P::ink * glm::vec4(1, 1, 1, 0.78f), "cell_lock");
    lock.SetRaycastTarget(false);
    kit.Label("Trophy", &lock.gameObject(), {16, -40}, {110, 36}, "0", 26, P::white).SetRaycastTarget(false);
    kit.Image("Icon", &lock.gameObject(), {-36, -40}, {30, 30}, P::white, "icon_trophy").SetRaycastTarget(false);
    kit.Image("Frame", c, {0, 0}, size, P::white, "cell_frame").SetRaycastTarget(false);
    kit.Image("Worn", c, {64, 42}, {44, 44}, P::white, "icon_check").SetRaycastTarget(false);
    bb::Image& price = kit.Image("Price", c, {0, -42}, {156, 40}, P::ink * glm::vec4(1, 1, 1, 0.82f), "pill");
    price.SetRaycastTarget(false);
    kit.Label("Amount", &price.gameObject(), {16, 0}, {110, 38}, "0", 26, P::gold).SetRaycastTarget(false);
    kit.Image("Coin", &price.gameObject(), {-50, 0}, {30, 30}, P::white, "icon_coin").SetRaycastTarget(false);
    return cell;
}
} // namespace

UIShop& ShopLayout::Build(const UiKit& kit, bb::GameObject* panel, GameManager& game) {
    auto& shop = panel->AddComponent<UIShop>();
    // Opaque above and below, the start screen's empty middle band left open as the window the
    // preview soldier is seen through.
    kit.Anchored("Top", panel, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 110})->AddComponent<bb::Image>().SetColor(P::ink);
    kit.Anchored("Bottom", panel, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 480})
        ->AddComponent<bb::Image>()
        .SetColor(P::ink);
    UiKit::Pin(&kit.Label("Title", panel, {-40, 588}, {520, 80}, kit.Say("SKINS", "皮肤"), 56, P::white).gameObject(),
               UiKit::kTop);
    // The gold there is to spend, at the top left as on the start screen.
    bb::Image& gold = kit.Image("Gold", panel, {-250, 588}, {190, 64}, P::white * glm::vec4(1, 1, 1, 0.14f), "pill");
    gold.SetRaycastTarget(false);
    kit.Image("Icon", &gold.gameObject(), {-64, 0}, {52, 52}, P::white, "icon_coin").SetRaycastTarget(false);
    shop._GoldText =
        &kit.Label("Value", &gold.gameObject(), {22, 0}, {120, 56}, "0", 32, P::white, bb::TextAnchor::MiddleLeft);
    UiKit::Pin(&gold.gameObject(), UiKit::kTopLeft);
    bb::Button& close = kit.Button("Close", panel, {300, 588}, {84, 84}, "btn_close");
    UiKit::Pin(&close.gameObject(), UiKit::kTopRight);
    close.onClick.AddListener([&shop] { shop.CloseClick(); });

    // The skin board keeps under the top band and the video offer in the bottom one.
    UiKit::Pin(&kit.Image("Board", panel, {0, 298}, {700, 480}, P::cream, "panel").gameObject(), UiKit::kTop);
    const char* titles[kPages][2] = {{"COMMON", "平  民"}, {"RARE", "稀  有"}, {"HERO", "英  雄"}};
    for (int p = 0; p < kPages; ++p) {
        bb::GameObject* page = kit.Node("Page" + std::to_string(p), panel, {0, 298}, {680, 460});
        kit.Label("Title", page, {0, 200}, {400, 48}, kit.Say(titles[p][0], titles[p][1]), 36, P::ink);
        shop.pageObject.push_back(UiKit::Pin(page, UiKit::kTop));
        for (int i = p * kPerPage; i < (p + 1) * kPerPage; ++i)
            shop.cellObject.push_back(&Cell(kit, page, i));
    }
    bb::Button& back = kit.Button("PageBack", panel, {-316, 298}, {76, 124}, "btn_arrow_left");
    back.onClick.AddListener([&shop] { shop.SetPage(-1); });
    UiKit::Pin(&back.gameObject(), UiKit::kTop);
    bb::Button& forward = kit.Button("PageForward", panel, {316, 298}, {76, 124}, "btn_arrow_right");
    forward.onClick.AddListener([&shop] { shop.SetPage(1); });
    UiKit::Pin(&forward.gameObject(), UiKit::kTop);
    kit.Image("Window", panel, {0, kWindowY}, {420, 216}, P::white, "window_frame").SetRaycastTarget(false);

    UiKit::Pin(&kit.Label("Hint", panel, {0, -214}, {640, 44}, kit.Say("Tap a skin to wear it", "点击皮肤即可穿上"), 30,
                          P::white * glm::vec4(1, 1, 1, 0.8f))
                    .gameObject(),
               UiKit::kBottom);
    bb::Button& video = kit.Button("VideoGold", panel, {0, -318}, {360, 96}, "btn_purple");
    kit.Image("Play", &video.gameObject(), {-116, 4}, {52, 52}, P::white, "icon_video");
    UiKit::Rimmed(kit.Label("Amount", &video.gameObject(), {10, 4}, {160, 80}, "+50", 44, P::white));
    kit.Image("Coin", &video.gameObject(), {116, 4}, {50, 50}, P::white, "icon_coin");
    video.onClick.AddListener([&shop] { shop.BuyVideoGold(); });
    UiKit::Pin(&video.gameObject(), UiKit::kBottom);

    bb::Text& message = UiKit::Rimmed(kit.Label("Message", panel, {0, 0}, {360, 60}, "", 40, P::gold));
    message.gameObject().SetActive(false);
    shop.EffectPrefab = &message;

    // The preview soldier stands in front of the line-up, seen by the menu camera in the window.
    bb::Engine& engine = kit.engine();
    if (!game.enemyPrefab.empty() && engine.templates().Has(game.enemyPrefab)) {
        bb::GameObject* stand = engine.CreateObject("ShopPreview");
        const glm::vec3 spot = game.starLandTrans ? game.starLandTrans->Position() : glm::vec3(0.0f);
        glm::vec3 at = spot + glm::vec3(0.0f, 1.7f, -8.2f);
        if (const auto* camera = game.cameraUI ? game.cameraUI->GetComponent<bb::Camera>() : nullptr) {
            const glm::vec2 reference(720, 1280);
            const glm::vec2 pixel(reference.x * 0.5f, reference.y * 0.5f - kPreviewFeetY);
            const bb::Ray ray = camera->ScreenPointToRay(pixel, reference);
            at = ray.origin + ray.direction * kPreviewDistance;
        }
        stand->transform().SetPosition(at);
        bb::GameObject* soldier = engine.Instantiate(game.enemyPrefab);
        soldier->SetParent(stand, false);
        soldier->transform().SetLocalPosition(glm::vec3(0.0f));
        shop._Enemy = soldier->GetComponent<Enemy>();
        // It stands in the air in front of the camera, held where it is.
        if (auto* body = soldier->GetComponent<bb::RigidBody>()) body->SetKinematic(true);
        // A backdrop behind the preview, facing the menu camera across the open band: the start
        // screen's line-up and die no longer show through the shop.
        if (game.cameraUI) {
            bb::GameObject* back = engine.CreateObject("Backdrop", stand);
            const glm::vec3 toCamera = glm::normalize(game.cameraUI->transform().Position() - at);
            back->transform().SetPosition(at - toCamera * 1.6f + glm::vec3(0, 0.4f, 0));
            back->transform().SetRotation(game.cameraUI->transform().Rotation());
            back->AddComponent<bb::MeshRenderer>(bb::Primitives::Quad({16.0f, 6.0f}),
                                                 bb::Material::Create(P::cream, false));
        }
        // It keeps its place in the view when the camera frames a larger line-up.
        if (game.cameraUI) stand->SetParent(game.cameraUI, true);
        stand->SetActive(false);
        shop._PreviewRoot = stand;
    }
    return shop;
}
