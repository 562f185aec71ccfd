#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The save record. Field order is the key order of the stored JSON text.
struct ReqData {
    static constexpr int kShopItems = 27;

    int mGold = 0;                              // never stored negative
    double mTrophy = 0;                         // whole after every Save
    std::optional<std::string> myPlayerName;    // null in a freshly constructed record
    std::array<int, kShopItems> ArrShopEnemy{}; // per skin: 0 locked, 1 buyable, 2 owned, 3 owned and worn
    int myStarNumLv = 0;
    int myStarPowerLv = 0;
    int Level = 0; // matches played
    int mPowerWave = 0;

    std::string ToJson() const;

    // Reads a save text. Keys are matched by name, unknown keys ignored, missing keys keep the fresh
    // value. A key whose value has the wrong type (or an ArrShopEnemy that is not 27 whole numbers
    // 0 to 3) also keeps the fresh value and is named in `badFields`. Nothing when the text is not a
    // JSON object.
    static std::optional<ReqData> FromJson(std::string_view text, std::vector<std::string>* badFields = nullptr);

    bool operator==(const ReqData&) const = default;
};
