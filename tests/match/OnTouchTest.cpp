/*
 * Drives the board's touch handler with made-up pointer events and checks the aim and the state of
 * the die in hand. Send calls the handler's methods directly, so a gesture is a Down, some drags
 * measured from the start point, and an Up. A known die position turns pixel offsets into expected
 * landing points at 25 pixels per unit.
 */
#include "DiceBoard.h"

#include "game/match/onTouch.h"
#include "game/units/RobotPlayer.h"

using namespace dice_testing;
using State = DicePlayer::EnumDiceState;

namespace {

// Window pixels: origin top-left, y down, so a drag up lowers y.
constexpr glm::vec2 kStart{360, 1000};

class TouchBoard : public DiceBoard {
protected:
    onTouch& Touch() { return *engine->FindComponent<onTouch>(); }
    void Send(bb::PointerEvent::Kind kind, glm::vec2 at) {
        bb::PointerEvent e;
        e.kind = kind;
        e.position = at;
        switch (kind) {
        case bb::PointerEvent::Kind::Down:
            Touch().OnPointerDown(e);
            break;
        case bb::PointerEvent::Kind::Drag:
            Touch().OnDrag(e);
            break;
        case bb::PointerEvent::Kind::Up:
            Touch().OnPointerUp(e);
            break;
        }
    }
    void Down() { Send(bb::PointerEvent::Kind::Down, kStart); }
    // Pixels right and up from where the touch began.
    void DragBy(float right, float up) { Send(bb::PointerEvent::Kind::Drag, kStart + glm::vec2(right, -up)); }
    // Sent at the start point, wherever the drag ended, so a throw that lands at the marker took
    // its aim from the drags and not from the release.
    void Up() { Send(bb::PointerEvent::Kind::Up, kStart); }

    // The player's die in hand standing at (0, 1, -9).
    DicePlayer* DieAtMinusNine() {
        DicePlayer* die = Hand(true);
        die->setInit(true, {0, 0, -9});
        Side(true)._DiceList.clear();
        die->gameObject().SetActive(true);
        return die;
    }
};

} // namespace

TEST_F(TouchBoard, IsTheWorldHandlerOfTheUi) {
    EXPECT_EQ(engine->GetSystem<bb::UiSystem>()->WorldHandler(), &Touch());
}

TEST_F(TouchBoard, DragMovesTheLandingPointOneUnitPer25PixelsAndTheEndZoneLimitsIt) {
    DicePlayer* die = DieAtMinusNine();
    Down();
    const struct {
        glm::vec2 drag; // right, up
        glm::vec3 marker;
    } cases[] = {
        {{0, 100}, {0, 0, -5}},
        {{50, 200}, {2, 0, -1}},
        {{-75, 150}, {-3, 0, -3}},
        {{0, 500}, {0, 0, 9}}, // asks for z = 11
    };
    for (const auto& c : cases) {
        // Each offset counts from the touch's start, so the cases don't add up. For {50, 200} the
        // marker moves 2 right and 8 forward, from z = -9 to -1; {0, 500} asks for 11 and is held
        // at 9.
        DragBy(c.drag.x, c.drag.y);
        EXPECT_EQ(die->mState, State::Aim);
        const glm::vec3 m = die->EndPoint();
        EXPECT_NEAR(m.x, c.marker.x, 1e-4f);
        EXPECT_NEAR(m.y, c.marker.y, 1e-4f);
        EXPECT_NEAR(m.z, c.marker.z, 1e-4f);
    }
    EXPECT_EQ(RobotPlayer::Instance->mDiceVector, glm::vec3(0, 0, 9)) << "the AI sees the aim as the marker takes it";
    DragBy(0, -562.5f); // backwards past the player's end: z = -31.5 asked
    // 562.5 pixels are 22.5 units back from -9, and the limit holds the result at -9.
    EXPECT_EQ(RobotPlayer::Instance->mDiceVector, glm::vec3(0, 0, -9));
}

TEST_F(TouchBoard, TapThrowsNothing) {
    DicePlayer* die = DieAtMinusNine();
    Down();
    DragBy(0, 50); // 2 units: inside the dead zone
    Up();
    EXPECT_EQ(die->mState, State::Wait);
    EXPECT_FALSE(die->IsLineVisible());
    EXPECT_FALSE(Touch().isKeyDown);
}

TEST_F(TouchBoard, DragBackIntoTheDeadZoneKeepsTheMarkerAndReleaseThrowsAtIt) {
    DicePlayer* die = DieAtMinusNine();
    Down();
    DragBy(0, 100);
    // 40 pixels are 1.6 units along the board, and the die stands 1 above it: sqrt(1.6 * 1.6 + 1)
    // is about 1.89. The marker therefore stays at -5 instead of moving to -7.4.
    DragBy(0, 40); // about 1.9 units from the die
    EXPECT_NEAR(die->EndPoint().z, -5, 1e-4f);
    Up();
    EXPECT_EQ(die->mState, State::Fire);
}

TEST_F(TouchBoard, TouchesAreIgnoredWithAnEmptyHandWhilePausedAndDuringTheTutorial) {
    const std::function<void()> setups[] = {
        [&] { Side(true)._Dice = nullptr; },
        [&] { Game().isPause = true; },
        [&] { Game().mHelp = 1; },
    };
    for (const auto& setup : setups) {
        DicePlayer* die = DieAtMinusNine();
        // Runs after the die is placed, so the empty-hand case empties a hand that was just
        // filled, and the die's state can still be checked.
        setup();
        Down();
        EXPECT_FALSE(Touch().isKeyDown);
        DragBy(0, 100);
        Up();
        EXPECT_EQ(die->mState, State::Wait);
        Game().isPause = false;
        Game().mHelp = 0;
    }
}
