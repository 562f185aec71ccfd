/*
 * Builds the row of two stage cards with a progress bar between them. Everything it writes is a
 * placeholder: the threshold reads 0, the name is empty and both pictures show stage 0. The screen
 * code fills these in later by child index, so the bar, the current card and the next card must be
 * created in that order, and new parts belong after them.
 */
#include "game/scenes/LadderLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"

namespace {
using P = UiKit::Palette;

void Block(const UiKit& kit, const char* name, bb::GameObject* ladder, float x, bool next) {
    bb::Image& card =
        kit.Image(name, ladder, {x, 0}, {210, 190}, next ? P::cream * glm::vec4(1, 1, 1, 0.85f) : P::cream, "card");
    bb::GameObject* block = &card.gameObject();
    kit.Label("Threshold", block, {14, 70}, {150, 34}, "0", 26, P::ink);
    kit.Image("Picture", block, {0, 4}, {170, 96}, P::white, "picture/stage_0");
    kit.Image("Trophy", block, {-44, 70}, {32, 32}, P::white, "icon_trophy");
    auto& title = kit.Label("Name", block, {0, -68}, {200, 44}, "", 20, P::ink);
    title.SetLineSpacing(0.9f);
}
} // namespace

bb::GameObject* LadderLayout::Build(const UiKit& kit, const std::string& name, bb::GameObject* parent,
                                    glm::vec2 position) {
    bb::GameObject* ladder = kit.Node(name, parent, position, kSize);
    bb::Slider& bar = kit.Bar("Progress", ladder, {0, 10}, {210, 28}, P::ink * glm::vec4(1, 1, 1, 0.35f), P::gold,
                              "bar_back", "bar_fill");
    (void)bar;
    // Each card is 210 wide, so at 225 it spans 120 to 330: flush with half of kSize's 660, and 15
    // clear of the bar, which ends at 105.
    Block(kit, "Current", ladder, -225, false);
    Block(kit, "Next", ladder, 225, true);
    // On its own pill: the ladder stands on the light menu and on the dark result screen.
    bb::GameObject* next =
        &kit.Image("NextPill", ladder, {0, -32}, {190, 40}, P::ink * glm::vec4(1, 1, 1, 0.75f), "pill").gameObject();
    kit.Label("Arrow", next, {0, 0}, {180, 36}, kit.Say("NEXT STAGE", "下一阶段"), 20, P::white);
    return ladder;
}
