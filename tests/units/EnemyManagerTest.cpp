#include "EnemyFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenes/SkinTable.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>

using namespace soldier_test;

namespace {

// Records tagged by their configured position, so the test can see where each one went.
std::vector<EnemySprit> Table(const std::vector<int>& orders) {
    std::vector<EnemySprit> t;
    for (size_t i = 0; i < orders.size(); ++i) {
        EnemySprit s;
        s._order = orders[i];
        s._bodyObj.templateName = std::to_string(i);
        t.push_back(s);
    }
    return t;
}

std::vector<std::string> Tags(const std::vector<EnemySprit>& t) {
    std::vector<std::string> out;
    for (const auto& s : t)
        out.push_back(s._bodyObj.templateName);
    return out;
}

} // namespace

TEST(EnemyManagerSort, SortsByOrderAndKeepsTiesInConfiguredOrder) {
    struct Case {
        const char* what;
        std::vector<int> orders;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one record", {5}, {"0"}},
        {"already sorted", {1, 2, 3}, {"0", "1", "2"}},
        {"reversed", {3, 2, 1}, {"2", "1", "0"}},
        {"equal orders stay", {7, 7, 7}, {"0", "1", "2"}},
        {"ties keep their order among others", {20, 10, 20, 10, 0}, {"4", "1", "3", "0", "2"}},
        {"negative orders first", {0, -5, 3}, {"1", "0", "2"}},
    };
    bb::Engine engine;
    auto& manager = engine.CreateObject("m")->AddComponent<EnemyManager>();
    for (const Case& c : cases) {
        manager._enemySprits = Table(c.orders);
        manager.BubbleSort();
        EXPECT_EQ(Tags(manager._enemySprits), c.expected) << c.what;
    }
}

TEST(EnemyManagerSort, RunsAtCreationBeforeAnySetUp) {
    bb::Engine engine;
    bb::GameObject* o = nullptr;
    {
        bb::Engine::BuildScope scope(engine);
        o = engine.CreateObject("m");
        o->AddComponent<EnemyManager>()._enemySprits = Table({2, 0, 1});
    }
    EXPECT_EQ(EnemyManager::Instance, o->GetComponent<EnemyManager>());
    EXPECT_EQ(Tags(EnemyManager::Instance->_enemySprits), (std::vector<std::string>{"1", "2", "0"}));
}

TEST(EnemyManagerRegistry, RemovingASoldierRestoresTheListAndASecondRemovalChangesNothing) {
    Battle b;
    Enemy* a = b.Spawn(true, {-2, 0, -6});
    Enemy* c = b.Spawn(true, {0, 0, -6});
    Enemy* foe = b.Spawn(false, {0, 0, 6});
    const std::vector<Enemy*> before = b.registry->MyEnemyList;

    Enemy* extra = b.Spawn(true, {2, 0, -6});
    EXPECT_EQ(b.registry->MyEnemyList.size(), 3u);
    extra->DestroyPut(false);
    EXPECT_EQ(b.registry->MyEnemyList, before) << "back to its former contents, in the former order";

    b.registry->RemoveEnemy(extra);
    b.registry->RemoveEnemy(nullptr);
    EXPECT_EQ(b.registry->MyEnemyList, before);
    EXPECT_EQ(b.registry->ThenEnemyList, std::vector<Enemy*>{foe});
    (void)a;
    (void)c;
}

TEST(EnemyManagerRegistry, ASoldierIsOnlyInTheListOfItsCamp) {
    Battle b;
    Enemy* e = b.Spawn(true, {0, 0, -6});
    b.registry->ThenEnemyList.push_back(e); // a stray entry in the other list is not this call's business
    e->DestroyPut(false);
    EXPECT_TRUE(b.registry->MyEnemyList.empty());
    EXPECT_EQ(b.registry->ThenEnemyList.size(), 1u) << "RemoveEnemy looks only in the list isMy names";
}

