/*
 * Reads the obstacle layout table from JSON and stops at the first fault with a ResourceError that
 * names the file and, within a row, its index. Each field is tested for presence and type before
 * it is converted. Kind, movement and speed stand in the table as names and share one lookup.
 */
#include "game/match/ObstacSprit.h"

#include "engine/core/Resources.h"
#include "game/match/ObstacleKind.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// Compares exactly, case included, and throws for an unknown name rather than falling back to a
// default.
template <class E>
E Named(const nlohmann::json& row, const char* key, const std::vector<std::pair<const char*, E>>& names,
        const std::string& where) {
    if (!row.contains(key) || !row[key].is_string())
        throw bb::ResourceError(where, std::string("needs a name in ") + key);
    const std::string value = row[key].get<std::string>();
    for (const auto& [name, e] : names)
        if (value == name) return e;
    throw bb::ResourceError(where, std::string(key) + " '" + value + "' is not known");
}
} // namespace

std::vector<ObstacSprit> ObstacSprit::Load(bb::Resources& resources, const std::string& path) {
    using O = Obstac;
    // With exceptions off, broken JSON yields a discarded value, which is not an object and so
    // fails the next check.
    const auto doc = nlohmann::json::parse(resources.LoadText(path), nullptr, false);
    if (!doc.is_object() || !doc.contains("_ObstacSprits") || !doc["_ObstacSprits"].is_array())
        throw bb::ResourceError(path, "needs an array \"_ObstacSprits\"");
    std::vector<std::pair<const char*, O::EnumObsType>> kinds;
    for (const ObstacleKind& kind : ObstacleKind::All())
        kinds.emplace_back(kind.tableName, kind.type);
    std::vector<ObstacSprit> rows;
    for (const auto& row : doc["_ObstacSprits"]) {
        // The rows stored so far give the index, so the first is row 0, as a stage's obstacle
        // column counts them.
        const std::string where = path + " row " + std::to_string(rows.size());
        if (!row.is_object()) throw bb::ResourceError(where, "is not an object");
        ObstacSprit s;
        // Compared as 64 bits before narrowing: 4294967297 would shrink to 1 as an int and pass.
        // The lower bound also keeps the spawner's 360 / mObsNum from dividing by zero.
        if (!row.contains("mObsNum") || !row["mObsNum"].is_number_integer() || row["mObsNum"].get<int64_t>() < 1 ||
            row["mObsNum"].get<int64_t>() > kMaxObstacles)
            throw bb::ResourceError(where, "mObsNum must be a whole number from 1 to " + std::to_string(kMaxObstacles));
        s.mObsNum = row["mObsNum"].get<int>();
        if (!row.contains("mRadius") || !row["mRadius"].is_number() || !std::isfinite(row["mRadius"].get<double>()))
            throw bb::ResourceError(where, "needs a number mRadius");
        s.mRadius = row["mRadius"].get<float>();
        s.mType = Named<O::EnumObsType>(row, "mType", kinds, where);
        s.mMoveState = Named<O::EnumObsMoveState>(
            row, "mMoveState",
            {{"obRotate", O::EnumObsMoveState::obRotate}, {"obRecMove", O::EnumObsMoveState::obRecMove}}, where);
        s.mMoveSpeed = Named<O::EnummMoveSpeed>(row, "mMoveSpeed",
                                                {{"Slow", O::EnummMoveSpeed::Slow},
                                                 {"Normal", O::EnummMoveSpeed::Normal},
                                                 {"Fast", O::EnummMoveSpeed::Fast}},
                                                where);
        rows.push_back(s);
    }
    return rows;
}
