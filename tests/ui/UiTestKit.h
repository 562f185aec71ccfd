#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh engine with the UI system on a portrait window, and builders for the usual widgets.
class UiTest : public ::testing::Test {
public:
    bb::Engine engine;
    bb::UiSystem& ui = engine.AddSystem<bb::UiSystem>(engine, glm::vec2(720.0f, 1280.0f));

    bb::GameObject* NewCanvas(const std::string& name, int sortingOrder = 0) {
        auto* o = engine.CreateObject(name);
        o->AddComponent<bb::RectTransform>();
        o->AddComponent<bb::Canvas>().SetSortingOrder(sortingOrder);
        return o;
    }

    // An element with anchors, pivot, anchored position and size delta, as a scene builder sets them.
    bb::GameObject* Element(const std::string& name, bb::GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 sizeDelta) {
        auto* o = engine.CreateObject(name, parent);
        auto& r = o->AddComponent<bb::RectTransform>();
        r.SetAnchors(anchorMin, anchorMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(sizeDelta);
        r.SetAnchoredPosition(position);
        return o;
    }

    // A centre-anchored element of a size at a position relative to the parent's centre.
    bb::GameObject* Box(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size) {
        return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }

    bb::Image& Panel(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size) {
        return Box(name, parent, position, size)->AddComponent<bb::Image>();
    }

    // A button with an image; counts its clicks in clicks[name].
    bb::Button& NewButton(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size) {
        auto* o = Box(name, parent, position, size);
        o->AddComponent<bb::Image>();
        auto& b = o->AddComponent<bb::Button>();
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    // Window-pixel centre of an object.
    glm::vec2 CentreOf(const bb::GameObject* o) { return ui.ScreenRect(*o).Center(); }

    void Pointer(bb::PointerEvent::Kind kind, glm::vec2 at, int id = 0) { ui.PostPointer({kind, at, id}); }
    void Frame() { engine.StepHeadless(); }
    void TapAndStep(glm::vec2 at) {
        ui.Tap(at);
        Frame();
    }

    std::vector<std::string> clicks;
};

// Writes down every pointer event it gets, as "<name> down|drag|up|click x,y".
class PointerRecorder : public bb::Component, public bb::PointerHandler {
public:
    PointerRecorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnPointerDown(const bb::PointerEvent& e) override { Note("down", e); }
    void OnDrag(const bb::PointerEvent& e) override { Note("drag", e); }
    void OnPointerUp(const bb::PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(const bb::PointerEvent& e) override { Note("click", e); }

private:
    void Note(const char* what, const bb::PointerEvent& e) {
        log_.push_back(name_ + " " + what + " " + std::to_string(static_cast<int>(e.position.x)) + "," +
                       std::to_string(static_cast<int>(e.position.y)));
    }
    std::string name_;
    std::vector<std::string>& log_;
};
