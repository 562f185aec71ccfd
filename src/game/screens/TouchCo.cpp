/*
 * Counts quick taps on an image made fully transparent, and puts an instance of the template under
 * the topmost canvas when the count reaches kOpenAt. Each tap is timed against the previous one,
 * not against the start of the series.
 */
#include "game/screens/TouchCo.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

void TouchCo::OnCreate() {
    if (auto* image = gameObject().GetComponent<bb::Image>()) image->SetColor(glm::vec4(0.0f));
    mNum = 0;
    _laseTime = static_cast<float>(engine().Time());
    if (auto* button = gameObject().GetComponent<bb::Button>()) button->onClick.AddListener([this] { TouchDown(); });
}

void TouchCo::TouchDown() {
    const float now = static_cast<float>(engine().Time());
    if (now - _laseTime > kGapSeconds) {
        mNum = 0;
    } else {
        mNum += 1;
    }
    _laseTime = now;
    // Equality makes a series open the panel once: a tenth quick tap takes mNum to 9 and does
    // nothing.
    if (mNum != kOpenAt || _aboutPrefab.empty() || !engine().templates().Has(_aboutPrefab)) return;
    bb::GameObject* canvas = TopCanvas();
    if (!canvas) return;
    bb::GameObject* about = engine().Instantiate(_aboutPrefab);
    about->SetParent(canvas, false);
}

bb::GameObject* TouchCo::TopCanvas() const {
    bb::Canvas* top = nullptr;
    for (bb::Canvas* c : engine().FindComponents<bb::Canvas>()) {
        if (!c->Enabled()) continue;
        if (!top || c->SortingOrder() > top->SortingOrder()) top = c;
    }
    return top ? &top->gameObject() : nullptr;
}
