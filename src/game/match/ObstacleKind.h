#pragma once
#include "game/match/Obstac.h"
#include "game/services/SoundClips.h"

#include <glm/vec3.hpp>
#include <vector>

// Everything that differs between the kinds of obstacle, one row a kind. The layout table names a
// kind by `tableName`; the scene registers one template a row; the spawner, the obstacle and its look
// read the rest from here. A new kind is a value of Obstac::EnumObsType and a row here (and, if it
// looks like neither pane nor crate, a shape in ObstacleLook).
struct ObstacleKind {
    // The look's outline; ObstacleLook has the mesh and the colours of each.
    enum class Shape { Pane, Crate };

    Obstac::EnumObsType type;
    const char* tableName;    // mType in the layout table
    const char* templateName; // the scene template it is built from
    glm::vec3 size;           // of its box collider, centred on it
    // Breaks at a die's touch into Obstac::kFragments pooled fragments (warmed at layout); a kind that
    // does not is bounced off, with the sound and the vibration below.
    bool shatters;
    const SoundClip* bounceSound;
    int bounceVibrationMs;
    Shape shape;

    static const std::vector<ObstacleKind>& All();
    // The row of `type` (every value of the enum has one).
    static const ObstacleKind& Of(Obstac::EnumObsType type);
};
