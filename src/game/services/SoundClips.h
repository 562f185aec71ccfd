#pragma once
#include <stdexcept>
#include <string_view>
#include <vector>

// One clip the game plays: the file's name under AudioManager::PATH_SOUND and the longest it may
// last (the build synthesises it from its recipe in tools/make_sounds.sh; a test holds the built
// clip to the limit and finds a row for every built clip).
struct SoundClip {
    std::string_view name;
    double maxSeconds;
};

// Every clip, as a named constant and in one list. A new sound is its recipe in
// tools/make_sounds.sh, a constant here with its row in All(), and the call that plays it.
struct Sounds {
    static constexpr SoundClip Button{"Button", 0.2};
    static constexpr SoundClip DiceFire{"DiceFire", 1};
    static constexpr SoundClip DiceMove{"DiceMove", 0.3};
    static constexpr SoundClip DiceEnd{"DiceEnd", 1};
    static constexpr SoundClip Fracture{"Fracture", 1.5};
    static constexpr SoundClip EnemyOver{"EnemyOver", 0.5};
    static constexpr SoundClip GameSuccess{"GameSuccess", 3};
    static constexpr SoundClip GameOver{"GameOver", 3};
    static constexpr SoundClip Music{"Music", 30};

    static const std::vector<const SoundClip*>& All();
    // The clip of that name; throws std::invalid_argument for a name no row has (a misspelling).
    static const SoundClip& Named(std::string_view name);
};
