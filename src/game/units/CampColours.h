#pragma once
#include <glm/vec4.hpp>

// How far apart two camp colours look: the distance of the two colours in CIE L*a*b* (1976), where
// equal distances look about equally different. Gold against orange is 25, yellow against orange
// 42, red against pink 59.
class CampColours {
public:
    static float Difference(const glm::vec4& a, const glm::vec4& b);
    // Two camps whose colours differ less than this are hard to tell apart on the board.
    static constexpr float kFarApart = 50.0f;
    static bool FarApart(const glm::vec4& a, const glm::vec4& b) { return Difference(a, b) >= kFarApart; }
};