TEST(SkinTableConfig, HasTwentySevenDistinctReadableSkinsWithTheirAccessories) {
    Battle b;
    const auto& skins = b.registry->_enemySprits;
    ASSERT_EQ(skins.size(), 27u) << "one record for every skin the shop can hand out";

    std::set<const bb::Material*> materials;
    for (size_t i = 0; i < skins.size(); ++i) {
        const EnemySprit& s = skins[i];
        ASSERT_TRUE(s._mater) << i;
        materials.insert(s._mater.get());
        if (i > 0) {
            EXPECT_LE(skins[i - 1]._order, s._order) << "sorted at creation";
        }
        if (s._bip == EnemySprit::EnumBip::Empty) continue;
        EXPECT_TRUE(b.engine->templates().Has(s._bodyObj.templateName)) << i << " " << s._bodyObj.templateName;
        EXPECT_TRUE(s._bodyObj.material) << i;
    }
    EXPECT_EQ(materials.size(), skins.size()) << "each skin has a material object of its own";

    // Camp colours come from the skins: any two must be told apart at a glance.
    for (size_t i = 0; i < skins.size(); ++i)
        for (size_t j = i + 1; j < skins.size(); ++j) {
            const glm::vec3 a = skins[i]._mater->Color(), c = skins[j]._mater->Color();
            EXPECT_GT(glm::distance(a, c), 0.12f) << "skins " << i << " and " << j << " look alike";
        }
}

TEST(SkinTableConfig, AccessoryTemplatesBuildMeshTreesInTheirFirstMaterial) {
    Battle b;
    int hats = 0;
    for (const EnemySprit& s : b.registry->_enemySprits) {
        if (s._bip == EnemySprit::EnumBip::Empty) continue;
        bb::GameObject* copy = b.engine->Instantiate(s._bodyObj.templateName);
        auto renderers = copy->GetComponentsInChildren<bb::MeshRenderer>();
        ASSERT_FALSE(renderers.empty()) << s._bodyObj.templateName;
        EXPECT_EQ(renderers.front()->GetMaterial(), s._bodyObj.material) << s._bodyObj.templateName;
        // Caps, top hats and helmets carry the camp colour: a part of them wears the skin itself.
        const std::string& name = s._bodyObj.templateName;
        if (name.rfind("Acc_Cap", 0) == 0 || name.rfind("Acc_Hat", 0) == 0 || name.rfind("Acc_Helmet", 0) == 0) {
            ++hats;
            int camp = 0;
            for (const auto* r : renderers)
                camp += r->GetMaterial() == s._mater;
            EXPECT_GT(camp, 0) << name;
        }
        b.engine->Destroy(copy);
    }
    EXPECT_GE(hats, 6);
}

