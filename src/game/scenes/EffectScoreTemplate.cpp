#include "game/scenes/EffectScoreTemplate.h"

#include "engine/core/Engine.h"
#include "engine/render/TextMesh.h"
#include "game/match/EffectScore.h"

void EffectScoreTemplate::Register(bb::Engine& engine, const char* name) {
    engine.templates().Register(name, [](bb::Engine& e) {
        bb::GameObject* root = e.CreateObject("EffectScore");
        auto& text = root->AddComponent<bb::TextMesh>();
        text.SetSize(0.6f);
        // A full black outline: yellow and white camps' numbers read on grass, sand and snow,
        // and deep camp colours still reach 4.5:1 on it.
        text.SetOutline(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 0.1f);
        text.SetAlwaysOnTop(true);
        root->AddComponent<EffectScore>()._txtScore = &text;
        return root;
    });
}
