/*
 * Tests animator controllers described in JSON: that a description plays as written, that bad ones
 * are refused with a telling message, and that files load through the engine's resources. The
 * first and last tests share one soldier description, parsed directly in one and written to a
 * temporary folder in the other. Playback is driven by calling Update with chosen time steps, so
 * the expected times can be worked out by hand.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"

#include "../support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace bb;

namespace {

// Covers the four parameter types, a state with its own length and speed, a one-shot, a "*" source
// and an exit by time. The tests rely on the order of the states: Run is index 1 and Cheer index
// 2.
const char* kSoldier = R"({
  "parameters": [ {"name": "ActionState", "type": "int"}, {"name": "Fast", "type": "bool", "default": true},
                  {"name": "Speed", "type": "float", "default": 0.5}, {"name": "Hit", "type": "trigger"} ],
  "states": [ {"name": "Idle"}, {"name": "Run", "length": 0.5, "speed": 2},
              {"name": "Cheer", "loop": false}, {"name": "Rest"} ],
  "default": "Idle",
  "transitions": [
    {"from": "Idle", "to": "Run", "duration": 0.1,
     "conditions": [ {"parameter": "ActionState", "mode": "equals", "value": 1} ]},
    {"from": "*", "to": "Cheer", "conditions": [ {"parameter": "Hit", "mode": "true"} ]},
    {"from": "Cheer", "to": "Rest", "exitTime": 1.0}
  ]
})";

// The stream closes on return, so the text is in the file before anything loads it. The parent
// folder must already exist.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

} // namespace

TEST(AnimatorJson, DescriptionPlaysLikeTheBuilder) {
    Engine engine;
    auto controller = AnimatorController::Parse(kSoldier);
    // Stops the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(controller->States().size(), 4u);
    EXPECT_EQ(controller->States()[1].speed, 2.0f);
    EXPECT_FALSE(controller->States()[2].loop);
    auto& anim = engine.CreateObject("soldier")->AddComponent<Animator>(controller);
    EXPECT_TRUE(anim.GetBool("Fast"));
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    anim.SetInteger("ActionState", 1);
    // This step only enters Run; its 0.02 s do not count towards Run's own time, which the next
    // check depends on.
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Run");
    EXPECT_TRUE(anim.InTransition());
    // 0.25 s at speed 2 is 0.5 s of animation, exactly one cycle of Run.
    anim.Update(0.25f);
    EXPECT_NEAR(anim.NormalizedTime(), 1.0f, 1e-5f); // speed 2 over a 0.5 s cycle
    // The "*" transition must fire from Run, although no transition names that pair.
    anim.SetTrigger("Hit");
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Cheer");
    // Cheer sets no length, so this also needs the default length to be no more than one second.
    anim.Update(1.0f);
    EXPECT_EQ(anim.CurrentState(), "Rest");
}

// Each description must be refused with std::invalid_argument, and the message must contain the
// culprit. The "maybe" case also leaves its parameter undeclared, yet the message has to name the
// mode.
TEST(AnimatorJson, MalformedDescriptionsNameTheProblem) {
    struct Case {
        const char* text;
        const char* culprit;
    };
    const std::vector<Case> cases = {
        {"{", "not JSON"},
        {R"({"parameters": []})", "malformed"},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "P", "type": "colour"}]})", "colour"},
        {R"({"states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "maybe"}]}]})",
         "maybe"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Nowhere", "exitTime": 1}]})", "Nowhere"},
        {R"({"states": [{"name": 3}]})", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A plain throw check would not see the message. An exception of another type is not
        // caught here and fails the test.
        try {
            AnimatorController::Parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorJson, LoadsThroughTheResourceCache) {
    const testsupport::TempDir assets;
    const auto& root = assets.path;
    std::filesystem::create_directories(root / "Brawlbox/Anim");
    Write(root / "Brawlbox/Anim/Soldier.json", kSoldier);
    // Valid JSON that holds no state, so the failure comes from the controller's rules and not
    // from the parser.
    Write(root / "Brawlbox/Anim/Broken.json", R"({"states": []})");
    Engine engine;
    engine.resources().SetRoot(root);
    // The name given to Load is relative to the root and has no ".json".
    auto first = AnimatorController::Load(engine.resources(), "Brawlbox/Anim/Soldier");
    auto second = AnimatorController::Load(engine.resources(), "Brawlbox/Anim/Soldier");
    EXPECT_EQ(first, second); // every soldier shares one controller
    EXPECT_EQ(first->StateIndex("Cheer"), 2);

    // A missing file and a refused description must both arrive as ResourceError, carrying the
    // path exactly as it was asked for.
    for (const char* path : {"Brawlbox/Anim/Missing", "Brawlbox/Anim/Broken"}) {
        SCOPED_TRACE(path);
        try {
            AnimatorController::Load(engine.resources(), path);
            ADD_FAILURE() << "loaded";
        } catch (const ResourceError& e) {
            EXPECT_EQ(e.Path(), path);
        }
    }
}
