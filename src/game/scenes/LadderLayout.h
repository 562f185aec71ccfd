#pragma once
#include <glm/glm.hpp>
#include <string>

namespace bb {
class GameObject;
}
class UiKit;

// The trophy ladder widget that UIGameStart::SetTrophyData draws: child 0 the progress bar, 1 and 2
// the current and the next stage block (threshold text, picture, decoration, name). The start
// screen and the result screen each have one.
class LadderLayout {
public:
    static constexpr glm::vec2 kSize{660, 190};

    static bb::GameObject* Build(const UiKit& kit, const std::string& name, bb::GameObject* parent, glm::vec2 position);
};
