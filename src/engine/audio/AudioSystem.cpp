/*
 * Maps one-shots and voices onto mixer channels that it numbers itself. Effect channels form a
 * pool that is searched, then grown, then robbed of its oldest sound; a voice id is an index into
 * voiceChannels_ and voiceUsed_, which must stay the same length. Methods that reach the mixer
 * first check that the device is open.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace bb {

namespace {
constexpr int kEffectTag = 1;
constexpr int kVoiceTag = 2;
// Rounds to the nearest step of the mixer's 0 to 128 scale: 0.7 gives 89.6, plus 0.5, cut to 90.
// The clamp matters below zero too, where Mix_Volume would only query the volume.
int MixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
} // namespace

AudioSystem& AudioSystem::Install(Engine& engine, const AudioSettings& settings) {
    // A second Install returns the first system and ignores the new settings.
    if (auto* existing = engine.GetSystem<AudioSystem>()) return *existing;
    return engine.AddSystem<AudioSystem>(engine, settings);
}

AudioSystem::AudioSystem(Engine& engine, const AudioSettings& settings)
    : engine_(engine), settings_(settings), device_(AudioDevice::Acquire(settings, &engine.log())) {
    // The loader stays with the engine's resources, so it holds the device weakly and does not
    // keep it open. If the device is gone, Decode gets null and reads only the length.
    std::weak_ptr<AudioDevice> weak = device_;
    engine_.resources().RegisterLoader<AudioClip>(
        {".wav", ".ogg"}, [weak](const std::filesystem::path& file) { return AudioClip::Decode(file, weak.lock()); });
    if (device_->IsOpen()) {
        // Channels we place ourselves: nothing plays on "any channel", so no reservation is needed.
        Mix_AllocateChannels(0);
        // At least one effect channel is needed because the pool grows by doubling, and zero would
        // stay zero. Voices may start at none, as AcquireVoice adds them singly.
        for (int i = 0; i < std::max(1, settings_.effectChannels); ++i)
            effectChannels_.push_back(AddChannels(1, kEffectTag));
        for (int i = 0; i < std::max(0, settings_.voiceChannels); ++i) {
            voiceChannels_.push_back(AddChannels(1, kVoiceTag));
            voiceUsed_.push_back(false);
        }
        engine_.log().Info("audio: " + device_->DriverName() + " at " + std::to_string(device_->Frequency()) + " Hz");
    }
}

AudioSystem::~AudioSystem() {
    // Clips may still share the device and keep it open after this system is gone, so the sounds
    // are stopped here.
    if (device_->IsOpen()) Mix_HaltChannel(-1);
}

// Mix_AllocateChannels takes the new total, not the increase. With 20 channels, adding 16
// allocates 36, tags 20 to 35 and returns 20.
int AudioSystem::AddChannels(int count, int tag) {
    const int first = totalChannels_;
    totalChannels_ += count;
    Mix_AllocateChannels(totalChannels_);
    Mix_GroupChannels(first, totalChannels_ - 1, tag);
    return first;
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    // The master volume scales on top of the channel volumes, so these are intact after unmuting.
    if (device_->IsOpen()) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

int AudioSystem::FreeEffectChannel() {
    int channel = Mix_GroupAvailable(kEffectTag);
    if (channel >= 0) return channel;
    if (EffectChannelCount() < settings_.maxEffectChannels) {
        // Doubles the pool but stops at the cap: with 32 channels and a cap of 40 it adds 8. The
        // new channels are contiguous, so the first is returned as free.
        const int grow = std::min(EffectChannelCount(), settings_.maxEffectChannels - EffectChannelCount());
        const int first = AddChannels(grow, kEffectTag);
        for (int i = 0; i < grow; ++i)
            effectChannels_.push_back(first + i);
        return first;
    }
    // Every channel busy at the cap: the oldest sound gives way.
    channel = Mix_GroupOldest(kEffectTag);
    Mix_HaltChannel(channel);
    return channel;
}

int AudioSystem::PlayOneShot(const AudioClip& clip, float volume) {
    ++oneShots_;
    if (!device_->IsOpen() || !clip.HasSamples()) return -1;
    const int channel = FreeEffectChannel();
    // A channel keeps the volume of its previous sound, so it is set before playing starts.
    Mix_Volume(channel, MixVolume(volume));
    return Mix_PlayChannel(channel, clip.Chunk(), 0);
}

int AudioSystem::AcquireVoice() {
    // Reuses the lowest released voice before making a new one.
    for (size_t i = 0; i < voiceUsed_.size(); ++i)
        if (!voiceUsed_[i]) {
            voiceUsed_[i] = true;
            return static_cast<int>(i);
        }
    // Without a device the -1 is a placeholder that keeps both vectors in step, so the id is still
    // valid.
    voiceChannels_.push_back(device_->IsOpen() ? AddChannels(1, kVoiceTag) : -1);
    voiceUsed_.push_back(true);
    return static_cast<int>(voiceUsed_.size() - 1);
}

void AudioSystem::ReleaseVoice(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voiceUsed_.size())) return;
    // Stopped before it is marked free, so the next owner does not inherit a sound.
    StopVoice(voice);
    voiceUsed_[voice] = false;
}

void AudioSystem::PlayVoice(int voice, const AudioClip& clip, bool loop, float volume) {
    if (!device_->IsOpen() || !clip.HasSamples() || voice < 0 || voice >= static_cast<int>(voiceChannels_.size()))
        return;
    const int channel = voiceChannels_[voice];
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MixVolume(volume));
    // The last argument counts repeats after the first pass: -1 repeats without end, 0 plays once.
    Mix_PlayChannel(channel, clip.Chunk(), loop ? -1 : 0);
}

void AudioSystem::SetVoiceVolume(int voice, float volume) {
    if (!device_->IsOpen() || voice < 0 || voice >= static_cast<int>(voiceChannels_.size())) return;
    Mix_Volume(voiceChannels_[voice], MixVolume(volume));
}

void AudioSystem::StopVoice(int voice) {
    if (!device_->IsOpen() || voice < 0 || voice >= static_cast<int>(voiceChannels_.size())) return;
    Mix_HaltChannel(voiceChannels_[voice]);
}

bool AudioSystem::VoicePlaying(int voice, const AudioClip& clip) const {
    if (!device_->IsOpen() || voice < 0 || voice >= static_cast<int>(voiceChannels_.size())) return false;
    const int channel = voiceChannels_[voice];
    // Both tests are needed: Mix_GetChunk still names the last chunk after it has finished, and a
    // playing channel may be sounding a different clip.
    return Mix_Playing(channel) && Mix_GetChunk(channel) == clip.Chunk();
}

int AudioSystem::EffectsPlaying() const {
    if (!device_->IsOpen()) return 0;
    int n = 0;
    for (int c : effectChannels_)
        n += Mix_Playing(c) ? 1 : 0;
    return n;
}

} // namespace bb
