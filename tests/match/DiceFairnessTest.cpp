// Thousands of real throws of the game's die, many at a time: beside the board lies a wide floor of
// the board's own surface, split into lanes far enough apart that the dice never meet, and each
// lane's die is set up, aimed and released through its own calls as a tower's die would be.
#include "DiceBoard.h"

#include "engine/physics/BoxCollider.h"
#include "game/match/DiceToss.h"

#include <algorithm>
#include <array>
#include <random>

using namespace dice_testing;
using State = DicePlayer::EnumDiceState;

namespace {

constexpr int kLanes = 40;
constexpr float kLaneWidth = 6.0f;
constexpr float kFieldX = 40.0f; // the first lane, well clear of the board's x from -5 to 5

struct Throws {
    std::array<int, 7> faces{}; // by face, 1 to 6
    int thrown = 0;
    int fell = 0;
    int unsettled = 0;
    std::vector<float> misses;  // resting point to marker, along the ground
    std::vector<double> settle; // launch to settled, seconds
    std::vector<double> along;  // resting point beyond the marker, along the throw
};

class DiceField : public DiceBoard {
protected:
    uint64_t seed_ = 7;
    uint64_t Seed() const override { return seed_; }

    void Field() {
        bb::GameObject* floor = engine->CreateObject("Field");
        floor->SetTag("Ground");
        floor->transform().SetPosition({kFieldX + kLanes * kLaneWidth * 0.5f - kLaneWidth * 0.5f, -0.5f, 0.0f});
        floor->AddComponent<bb::BoxCollider>(glm::vec3(kLanes * kLaneWidth, 1.0f, 2.0f * Game().MAP_HIGHT + 8.0f));
    }

    // One round: a die per lane from the player's end toward a drawn point of its lane.
    void Round(std::mt19937& pick, Throws& out) {
        std::uniform_real_distribution<float> across(-1.5f, 1.5f), along(-4.0f, 9.0f);
        std::vector<DicePlayer*> dice;
        for (int lane = 0; lane < kLanes; ++lane) {
            const float x = kFieldX + lane * kLaneWidth;
            bb::GameObject* obj = engine->pool().Spawn(Game().DicePlayerPrefab, {x, 1, -8}, glm::quat(1, 0, 0, 0));
            DicePlayer* die = obj->GetComponent<DicePlayer>();
            die->setInit(true, {x, 1, -8});
            Side(true)._DiceList.clear(); // in hand at once, not queued behind the tower's dice
            obj->SetActive(true);
            die->SetKeyDown({x + across(pick), 0, along(pick)});
            dice.push_back(die);
        }
        engine->StepHeadless();
        for (DicePlayer* die : dice)
            die->SetMove();
        const double launched = engine->Time();
        size_t open = dice.size();
        std::vector<bool> done(dice.size(), false);
        while (open > 0 && engine->Time() - launched < 10.0) {
            engine->StepHeadless();
            for (size_t i = 0; i < dice.size(); ++i) {
                if (done[i]) continue;
                DicePlayer* die = dice[i];
                if (die->gameObject().InPool()) {
                    ++out.fell;
                } else if (die->mState == State::Stop) {
                    ++out.faces[die->GetNum()];
                    const glm::vec3 p = die->transform().Position(), m = die->EndPoint();
                    out.misses.push_back(glm::distance(glm::vec2(p.x, p.z), glm::vec2(m.x, m.z)));
                    out.settle.push_back(engine->Time() - launched);
                    const glm::vec2 ahead = glm::normalize(glm::vec2(m.x - die->starPoint.x, m.z - die->starPoint.z));
                    out.along.push_back(glm::dot(glm::vec2(p.x - m.x, p.z - m.z), ahead));
                    die->DestroyPut(); // no payoff: its soldiers would only crowd the field
                } else {
                    continue;
                }
                done[i] = true;
                ++out.thrown;
                --open;
            }
        }
        for (size_t i = 0; i < dice.size(); ++i)
            if (!done[i]) {
                ++out.unsettled;
                dice[i]->DestroyPut();
            }
    }

    Throws Play(uint64_t seed, int rounds) {
        seed_ = seed;
        engine.reset();
        SetUp();
        Field();
        std::mt19937 pick(static_cast<uint32_t>(seed));
        Throws t;
        for (int r = 0; r < rounds; ++r)
            Round(pick, t);
        return t;
    }
};

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(q * (v.size() - 1))];
}

} // namespace

// Fair: over 3200 throws on four seeds no face comes up more often than chance allows (chi-square
// with 5 degrees of freedom below 15.09, p > 0.01). Landing tolerance kept: half the throws rest
// within 1 unit of their marker and nine in ten within 2.5, typically a little beyond it; every
// throw settles within 6 s.
TEST_F(DiceField, DieFacesAreFairAndTheDieStillRestsByItsMarker) {
    Throws all;
    for (uint64_t seed : {1, 2, 3, 4}) {
        const Throws t = Play(seed, 20);
        for (int f = 1; f <= 6; ++f)
            all.faces[f] += t.faces[f];
        all.thrown += t.thrown;
        all.fell += t.fell;
        all.unsettled += t.unsettled;
        all.misses.insert(all.misses.end(), t.misses.begin(), t.misses.end());
        all.settle.insert(all.settle.end(), t.settle.begin(), t.settle.end());
        all.along.insert(all.along.end(), t.along.begin(), t.along.end());
    }
    int settled = 0;
    for (int f = 1; f <= 6; ++f)
        settled += all.faces[f];
    ASSERT_GE(settled, 3000);
    EXPECT_EQ(all.unsettled, 0);
    EXPECT_EQ(all.fell, 0);
    const double expected = settled / 6.0;
    double chi2 = 0;
    for (int f = 1; f <= 6; ++f)
        chi2 += (all.faces[f] - expected) * (all.faces[f] - expected) / expected;
    std::vector<double> misses(all.misses.begin(), all.misses.end());
    const double median = Quantile(misses, 0.5), p90 = Quantile(misses, 0.9);
    const double slowest = Quantile(all.settle, 1.0);
    RecordProperty("chi2", std::to_string(chi2));
    const double rollOn = Quantile(all.along, 0.5);
    std::printf("faces 1-6: %d %d %d %d %d %d, chi2 %.2f; miss median %.2f p90 %.2f max %.2f; rolls on %.2f; "
                "settle median %.2f p90 %.2f max %.2f s\n",
                all.faces[1], all.faces[2], all.faces[3], all.faces[4], all.faces[5], all.faces[6], chi2, median, p90,
                Quantile(misses, 1.0), rollOn, Quantile(all.settle, 0.5), Quantile(all.settle, 0.9), slowest);
    EXPECT_LT(chi2, 15.09);
    EXPECT_LT(median, 1.0);
    EXPECT_LT(p90, 2.5);
    EXPECT_LT(slowest, 6.0);
    // Throws meant for a pad aim this far short of it.
    EXPECT_NEAR(rollOn, DiceToss::kRollOn, 0.25);
}
