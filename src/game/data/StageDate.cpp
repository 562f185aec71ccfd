/*
 * Splits an army range at its first dash and accepts it only when both sides are plain counts in
 * order.
 */
#include "game/data/StageDate.h"

#include <charconv>

std::optional<std::pair<int, int>> StageDate::ParseArmyRange(std::string_view text) {
    const auto dash = text.find('-');
    // An empty side is refused here, as in "-5" or "5-". "3-5-7" gets past, then fails on the dash
    // left in its second part.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 >= text.size()) return std::nullopt;
    auto parse = [](std::string_view part, int& out) {
        // from_chars would accept a leading '-' or '+'; only plain digits are a count.
        for (char ch : part)
            if (ch < '0' || ch > '9') return false;
        // A number too large for int comes back as an error code, so it is refused rather than
        // wrapped.
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size();
    };
    int a = 0, b = 0;
    if (!parse(text.substr(0, dash), a) || !parse(text.substr(dash + 1), b) || a > b) return std::nullopt;
    return std::make_pair(a, b);
}
