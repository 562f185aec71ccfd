#pragma once
#include <string>

// Numbers as the screens print them.
struct ScreenText {
    // The shortest text that reads back as the same value: "3", "3.5", "-7", "0.1".
    static std::string Number(double value);
    static std::string Number(float value);
    // Nearest whole number, halves to the even one, in decimal.
    static std::string Rounded(double value);
};
