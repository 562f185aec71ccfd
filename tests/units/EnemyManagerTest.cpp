#include "EnemyFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenes/SkinTable.h"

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
