#pragma once
#include "engine/core/Component.h"
#include "game/services/SoundClips.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace bb {
class AudioClip;
class AudioSource;
} // namespace bb

// Plays the game's sounds by name from one folder: one-shot effects that overlap, and music that is
// started once. One per scene; the first one created becomes Instance and later ones remove
// themselves.
class AudioManager : public bb::Component {
public:
    static AudioManager* Instance;
    static constexpr const char* PATH_SOUND = "Brawlbox/sound/";

    // The effects source; the manager adds one to its object if the scene gave it none.
    bb::AudioSource* SoundPlayer = nullptr;

    // Plays the clip once over whatever sounds, unless sound effects are switched off. A clip whose
    // file is missing plays nothing (and is logged once).
    void PlaySound(const SoundClip& clip);
    // By name: throws std::invalid_argument for a name that is no clip's (see Sounds).
    void PlaySound(std::string_view name) { PlaySound(Sounds::Named(name)); }
    // Starts the clip as looping music unless music is already playing; with the sound switch off it
    // plays silent, so switching sound back on brings it in where it is.
    void PlayMusic(const SoundClip& clip);
    void PlayMusic(std::string_view name) { PlayMusic(Sounds::Named(name)); }

    const bb::AudioSource* Music() const { return MusicPlayer; }
    // Music plays at full volume, quietly while a full-screen ad has the player's ear, and not at
    // all while the sound switch is off.
    static constexpr float kDuckedVolume = 0.15f;
    void SetMusicDucked(bool ducked);
    bool MusicDucked() const { return ducked_; }
    // Applies the sound switch and the duck to the music's volume.
    void ApplyMusicVolume();

    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<bb::AudioClip> Clip(std::string_view name);

    bb::AudioSource* MusicPlayer = nullptr;
    std::set<std::string> missing_;
    bool duplicate_ = false;
    bool ducked_ = false;
};
