#pragma once
#include <optional>
#include <string>

// Numbers as the screens print them, and the screens' own words in the game's language.
struct ScreenText {
    // The language of the running game (Chinese without a match controller, as the scene's default).
    static bool Chinese();
    static const char* Say(const char* english, const char* chinese) { return Chinese() ? chinese : english; }
    // The name a player sees for a stored name: the default name in the game's language.
    static std::string PlayerName(const std::string& stored);
    // The result's reward line: "30 won!".
    static std::string GoldWon(long long gold);
    // The shortest text that reads back as the same value: "3", "3.5", "-7", "0.1".
    static std::string Number(double value);
    static std::string Number(float value);
    // Nearest whole number, halves to the even one, in decimal.
    static std::string Rounded(double value);
};
