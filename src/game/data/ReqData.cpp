/*
 * Turns the save record into one line of JSON text and back. Writing goes through an ordered JSON
 * object, so the keys come out in the order they are assigned. Reading starts from a fresh record
 * and replaces a field only with a value that passes its check, so one damaged field does not cost
 * the player the others. Only a text that does not parse, or is not an object, gives no record at
 * all.
 */
#include "game/data/ReqData.h"

#include <limits>
#include <nlohmann/json.hpp>

std::string ReqData::ToJson() const {
    nlohmann::ordered_json j;
    j["mGold"] = mGold;
    j["mTrophy"] = mTrophy;
    j["myPlayerName"] = myPlayerName ? nlohmann::ordered_json(*myPlayerName) : nlohmann::ordered_json(nullptr);
    j["ArrShopEnemy"] = ArrShopEnemy;
    j["myStarNumLv"] = myStarNumLv;
    j["myStarPowerLv"] = myStarPowerLv;
    j["Level"] = Level;
    j["mPowerWave"] = mPowerWave;
    // A name typed with invalid UTF-8 must not make the whole save fail.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// The range is checked in the wide type before narrowing, so 2147483648 is refused instead of
// wrapping to a negative number. A value written as 5.0 is a fraction to the parser and is refused
// too.
std::optional<int> AsInt32(const nlohmann::json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    // The parser stores non-negative whole numbers as unsigned, so reading those as int64 first
    // could turn a huge one negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    const auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(s);
}

} // namespace

std::optional<ReqData> ReqData::FromJson(std::string_view text, std::vector<std::string>* badFields) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;

    ReqData r;
    auto bad = [&](const char* key) {
        if (badFields) badFields->push_back(key);
    };
    auto readInt = [&](const char* key, int& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (auto v = AsInt32(*it)) {
            field = *v;
        } else {
            bad(key);
        }
    };

    readInt("mGold", r.mGold);
    if (auto it = j.find("mTrophy"); it != j.end()) {
        if (it->is_number()) {
            r.mTrophy = it->get<double>();
        } else {
            bad("mTrophy");
        }
    }
    if (auto it = j.find("myPlayerName"); it != j.end()) {
        if (it->is_string()) {
            r.myPlayerName = it->get<std::string>();
        } else if (!it->is_null()) { // null is what a fresh record stores
            bad("myPlayerName");
        }
    }
    if (auto it = j.find("ArrShopEnemy"); it != j.end()) {
        // The entries are collected aside and copied only when all pass: a single 4 among them
        // rejects the whole array, never leaving it half filled.
        bool ok = it->is_array() && it->size() == kShopItems;
        std::array<int, kShopItems> arr{};
        for (size_t i = 0; ok && i < arr.size(); ++i) {
            const auto v = AsInt32((*it)[i]);
            ok = v && *v >= 0 && *v <= 3;
            if (ok) arr[i] = *v;
        }
        if (ok) {
            r.ArrShopEnemy = arr;
        } else {
            bad("ArrShopEnemy");
        }
    }
    readInt("myStarNumLv", r.myStarNumLv);
    readInt("myStarPowerLv", r.myStarPowerLv);
    readInt("Level", r.Level);
    readInt("mPowerWave", r.mPowerWave);
    return r;
}
