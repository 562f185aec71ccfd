#pragma once
#include "engine/core/Component.h"

#include <memory>

namespace bb {

class AudioClip;
class AudioSystem;

// Plays sounds from a scene object. Play() sounds the set clip on the source's own voice (one at a
// time, restarted by the next Play: music); PlayOneShot layers a clip over whatever is sounding.
// Without a device IsPlaying still follows the clip's length, so game logic does not depend on
// whether sound is heard.
class AudioSource : public Component {
public:
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    void SetVolume(float volume);
    float Volume() const { return volume_; }

    void Play();
    void Stop();
    bool IsPlaying() const;
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    void OnHide() override;
    void OnDestroyed() override;

private:
    AudioSystem* Audio() const;

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioClip> playing_; // what the voice was last started with
    float volume_ = 1.0f;
    bool loop_ = false;
    bool started_ = false;
    double startedAt_ = 0;
    int voice_ = -1;
};

} // namespace bb
