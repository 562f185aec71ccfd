#include "Mutator.h"

#include <array>
#include <nlohmann/json.hpp>

namespace {

// Values a reader has to refuse or clamp: wrong types, limits of int and double, sizes far past
// what the game plays.
nlohmann::json OddValue(int pick) {
    switch (pick) {
    case 0:
        return nullptr;
    case 1:
        return true;
    case 2:
        return -1;
    case 3:
        return 0;
    case 4:
        return 2147483647;
    case 5:
        return -2147483648LL - 1;
    case 6:
        return 18446744073709551615ULL;
    case 7:
        return 1e300;
    case 8:
        return -0.5;
    case 9:
        return "";
    case 10:
        return "3-1";
    case 11:
        return nlohmann::json::array();
    case 12:
        return nlohmann::json::object();
    case 13:
        return nlohmann::json::array({nlohmann::json::array({1, 2}), "x"});
    default:
        return 100000;
    }
}
constexpr int kOddValues = 15;

// Tokens spliced into the text as bytes.
constexpr std::array<const char*, 12> kTokens = {"{", "}",    "[",     "]",           "\"",      ",",
                                                 ":", "null", "1e999", "-2147483649", "\\u0000", "\xff\xfe"};

// Every value in `j`, depth first, so one can be picked at random.
void Collect(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& child : j)
            Collect(child, out);
}

} // namespace

std::string Mutator::Next(const std::vector<std::string>& seeds) {
    lastSeed_ = Index(seeds.size());
    std::string text = seeds[lastSeed_];
    const size_t limit = text.size() + kMaxGrowth;
    const int steps = random_.RangeInclusive(1, 4);
    for (int i = 0; i < steps; ++i) {
        if (random_.RangeExclusive(0, 3) == 0)
            SwapJsonValue(text);
        else
            MutateBytes(text, seeds);
        if (text.size() > limit) text.resize(limit);
    }
    return text;
}

void Mutator::MutateBytes(std::string& text, const std::vector<std::string>& seeds) {
    if (text.empty()) {
        text = kTokens[Index(kTokens.size())];
        return;
    }
    const size_t at = Index(text.size());
    const size_t span = 1 + Index(std::min<size_t>(text.size() - at, 64));
    switch (random_.RangeExclusive(0, 7)) {
    case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << random_.RangeExclusive(0, 8)));
        break;
    case 1:
        text[at] = "\0\"\\{}[],:-0123456789eE.\x7f\x80"[Index(23)];
        break;
    case 2:
        text.resize(at);
        break;
    case 3:
        text.erase(at, span);
        break;
    case 4:
        text.insert(at, text.substr(at, span));
        break;
    case 5:
        text.insert(at, kTokens[Index(kTokens.size())]);
        break;
    default: {
        // The head of this text with the tail of another seed (or of itself).
        const std::string& other = seeds[Index(seeds.size())];
        text = text.substr(0, at) + other.substr(other.empty() ? 0 : Index(other.size()));
        break;
    }
    }
}

void Mutator::SwapJsonValue(std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return;
    std::vector<nlohmann::json*> values;
    Collect(j, values);
    nlohmann::json& target = *values[Index(values.size())];
    if (target.is_array() && !target.empty() && random_.RangeExclusive(0, 2) == 0) {
        // Drop or repeat a row: tables and records read by position must see both.
        const size_t row = Index(target.size());
        if (random_.RangeExclusive(0, 2) == 0)
            target.erase(row);
        else
            target.push_back(target[row]);
    } else {
        target = OddValue(random_.RangeExclusive(0, kOddValues));
    }
    text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
