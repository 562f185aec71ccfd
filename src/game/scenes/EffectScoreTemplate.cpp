#include "game/scenes/EffectScoreTemplate.h"

#include "engine/core/Engine.h"
#include "engine/render/TextMesh.h"
#include "game/match/EffectScore.h"

void EffectScoreTemplate::Register(bb::Engine& engine, const char* name) {
    engine.templates().Register(name, [](bb::Engine& e) {
        bb::GameObject* root = e.CreateObject("EffectScore");
        auto& text = root->AddComponent<bb::TextMesh>();
        // A "-1" at the wall, mid-board, is 15.5 px at 540x960 (at 0.6 it fell to 13.8 px).
        text.SetSize(0.68f);
        // A full black outline: yellow and white camps' numbers read on grass, sand and snow,
        // and deep camp colours still reach 4.5:1 on it.
        text.SetOutline(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 0.1f);
        text.SetAlwaysOnTop(true);
        root->AddComponent<EffectScore>()._txtScore = &text;
        return root;
    });
}
