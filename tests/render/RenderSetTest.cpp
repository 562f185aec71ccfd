// The renderer draws what the engine's RenderSet lists: every shown render component, in creation
// order, whatever the object tree looks like. No GL needed.
#include "engine/render/RenderSet.h"
#include "engine/core/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Names stand in for the components, so a case can spell out its expected order as plain strings.
std::vector<std::string> Listed(bb::Engine& engine) {
    std::vector<std::string> names;
    for (const bb::RenderComponent* c : bb::RenderSet::Get(engine).Shown())
        names.push_back(c->gameObject().Name());
    return names;
}

TEST(RenderSet, ListsShownRenderComponentsInCreationOrderAsTheyComeAndGo) {
    // bMesh is kept apart from b so a case can disable the component while its object stays
    // active.
    struct Scene {
        bb::GameObject *a, *b, *c, *child;
        bb::MeshRenderer* bMesh;
    };
    struct Case {
        const char* what;
        std::function<void(bb::Engine&, Scene&)> act;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"all shown, in creation order", [](bb::Engine&, Scene&) {}, {"A", "B", "C", "Child"}},
        {"hidden object", [](bb::Engine&, Scene& s) { s.b->SetActive(false); }, {"A", "C", "Child"}},
        {"hidden parent hides the child", [](bb::Engine&, Scene& s) { s.c->SetActive(false); }, {"A", "B"}},
        {"disabled component", [](bb::Engine&, Scene& s) { s.bMesh->SetEnabled(false); }, {"A", "C", "Child"}},
        {"shown again goes back to its place",
         [](bb::Engine&, Scene& s) {
             // A is the last to be shown again yet must come first; adding it at the end would
             // give B, C, Child, A.
             s.a->SetActive(false);
             s.a->SetActive(true);
         },
         {"A", "B", "C", "Child"}},
        {"destroyed", [](bb::Engine& e, Scene& s) { e.Destroy(s.c); }, {"A", "B"}},
    };
    for (const Case& k : cases) {
        // A new engine per case keeps one case's change out of the next.
        bb::Engine engine(1);
        Scene s{};
        {
            bb::Engine::BuildScope scope(engine);
            s.a = engine.CreateObject("A");
            s.a->AddComponent<bb::Light>();
            s.b = engine.CreateObject("B");
            s.bMesh = &s.b->AddComponent<bb::MeshRenderer>();
            s.c = engine.CreateObject("C");
            s.c->AddComponent<bb::Camera>();
            // Child hangs under C, so hiding or destroying C must drop both names and leave A, B.
            s.child = engine.CreateObject("Child", s.c);
            s.child->AddComponent<bb::BlobShadow>(1.0f);
            engine.CreateObject("Plain"); // no render component: never listed
        }
        // The list is read straight after act, with no engine step between, so even a destroyed
        // object must be gone at once.
        k.act(engine, s);
        EXPECT_EQ(Listed(engine), k.listed) << k.what;
    }
}

} // namespace
