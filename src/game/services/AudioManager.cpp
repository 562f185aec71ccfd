#include "game/services/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"

AudioManager* AudioManager::Instance = nullptr;

void AudioManager::OnCreate() {
    if (Instance && Instance != this && &Instance->engine() == &engine() && !Instance->gameObject().IsDestroyed()) {
        duplicate_ = true;
        bb::GameObject* self = &gameObject();
        if (engine().InStep()) {
            engine().Destroy(self);
        } else {
            // Outside a step a destroy is carried out at once, while the engine is still running our
            // creation hook; hide now, remove at the next frame.
            self->SetActive(false);
            engine().scheduler().After(self, 0.0, [self] { self->engine().Destroy(self); });
        }
        return;
    }
    Instance = this;
    // The store below tells of its sound switch; the music follows it.
    OnceData::OnSoundSwitch([this] { ApplyMusicVolume(); });
    // Without an audio service (tools, tests) clips are still read, nothing is heard.
    if (!engine().GetSystem<bb::AudioSystem>()) bb::AudioSystem::Install(engine(), {.mute = true});
    auto sources = gameObject().GetComponents<bb::AudioSource>();
    SoundPlayer = sources.size() > 0 ? sources[0] : &gameObject().AddComponent<bb::AudioSource>();
    MusicPlayer = sources.size() > 1 ? sources[1] : &gameObject().AddComponent<bb::AudioSource>();
    MusicPlayer->SetLoop(true);
    ApplyMusicVolume();
}

void AudioManager::SetMusicDucked(bool ducked) {
    ducked_ = ducked;
    ApplyMusicVolume();
}

void AudioManager::ApplyMusicVolume() {
    if (duplicate_ || !MusicPlayer) return;
    const float volume = !OnceData::Instance().bIsSound ? 0.0f : ducked_ ? kDuckedVolume : 1.0f;
    MusicPlayer->SetVolume(volume);
}

void AudioManager::OnDestroyed() {
    if (Instance != this) return;
    Instance = nullptr;
    OnceData::OnSoundSwitch(nullptr);
}

std::shared_ptr<bb::AudioClip> AudioManager::Clip(std::string_view name) {
    const std::string path = PATH_SOUND + std::string(name);
    try {
        return engine().resources().Load<bb::AudioClip>(path);
    } catch (const bb::ResourceError& e) {
        if (missing_.insert(std::string(name)).second) engine().log().Warning(std::string("AudioManager: ") + e.what());
        return nullptr;
    }
}

void AudioManager::PlaySound(const SoundClip& sound) {
    if (duplicate_ || !OnceData::Instance().bIsSound) return;
    if (auto clip = Clip(sound.name)) SoundPlayer->PlayOneShot(clip);
}

void AudioManager::PlayMusic(const SoundClip& sound) {
    if (duplicate_ || MusicPlayer->IsPlaying()) return;
    auto clip = Clip(sound.name);
    if (!clip) return;
    MusicPlayer->SetClip(clip);
    ApplyMusicVolume();
    MusicPlayer->Play();
}