TEST(SkinTableConfig, MalformedEntriesAreNamed) {
    struct Case {
        const char* what;
        const char* json;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"unknown bip", R"({"accessories": {}, "skins": [{"order": 0, "color": [1,0,0], "bip": "Foot"}]})", "skin 0"},
        {"unknown accessory",
         R"({"accessories": {}, "skins": [{"order": 0, "color": [1,0,0], "bip": "Head", "accessory": "Nope"}]})",
         "Nope"},
        {"bad colour", R"({"accessories": {}, "skins": [{"order": 0, "color": [1], "bip": "Empty"}]})", "color"},
        {"unknown mesh", R"({"accessories": {"A": {"parts": [{"mesh": "torus", "color": [1,1,1]}]}}, "skins": []})",
         "torus"},
        {"colour word other than camp",
         R"({"accessories": {"A": {"parts": [{"mesh": "box", "color": "gold"}]}}, "skins": []})", "camp"},
    };
    for (const Case& c : cases) {
        testing_dir::Scratch dir;
        dir.Write("Brawlbox/Scene/Bad.json", c.json);
        bb::Engine engine;
        engine.resources().SetRoot(dir.path);
        try {
            SkinTable::Load(engine, "Brawlbox/Scene/Bad");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The registry keeps target seeking's answers and the pushers' powers as soldiers change in a step;
// after every step of a running battle (fights, deaths, pushes, crossings of the wall) they must be
// exactly what walking the lists gives.
TEST(EnemyManagerFirsts, FollowTheListsThroughARunningBattle) {
    Battle b;
    b.game->P_My.mPower = 0.3f;
    b.game->P_Then.mPower = 0.35f;
    for (int i = 0; i < 40; ++i) {
        const bool isMy = i % 2 == 0;
        const bool raider = i % 5 == 0; // starts beyond the wall, in the other camp's half
        const float side = isMy != raider ? -1.0f : 1.0f;
        b.Spawn(isMy, {-4.0f + 0.45f * float(i / 2 % 18), 0, side * (raider ? 2.0f : 4.0f + float(i % 4))}, i % 7 == 0);
    }
    const auto walkFirst = [](const std::vector<Enemy*>& list, bool half, bool running) -> Enemy* {
        for (Enemy* e : list)
            if (e->isMyCamp == half && (!running || e->mActionState == Action::Run)) return e;
        return nullptr;
    };
    int pushing = 0, answered = 0;
    for (int step = 0; step < 250; ++step) {
        // The wall jumps over soldiers now and then, so some change halves in the middle of a step.
        if (step % 60 == 30) b.PlaceWall(step % 120 == 30 ? 2.5f : -2.5f);
        b.Step();
        float walked = 0;
        for (const auto* list : {&b.registry->MyEnemyList, &b.registry->ThenEnemyList})
            for (Enemy* e : *list)
                if (e->mActionState == Action::Push) walked += e->mPower;
        ASSERT_EQ(b.registry->PushingPower(), walked) << "step " << step;
        pushing += walked != 0.0f;
        for (const auto* list : {&b.registry->MyEnemyList, &b.registry->ThenEnemyList})
            for (bool half : {false, true})
                for (bool running : {false, true}) {
                    Enemy* expected = walkFirst(*list, half, running);
                    ASSERT_EQ(b.registry->FirstInHalf(*list, half, running), expected)
                        << "step " << step << " half " << half << " running " << running;
                    answered += expected != nullptr;
                }
    }
    EXPECT_GT(pushing, 50) << "the battle pushed the wall";
    EXPECT_GT(answered, 250) << "and had soldiers in both halves";
}

// The wall takes the pushers' sum when its speed is read, of the pushers as they stood at the last
// change that asked for it. After each of a row of changes anywhere in the lists (joining the
// pushers, leaving them, a soldier leaving its list) the speed must be, bit for bit, the walk in
// list order at that moment, and a change the wall was not told of (a new power noted) must not
// reach it. The powers are far apart in size so that a sum in another order comes out different.
TEST(EnemyManagerFirsts, TheWallSpeedIsTheSumAtTheLastChangeInListOrder) {
    Battle b;
    std::vector<Enemy*> soldiers;
    for (int i = 0; i < 16; ++i)
        soldiers.push_back(b.Spawn(i % 2 == 0, {-3.5f + 0.5f * float(i), 0, i % 2 == 0 ? -4.0f : 4.0f}));
    b.RunSeconds(0.3); // out of Idle: Run
    const float powers[] = {0.25f, 3e-8f, 0.125f, 7e-9f, 0.3f, 1e-7f, 0.05f, 2e-8f};
    for (size_t i = 0; i < soldiers.size(); ++i)
        soldiers[i]->mPower = (soldiers[i]->isMy ? 1.0f : -1.0f) * powers[i % 8];
    b.Step(); // read at the next fixed step
    const auto walked = [&] {
        float sum = 0;
        for (const auto* list : {&b.registry->MyEnemyList, &b.registry->ThenEnemyList})
            for (Enemy* e : *list)
                if (e->mActionState == Action::Push) sum += e->mPower;
        return sum;
    };
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const struct {
        size_t soldier;
        Action to; // Idle: leaves its list
    } changes[] = {{3, Action::Push},  {0, Action::Push}, {14, Action::Push}, {1, Action::Push},  {8, Action::Push},
                   {15, Action::Push}, {2, Action::Push}, {0, Action::Run},   {9, Action::Push},  {14, Action::Run},
                   {5, Action::Push},  {8, Action::Idle}, {3, Action::Run},   {11, Action::Push}, {1, Action::Idle}};
    int moving = 0;
    for (const auto& c : changes) {
        Enemy* e = soldiers[c.soldier];
        ASSERT_NE(e->mActionState, Action::Idle) << "soldier " << c.soldier << " still idle";
        if (c.to == Action::Idle) {
            e->DestroyPut(false);
        } else {
            e->SetActionState(c.to);
        }
        const float sum = walked();
        ASSERT_LT(std::fabs(sum), b.registry->speedMax - 0.8f) << "under the limit, so the sum itself is seen";
        ASSERT_EQ(bits(b.registry->PushingPower()), bits(sum)) << "after soldier " << c.soldier;
        ASSERT_EQ(bits(b.wall->MoveSpeed()), bits(sum)) << "after soldier " << c.soldier;
        moving += sum != 0.0f;
    }
    EXPECT_GT(moving, 10);

    // A pusher's new power noted without asking the wall: the registry has it, the wall keeps the
    // speed of the last change.
    Enemy* pusher = soldiers[9];
    ASSERT_EQ(pusher->mActionState, Action::Push);
    const float before = walked();
    pusher->mPower *= 3.0f;
    b.registry->NoteChanged(*pusher);
    EXPECT_EQ(bits(b.registry->PushingPower()), bits(walked()));
    EXPECT_NE(bits(walked()), bits(before));
    EXPECT_EQ(bits(b.wall->MoveSpeed()), bits(before));
}
