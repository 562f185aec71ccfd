#pragma once
#include <string>

// One soldier skin; row i is skin id i.
struct ShopDate {
    std::string ShopName;
    int Type = 0;
    int Trophy = 0;     // trophy total that unlocks the skin
    int StoreMoney = 0; // gold price; below 1 means free (owned once unlocked)
};
