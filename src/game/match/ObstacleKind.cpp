/*
 * Keeps the obstacle kinds in one constant table, built at the first call of All, and finds a row
 * by comparing types from the front; the references handed out stay valid until the program ends.
 */
#include "game/match/ObstacleKind.h"

#include <stdexcept>

const std::vector<ObstacleKind>& ObstacleKind::All() {
    using T = Obstac::EnumObsType;
    static const std::vector<ObstacleKind> kinds = {
        {T::obGlass, "obGlass", "ObstacGlass", {1.8f, 1.2f, 0.12f}, true, nullptr, 0, Shape::Pane},
        {T::obWood, "obWood", "ObstacWood", {1.4f, 0.8f, 0.8f}, false, &Sounds::DiceMove, 30, Shape::Crate},
    };
    return kinds;
}

const ObstacleKind& ObstacleKind::Of(Obstac::EnumObsType type) {
    for (const ObstacleKind& kind : All())
        if (kind.type == type) return kind;
    throw std::logic_error("obstacle kind without a row in ObstacleKind::All");
}
