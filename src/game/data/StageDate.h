#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One stage of the trophy ladder; rows are in strictly ascending order of `number`.
struct StageDate {
    std::string name;
    std::string picture;
    int number = 0;
    std::string ainumber; // "a-b": opponent army size drawn from a to b, both included
    int difficulty = 0;
    int obstacle = -1; // negative: no obstacles on this stage
    int buff = 0;      // seconds between two pads

    // The two ends of `ainumber`, or nothing when it is not two decimal integers a-b with 0 <= a <= b.
    static std::optional<std::pair<int, int>> ParseArmyRange(std::string_view text);
};
