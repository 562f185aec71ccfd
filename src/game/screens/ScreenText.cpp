#include "game/screens/ScreenText.h"

#include "engine/compat/Charconv.h"
#include "game/match/GameManager.h"

#include <cmath>
#include <string>

namespace {
template <class T> std::string Shortest(T value) {
    if (value == 0) return "0"; // also -0, which players should never see
    return bb::compat::ShortestText(value);
}
} // namespace

bool ScreenText::Chinese() {
    return GameManager::Instance ? GameManager::Instance->isChinese : true;
}

std::string ScreenText::PlayerName(const std::string& stored) {
    // The record keeps the one default the save format knows; it reads in the player's language.
    if (stored.empty() || stored == "Player") return Say("Player", "玩家");
    return stored;
}

std::string ScreenText::GoldWon(long long gold) {
    return Chinese() ? "赢得 " + std::to_string(gold) + " 金币!" : std::to_string(gold) + " won!";
}

std::string ScreenText::Number(double value) {
    return Shortest(value);
}

std::string ScreenText::Number(float value) {
    return Shortest(value);
}

std::string ScreenText::Rounded(double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return Shortest(std::nearbyint(value));
}
