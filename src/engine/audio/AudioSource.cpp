/*
 * Keeps the playback state of one scene object and passes the sounding part to AudioSystem. State
 * is recorded before the system is looked up, so IsPlaying has an answer even when there is no
 * system.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace bb {

AudioSystem* AudioSource::Audio() const {
    return engine().GetSystem<AudioSystem>();
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (auto* audio = Audio(); audio && voice_ >= 0) audio->SetVoiceVolume(voice_, volume_);
}

void AudioSource::Play() {
    if (!clip_) return;
    playing_ = clip_;
    started_ = true;
    startedAt_ = engine().Time();
    auto* audio = Audio();
    if (!audio) return;
    // The voice is taken at the first Play and kept through Stop and OnHide until OnDestroyed
    // gives it back.
    if (voice_ < 0) voice_ = audio->AcquireVoice();
    audio->PlayVoice(voice_, *playing_, loop_, volume_);
}

void AudioSource::Stop() {
    started_ = false;
    if (auto* audio = Audio(); audio && voice_ >= 0) audio->StopVoice(voice_);
}

bool AudioSource::IsPlaying() const {
    if (!started_ || !playing_) return false;
    auto* audio = Audio();
    // With real samples the mixer decides. Otherwise the engine clock does: a 0.6 s clip started
    // at 10.0 plays until 10.6, and a looping one until Stop.
    if (audio && audio->HasDevice() && playing_->HasSamples()) return audio->VoicePlaying(voice_, *playing_);
    return loop_ || engine().Time() < startedAt_ + playing_->Length();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    if (auto* audio = Audio()) audio->PlayOneShot(*clip, volume_ * volumeScale);
}

void AudioSource::OnHide() {
    Stop();
}

void AudioSource::OnDestroyed() {
    if (auto* audio = Audio(); audio && voice_ >= 0) audio->ReleaseVoice(voice_);
    // Forgetting the id keeps later calls off a voice that may by then belong to another source.
    voice_ = -1;
}

} // namespace bb
