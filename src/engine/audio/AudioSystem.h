#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/System.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bb {

class AudioClip;
class Engine;

// The engine's sound service: owns (a share of) the device and hands out mixer channels. One-shots
// take any free effect channel, so overlapping sounds are all heard; a source's own Play gets a
// voice, a channel nobody else uses (music). With no device every call still succeeds, silently.
class AudioSystem : public System {
public:
    // Adds the system to the engine (at most once) and registers the clip loader, so
    // resources().Load<AudioClip>("Brawlbox/sound/Button") decodes a clip once and caches it.
    static AudioSystem& Install(Engine& engine, const AudioSettings& settings = {});

    AudioSystem(Engine& engine, const AudioSettings& settings);
    ~AudioSystem() override;

    bool HasDevice() const { return device_->IsOpen(); }
    const AudioDevice& Device() const { return *device_; }

    // Global off switch: everything keeps running, nothing is heard.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }

    // Returns the channel used, -1 when silent.
    int PlayOneShot(const AudioClip& clip, float volume);

    int AcquireVoice();
    void ReleaseVoice(int voice);
    void PlayVoice(int voice, const AudioClip& clip, bool loop, float volume);
    void SetVoiceVolume(int voice, float volume);
    void StopVoice(int voice);
    // Whether the voice is sounding this clip now (device only).
    bool VoicePlaying(int voice, const AudioClip& clip) const;

    int EffectChannelCount() const { return static_cast<int>(effectChannels_.size()); }
    // One-shots asked for since start, heard or not.
    uint64_t OneShotCount() const { return oneShots_; }
    // Effect channels sounding right now (device only).
    int EffectsPlaying() const;

private:
    int AddChannels(int count, int tag);
    int FreeEffectChannel();

    Engine& engine_;
    AudioSettings settings_;
    std::shared_ptr<AudioDevice> device_;
    std::vector<int> effectChannels_;
    std::vector<int> voiceChannels_; // voice id -> channel
    std::vector<bool> voiceUsed_;
    int totalChannels_ = 0;
    uint64_t oneShots_ = 0;
    bool muted_ = false;
};

} // namespace bb
