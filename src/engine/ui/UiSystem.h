#pragma once
#include "engine/core/PointerEvent.h"
#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiKey.h"
#include "engine/ui/UiRect.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace bb {

class Canvas;
class SafeArea;
class Engine;
class GameObject;
class Graphic;
class InputField;
class PointerHandler;
class Selectable;
class TextMeasurer;

// The UI's part of the engine: lays out the canvases over the window, routes pointer and text
// input to widgets, and turns the widget tree into a draw list. Works the same with no window:
// tests and the simulator press buttons by sending pointer events at their screen rectangles.
//
// Pointer routing: a down goes to the topmost raycast-target graphic under it (canvases by
// sorting order, then later children above earlier ones, children above their parent) and from
// there to the nearest PointerHandler on that object or its parents; a graphic with no handler
// above it still takes the pointer (a panel stops touches reaching the board). A down that hits no
// graphic goes to the world handler (the match's touch input). Drags and the up go to whoever took
// the down; a click follows an up that lands on the same handler.
//
// Input is queued and handled in the engine's next frame (inside the step, so a handler may
// destroy objects, reload the scene or change the tree safely).
class UiSystem : public System {
public:
    explicit UiSystem(Engine& engine, glm::vec2 screenSize = {720.0f, 1280.0f});
    ~UiSystem() override;

    // Window size in pixels.
    glm::vec2 ScreenSize() const { return screen_; }
    void SetScreenSize(glm::vec2 pixels);
    // The part of the screen no notch, rounded corner or system bar covers, in window pixels
    // (origin top-left, as ScreenRect). The whole screen unless the platform says otherwise.
    UiRect SafeRect() const;
    // Insets from the left, bottom, right and top edges, in pixels.
    void SetSafeInsets(glm::vec4 insets);
    glm::vec4 SafeInsets() const { return safeInsets_; }

    const TextMeasurer& Measurer() const { return *measurer_; }
    // Null restores the fixed-advance measurer.
    void SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

    void PostPointer(const PointerEvent& e);
    void PostText(std::string utf8);
    void PostComposition(std::string utf8, int cursor);
    void PostKey(UiKey key);
    // Feeds this system from the input channels the window's event pump (and the player bot)
    // write to, and starts and stops the text channel with the focus. The channels must outlive
    // the system, or be disconnected first.
    void Connect(PointerInput& pointer, TextInput* text = nullptr);
    void Disconnect();

    // A press and release at one point.
    void Tap(glm::vec2 position, int pointerId = 0);
    // Handles the queued input now (the frame does this).
    void DispatchPending();

    // Takes the pointers that no widget takes; null for none.
    void SetWorldHandler(PointerHandler* handler) { world_ = handler; }
    PointerHandler* WorldHandler() const { return world_; }

    // The graphic a pointer at this position would hit, if any.
    Graphic* Raycast(glm::vec2 position);
    // An object's rectangle in window pixels (origin top-left); the bounds if it is turned.
    UiRect ScreenRect(const GameObject& object);
    // A window position in the object's local space (canvas units, pivot at the origin).
    std::optional<glm::vec2> ScreenToLocal(const GameObject& object, glm::vec2 position);

    InputField* Focused() const { return focused_; }
    // Moves the keyboard focus; the field losing it ends its edit.
    void SetFocus(InputField* field);
    // Told when text input starts (a field took the focus) and stops, so the window can show the
    // on-screen keyboard or the IME.
    void SetTextInputListener(std::function<void(bool active)> listener) { textInputListener_ = std::move(listener); }

    // Fits the canvases to the window and lays every rectangle out into its Transform. Only the
    // trees below rectangles that changed since the last call are walked: a rectangle's place
    // depends on nothing but its parent's size and pivot and its own anchors and pivot.
    void Layout();
    // The object's rectangle was added or changed its size, pivot or anchors (RectTransform tells):
    // the rectangles below it may have to move.
    void RectChanged(GameObject& object);
    // Replaces `out` with this frame's drawing.
    void BuildDrawList(UiDrawList& out);

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddSafeArea(SafeArea& area);
    void RemoveSafeArea(SafeArea& area);
    void AddSelectable(Selectable& selectable);
    void RemoveSelectable(Selectable& selectable);

    void Frame(double dt) override;
    // Input still reaches what covers a suspended game (an ad's close button).
    void SuspendedFrame(double dt) override { Frame(dt); }
    void ObjectReparented(GameObject& object) override;
    void ObjectRemoved(GameObject& object) override;
    void SceneLoaded() override;

private:
    struct TextEvent {
        std::string text;
    };
    struct CompositionEvent {
        std::string text;
        int cursor;
    };
    struct KeyEvent {
        UiKey key;
    };
    using Event = std::variant<PointerEvent, TextEvent, CompositionEvent, KeyEvent>;

    // Who took a pointer's down.
    struct Press {
        GameObject* object = nullptr; // the handler's object, if the handler is a component
        PointerHandler* handler = nullptr;
        bool world = false;
    };

    void Dispatch(const PointerEvent& e);
    void Deliver(PointerHandler* handler, const PointerEvent& e, bool click = false);
    struct Target {
        GameObject* object = nullptr;
        PointerHandler* handler = nullptr;
    };
    static Target HandlerFor(GameObject& object);
    // Screen layers, back to front.
    std::vector<Canvas*> Layers(bool includeWorld) const;
    // One layer being walked: its canvas, and how its world matrices map into draw space.
    struct Walk {
        const Canvas* layer = nullptr;
        int index = 0;
        bool world = false;
        glm::mat4 canvasInverse{1.0f}; // world canvases: world -> canvas plane
    };
    Walk StartWalk(const Canvas& layer, int index) const;
    glm::mat3 ToDraw(const Walk& walk, const glm::mat4& world) const;
    // The walks carry each node's world matrix down the tree instead of rebuilding it per node.
    Graphic* RaycastNode(GameObject& node, const Canvas& layer, const glm::mat4& parentWorld, glm::vec2 point);
    void EmitNode(GameObject& node, const Walk& walk, const glm::mat4& parentWorld, float alpha, UiDrawList& out);
    void LayoutNode(GameObject& node);

    Engine& engine_;
    glm::vec2 screen_;
    glm::vec4 safeInsets_{0.0f};
    std::shared_ptr<const TextMeasurer> measurer_;
    std::vector<Canvas*> canvases_;
    std::vector<SafeArea*> safeAreas_;
    std::vector<Selectable*> selectables_;
    std::vector<Event> queue_;
    std::map<int, Press> presses_;
    PointerHandler* world_ = nullptr;
    InputField* focused_ = nullptr;
    std::function<void(bool)> textInputListener_;
    PointerInput* pointerChannel_ = nullptr;
    TextInput* textChannel_ = nullptr;
    uint64_t pointerSubscription_ = 0;
    uint64_t textSubscription_ = 0;
    // Roots of the subtrees the next layout walks; past a few dozen the walk takes every canvas.
    std::vector<GameObject*> layoutDirty_;
    bool layoutAll_ = true;
    // The canvases with no canvas above them, in canvases_ order; rebuilt after a canvas comes or
    // goes or anything is re-parented.
    std::vector<Canvas*> rootCanvases_;
    bool rootCanvasesValid_ = false;
};

} // namespace bb
