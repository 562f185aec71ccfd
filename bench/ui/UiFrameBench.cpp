#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace bb;

namespace {

GameObject* Node(Engine& e, const std::string& name, GameObject* parent, glm::vec2 pos, glm::vec2 size) {
    auto* o = e.CreateObject(name, parent);
    auto& r = o->AddComponent<RectTransform>();
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

// About the size of the busiest screen: a shop of 27 cells on 3 pages (portrait, lock with a
// label, marks, price with a label) over a start screen with a dozen buttons and labels.
void BuildScreens(Engine& e) {
    auto* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto* start = Node(e, "Start", canvas, {0, 0}, {720, 1280});
    start->AddComponent<Image>();
    for (int i = 0; i < 12; ++i) {
        auto* b = Node(e, "Button" + std::to_string(i), start, {-200 + 40.0f * i, -400}, {120, 60});
        b->AddComponent<Image>();
        b->AddComponent<Button>();
        Node(e, "Label", b, {0, 0}, {110, 50})->AddComponent<Text>().SetText("LVL " + std::to_string(i));
    }
    auto* shop = e.CreateObject("Shop", canvas);
    shop->AddComponent<RectTransform>();
    // The shop opens over the start screen on a canvas of its own.
    shop->AddComponent<Canvas>().SetOverrideSorting(true);
    for (int p = 0; p < 3; ++p) {
        auto* page = Node(e, "Page" + std::to_string(p), shop, {0, 0}, {700, 900});
        page->AddComponent<Image>();
        for (int c = 0; c < 9; ++c) {
            auto* cell = Node(e, "Cell", page, {-220 + 220.0f * (c % 3), 300 - 220.0f * (c / 3)}, {200, 200});
            cell->AddComponent<Image>();
            cell->AddComponent<Button>();
            Node(e, "Portrait", cell, {0, 10}, {160, 160})->AddComponent<RawImage>();
            auto* lock = Node(e, "Lock", cell, {0, 0}, {200, 200});
            lock->AddComponent<Image>();
            Node(e, "Need", lock, {0, -60}, {180, 40})->AddComponent<Text>().SetText("100");
            Node(e, "Worn", cell, {60, 60}, {40, 40})->AddComponent<Image>();
            Node(e, "Owned", cell, {-60, 60}, {40, 40})->AddComponent<Image>();
            auto* price = Node(e, "Price", cell, {0, -80}, {180, 40});
            price->AddComponent<Image>();
            Node(e, "Gold", price, {0, 0}, {170, 36})->AddComponent<Text>().SetText("2500");
        }
        page->SetActive(p == 0);
    }
}

} // namespace

// What the UI adds to every headless frame: queued input (none) and the layout pass.
static void BM_UiFrameLayout(benchmark::State& state) {
    Engine engine;
    auto& ui = engine.AddSystem<UiSystem>(engine);
    BuildScreens(engine);
    for (auto _ : state)
        ui.Frame(0.02);
}
BENCHMARK(BM_UiFrameLayout);

// A windowed frame also builds the draw list.
static void BM_UiDrawList(benchmark::State& state) {
    Engine engine;
    auto& ui = engine.AddSystem<UiSystem>(engine);
    BuildScreens(engine);
    UiDrawList list;
    for (auto _ : state) {
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_UiDrawList);

// A tap as the bot presses a button: two hit tests through the whole tree.
static void BM_UiTap(benchmark::State& state) {
    Engine engine;
    auto& ui = engine.AddSystem<UiSystem>(engine);
    BuildScreens(engine);
    for (auto _ : state) {
        ui.Tap({360, 1040});
        ui.DispatchPending();
    }
}
BENCHMARK(BM_UiTap);
