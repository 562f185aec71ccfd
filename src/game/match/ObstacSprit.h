#pragma once
#include "game/match/Obstac.h"

#include <string>
#include <vector>

namespace bb {
class Resources;
}

// One row of the obstacle layout table, indexed by a stage's obstacle column.
struct ObstacSprit {
    static constexpr const char* kPath = "Brawlbox/Scene/Obstacles";
    // A layout's obstacles stand in one ring or row across the board: past a dozen they overlap
    // each other and the lanes, and a huge count only builds objects for ever.
    static constexpr int kMaxObstacles = 12;

    int mObsNum = 0;
    // Ring: z offset of the first obstacle before the ring is turned (its magnitude is the radius).
    // Rows: z offset between neighbouring rows.
    float mRadius = -4;
    Obstac::EnumObsType mType = Obstac::EnumObsType::obGlass;
    Obstac::EnumObsMoveState mMoveState = Obstac::EnumObsMoveState::obRotate;
    Obstac::EnummMoveSpeed mMoveSpeed = Obstac::EnummMoveSpeed::Slow;

    // The table of the scene configuration ({"_ObstacSprits": [{"mObsNum": 4, "mType": "obGlass",
    // ...}]}). Throws bb::ResourceError naming the path and the row for anything it cannot use.
    static std::vector<ObstacSprit> Load(bb::Resources& resources, const std::string& path = kPath);
};
