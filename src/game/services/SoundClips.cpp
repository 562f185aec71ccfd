/*
 * Holds the list of sound clips and finds a clip by a linear search through it.
 */
#include "game/services/SoundClips.h"

#include <string>

const std::vector<const SoundClip*>& Sounds::All() {
    // A clip left out here still plays through its constant, but Named throws for it.
    static const std::vector<const SoundClip*> all = {&Button,    &DiceFire,    &DiceMove, &DiceEnd, &Fracture,
                                                      &EnemyOver, &GameSuccess, &GameOver, &Music};
    return all;
}

const SoundClip& Sounds::Named(std::string_view name) {
    for (const SoundClip* clip : All())
        if (clip->name == name) return *clip;
    throw std::invalid_argument("no sound clip is called '" + std::string(name) + "'");
}
