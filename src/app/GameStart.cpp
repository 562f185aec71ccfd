#include "app/GameStart.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/Vibrator.h"
#include "game/scenes/GameBoot.h"

void GameStart::Boot(bb::Engine& engine, const std::filesystem::path& assets, std::optional<bool> chinese, bool mute,
                     bool windowed) {
    engine.resources().SetRoot(assets);
    GameBoot::Start(engine, SceneOptions{chinese});
    // After the table check, so a broken table stays a one-line stop. Without a sound device the
    // game runs silent all the same.
    bb::AudioSystem::Install(engine, {.mute = mute});
    if (windowed) bb::InstallPlatformVibrator(engine);
}
