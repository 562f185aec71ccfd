/*
 * Runs the widget tree: it queues input, lays out rectangles, finds what a pointer hits and fills
 * the draw list. Posted events wait until Frame dispatches them, after which the frame's layout
 * runs. Raycasting and drawing both bring the layout up to date first and then walk the layers in
 * opposite orders, so what is drawn last is hit first. Canvases, selectables, presses and focus
 * are held as plain pointers, so they have to be dropped when their object is removed.
 */
#include "engine/ui/UiSystem.h"

#include "engine/ui/SafeArea.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FixedAdvanceMeasurer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawContext.h"

#include <algorithm>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace bb {

namespace {

// The part of a world matrix that acts on the x-y plane.
glm::mat3 Planar(const glm::mat4& m) {
    // Keeps the x and y axes and the translation, so (x, y, 1) maps to the x and y that the full
    // matrix gives for (x, y, 0, 1).
    return glm::mat3(glm::vec3(m[0][0], m[0][1], 0.0f), glm::vec3(m[1][0], m[1][1], 0.0f),
                     glm::vec3(m[3][0], m[3][1], 1.0f));
}

const Canvas* TopCanvas(const GameObject& object) {
    const Canvas* top = nullptr;
    // The loop does not stop at the first canvas, so the outermost one wins; the result is null
    // when there is none.
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) top = c;
    return top;
}

bool BlocksRaycasts(const GameObject& object) {
    // One enabled group that lets rays through is enough to take the object out of raycasts.
    for (auto* g : object.GetComponents<CanvasGroup>())
        if (g->Enabled() && !g->BlocksRaycasts()) return false;
    return true;
}

// Sibling indices from the root down: the order objects are drawn in.
std::vector<int> HierarchyPath(const GameObject& object) {
    std::vector<int> path;
    for (const GameObject* o = &object; o; o = o->Parent())
        path.push_back(o->SiblingIndex());
    // Collected from the object upwards, then reversed so that comparing two paths compares their
    // roots first. A parent's path is a prefix of its child's, so {0, 2} sorts before {0, 2, 1}.
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

// The screen is held to at least one pixel each way, and a fixed-advance measurer serves until
// SetTextMeasurer installs another.
UiSystem::UiSystem(Engine& engine, glm::vec2 screenSize)
    : engine_(engine), screen_(glm::max(screenSize, glm::vec2(1.0f))),
      measurer_(std::make_shared<FixedAdvanceMeasurer>()) {
    Sprite::RegisterLoader(engine_.resources());
    // Widgets made before the system was added join it now.
    for (auto* c : engine_.FindComponents<Canvas>(true)) {
        c->system_ = this;
        AddCanvas(*c);
    }
    for (auto* s : engine_.FindComponents<Selectable>(true)) {
        s->system_ = this;
        AddSelectable(*s);
    }
    Layout();
}

UiSystem::~UiSystem() {
    // The subscriptions capture this system, so they go first. Clearing the widgets' pointers
    // afterwards keeps their own destroy hooks from calling a system that no longer exists.
    Disconnect();
    for (auto* c : canvases_)
        c->system_ = nullptr;
    for (auto* r : engine_.FindComponents<RectTransform>(true))
        r->system_ = nullptr;
    for (auto* s : selectables_)
        s->system_ = nullptr;
}

void UiSystem::SetScreenSize(glm::vec2 pixels) {
    screen_ = glm::max(pixels, glm::vec2(1.0f));
    Layout();
}

UiRect UiSystem::SafeRect() const {
    // The insets are left, top, right and bottom, and y runs up here, so the bottom inset lifts
    // the lower corner. A 100 by 200 screen with insets 10, 20, 10, 30 gives corner (10, 30) and
    // size (80, 150). Insets larger than the screen give size 0, not a negative one.
    const glm::vec2 min = glm::min(glm::vec2(safeInsets_.x, safeInsets_.w), screen_);
    const glm::vec2 size = screen_ - glm::vec2(safeInsets_.x + safeInsets_.z, safeInsets_.y + safeInsets_.w);
    return {min, glm::max(size, glm::vec2(0.0f))};
}

void UiSystem::SetSafeInsets(glm::vec4 insets) {
    safeInsets_ = glm::max(insets, glm::vec4(0.0f));
    Layout();
}

void UiSystem::SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    // Null brings back the fixed-advance measurer, so drawing can dereference measurer_ without a
    // check.
    measurer_ = measurer ? std::move(measurer) : std::make_shared<FixedAdvanceMeasurer>();
}

void UiSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps one entry, so it is not fitted or drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    // A new root brings a tree that no walk has seen.
    layoutAll_ = true;
    rootCanvasesValid_ = false;
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    rootCanvasesValid_ = false;
}

void UiSystem::AddSafeArea(SafeArea& area) {
    if (std::find(safeAreas_.begin(), safeAreas_.end(), &area) == safeAreas_.end()) safeAreas_.push_back(&area);
}

void UiSystem::RemoveSafeArea(SafeArea& area) {
    std::erase(safeAreas_, &area);
}

void UiSystem::AddSelectable(Selectable& s) {
    if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}

void UiSystem::RemoveSelectable(Selectable& s) {
    std::erase(selectables_, &s);
    if (focused_ == &s) focused_ = nullptr;
}

// ---- input ----

void UiSystem::PostPointer(const PointerEvent& e) {
    queue_.emplace_back(e);
}
void UiSystem::PostText(std::string utf8) {
    queue_.emplace_back(TextEvent{std::move(utf8)});
}
void UiSystem::PostComposition(std::string utf8, int cursor) {
    queue_.emplace_back(CompositionEvent{std::move(utf8), cursor});
}
void UiSystem::PostKey(UiKey key) {
    queue_.emplace_back(KeyEvent{key});
}

void UiSystem::Connect(PointerInput& pointer, TextInput* text) {
    // Dropping the earlier subscriptions first keeps a second Connect from delivering each event
    // twice.
    Disconnect();
    pointerChannel_ = &pointer;
    pointerSubscription_ = pointer.Subscribe([this](const PointerEvent& e) { PostPointer(e); });
    textChannel_ = text;
    if (!text) return;
    textSubscription_ = text->Subscribe([this](const TextInputEvent& e) {
        switch (e.kind) {
        case TextInputEvent::Kind::Commit:
            PostText(e.text);
            break;
        case TextInputEvent::Kind::Composition:
            PostComposition(e.text, e.cursor);
            break;
        case TextInputEvent::Kind::Key:
            PostKey(e.key);
            break;
        }
    });
    // A field focused before the channel arrived would otherwise get no text input until focus
    // next changes between none and some.
    if (focused_) text->Start();
}

void UiSystem::Disconnect() {
    if (pointerChannel_) pointerChannel_->Unsubscribe(pointerSubscription_);
    if (textChannel_) textChannel_->Unsubscribe(textSubscription_);
    pointerChannel_ = nullptr;
    textChannel_ = nullptr;
}

void UiSystem::Tap(glm::vec2 position, int pointerId) {
    // Both events are only queued, so handlers run at the next dispatch and not inside this call.
    PostPointer({PointerEvent::Kind::Down, position, pointerId});
    PostPointer({PointerEvent::Kind::Up, position, pointerId});
}

void UiSystem::DispatchPending() {
    // Events posted by handlers wait for the next frame, so a handler cannot keep this loop going.
    std::vector<Event> batch;
    batch.swap(queue_);
    for (const auto& event : batch) {
        if (const auto* p = std::get_if<PointerEvent>(&event)) {
            Dispatch(*p);
            continue;
        }
        // Focus is read again for each event because an earlier one in the batch may have moved
        // it, as when a tap is followed by text. Text and keys that find no active focused field
        // are dropped.
        InputField* field = focused_;
        if (!field || !field->IsActiveAndEnabled()) continue;
        if (const auto* t = std::get_if<TextEvent>(&event)) field->InsertText(t->text);
        if (const auto* c = std::get_if<CompositionEvent>(&event)) field->SetComposition(c->text, c->cursor);
        if (const auto* k = std::get_if<KeyEvent>(&event)) field->PressKey(k->key);
    }
}

UiSystem::Target UiSystem::HandlerFor(GameObject& object) {
    // The search climbs from the object that was hit, so a press on a button's label reaches the
    // button. On one object the first active handler in component order wins, and an empty target
    // means that nothing up to the root handles pointers.
    for (GameObject* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<PointerHandler*>(c.get())) return {o, h};
    return {};
}

void UiSystem::Deliver(PointerHandler* handler, const PointerEvent& e, bool click) {
    if (!handler) return;
    // A widget that was hidden or disabled after the press began gets no further events. A handler
    // that is not a component has no such state and is always called.
    if (auto* c = dynamic_cast<Component*>(handler); c && !c->IsActiveAndEnabled()) return;
    if (click) return handler->OnPointerClick(e);
    switch (e.kind) {
    case PointerEvent::Kind::Down:
        handler->OnPointerDown(e);
        break;
    case PointerEvent::Kind::Drag:
        handler->OnDrag(e);
        break;
    case PointerEvent::Kind::Up:
        handler->OnPointerUp(e);
        break;
    }
}

void UiSystem::Dispatch(const PointerEvent& e) {
    // Each pointer id has at most one press. The handler chosen on Down keeps receiving that
    // pointer's Drag and Up wherever it moves, and a click follows only if the release lands on
    // the same handler.
    auto found = presses_.find(e.pointerId);
    switch (e.kind) {
    case PointerEvent::Kind::Down: {
        if (found != presses_.end()) {
            // A second down without an up (a lost release): end the first press, without a click.
            const Press old = found->second;
            // The press is copied and erased before the handler runs, because a handler may remove
            // objects and ObjectRemoved erases entries from this map.
            presses_.erase(found);
            Deliver(old.handler, {PointerEvent::Kind::Up, e.position, e.pointerId});
        }
        Graphic* hit = Raycast(e.position);
        const Target target = hit ? HandlerFor(hit->gameObject()) : Target{};
        // A press on anything but the focused field, empty space included, ends editing. The cast
        // gives both pointers the same type so that they can be compared.
        if (focused_ && target.handler != static_cast<PointerHandler*>(focused_)) SetFocus(nullptr);
        if (hit) {
            // A hit with no handler still records a press with a null handler, so a plain panel
            // swallows the pointer instead of letting it through to the world.
            presses_[e.pointerId] = {target.object, target.handler, false};
        } else {
            auto* owner = dynamic_cast<Component*>(world_);
            presses_[e.pointerId] = {owner ? &owner->gameObject() : nullptr, world_, true};
        }
        Deliver(presses_[e.pointerId].handler, e);
        break;
    }
    case PointerEvent::Kind::Drag:
        if (found != presses_.end()) Deliver(found->second.handler, e);
        break;
    case PointerEvent::Kind::Up: {
        if (found == presses_.end()) break;
        const Press press = found->second;
        presses_.erase(found);
        // Up comes before the click, so a control has already released its pressed state when the
        // click arrives.
        Deliver(press.handler, e);
        if (press.world || !press.handler) break;
        // The ray is cast again after the Up handler has run, so a widget which that handler hid
        // or moved away gets no click.
        Graphic* hit = Raycast(e.position);
        if (hit && HandlerFor(hit->gameObject()).handler == press.handler) Deliver(press.handler, e, true);
        break;
    }
    }
}

void UiSystem::SetFocus(InputField* field) {
    if (field == focused_) return;
    InputField* old = focused_;
    // The new focus is stored before the callbacks, so one that asks for the focus or changes it
    // sees the current state.
    focused_ = field;
    if (old) old->FocusLost();
    // FocusLost may have moved the focus on; in that case this field must not be told it has it.
    if (field && focused_ == field) field->FocusGained();
    // Text input starts or stops only between no focus and some focus. Moving from one field to
    // another leaves it running and does not call the listener.
    if ((old != nullptr) == (focused_ != nullptr)) return;
    if (textChannel_) focused_ ? textChannel_->Start() : textChannel_->Stop();
    if (textInputListener_) textInputListener_(focused_ != nullptr);
}

// ---- geometry ----

std::vector<Canvas*> UiSystem::Layers(bool includeWorld) const {
    struct Entry {
        Canvas* canvas;
        std::vector<int> path;
    };
    std::vector<Entry> layers;
    for (auto* c : canvases_) {
        if (!c->Enabled() || !c->gameObject().ActiveInHierarchy() || !c->IsLayer()) continue;
        const Canvas* top = TopCanvas(c->gameObject());
        // The top canvas cannot be null here, since the object itself carries one.
        if (!includeWorld && top->Mode() == Canvas::RenderMode::World) continue;
        layers.push_back({c, HierarchyPath(c->gameObject())});
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Entry& a, const Entry& b) {
        // Sorting order decides first and the hierarchy breaks ties: order 5 draws over order 0
        // wherever it sits, and with equal orders a nested canvas draws after its parent.
        if (a.canvas->SortingOrder() != b.canvas->SortingOrder())
            return a.canvas->SortingOrder() < b.canvas->SortingOrder();
        return a.path < b.path;
    });
    std::vector<Canvas*> out;
    for (auto& e : layers)
        out.push_back(e.canvas);
    return out;
}

std::optional<glm::vec2> UiSystem::ScreenToLocal(const GameObject& object, glm::vec2 position) {
    const Canvas* top = TopCanvas(object);
    // A window position has no single place on a canvas standing in the 3D scene, so the caller
    // gets nothing.
    if (top && top->Mode() == Canvas::RenderMode::World) return std::nullopt;
    const glm::mat3 m = Planar(object.transform().WorldMatrix());
    // A transform scaled to zero has no inverse, so no local point exists.
    if (std::abs(glm::determinant(m)) < 1e-12f) return std::nullopt;
    // Window y runs down and canvas y runs up: in a window 600 high, a position at y 100 becomes
    // 500.
    const glm::vec2 world(position.x, screen_.y - position.y);
    return glm::vec2(glm::inverse(m) * glm::vec3(world, 1.0f));
}

UiRect UiSystem::ScreenRect(const GameObject& object) {
    const auto* rect = object.GetComponent<RectTransform>();
    // An object without a rectangle counts as a single point at its origin.
    const UiRect local = rect ? rect->LocalRect() : UiRect{};
    const glm::mat3 m = Planar(object.transform().WorldMatrix());
    const glm::vec2 corners[4] = {local.min, local.Max(), {local.min.x, local.Max().y}, {local.Max().x, local.min.y}};
    // The bounds start inverted so that the first corner replaces both. All four corners are
    // mapped because rotation can make any of them the extreme one.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& c : corners) {
        const glm::vec2 w(m * glm::vec3(c, 1.0f));
        const glm::vec2 s(w.x, screen_.y - w.y);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo, hi - lo};
}

UiSystem::Walk UiSystem::StartWalk(const Canvas& layer, int index) const {
    Walk walk;
    walk.layer = &layer;
    walk.index = index;
    const Canvas* top = TopCanvas(layer.gameObject());
    walk.world = top->Mode() == Canvas::RenderMode::World;
    // Only world layers need the inverse, and ToDraw reads it only for them.
    if (walk.world) walk.canvasInverse = glm::inverse(top->gameObject().transform().WorldMatrix());
    return walk;
}

glm::mat3 UiSystem::ToDraw(const Walk& walk, const glm::mat4& world) const {
    if (walk.world) {
        const glm::mat3 flip(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
        // Going through the canvas inverse gives positions on the canvas's own plane, which stay
        // the same when the canvas moves in the scene; y is then flipped to run down.
        return flip * Planar(walk.canvasInverse * world);
    }
    // The flip also shifts by the screen height, so y 0 at the bottom becomes 600 in a window 600
    // high.
    const glm::mat3 toWindow(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, screen_.y, 1));
    return toWindow * Planar(world);
}

// ---- layout ----

void UiSystem::LayoutNode(GameObject& node) {
    if (node.IsDestroyed()) return;
    // A parent's rectangle is applied before its children, which are placed relative to it.
    if (auto* rect = node.GetComponent<RectTransform>()) rect->Apply();
    for (auto* child : node.Children())
        LayoutNode(*child);
}

namespace {
// Past this many changed subtrees one walk over every canvas is cheaper (and the list stays short).
constexpr size_t kMaxDirtySubtrees = 64;

bool InCanvas(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}
} // namespace

void UiSystem::RectChanged(GameObject& object) {
    // A pending full walk covers any change. Comparing with the last entry alone catches repeated
    // changes to one object without a search; an object listed twice is just laid out twice.
    if (layoutAll_ || (!layoutDirty_.empty() && layoutDirty_.back() == &object)) return;
    // The list holds up to 64 objects, and the next one swaps it for a full walk.
    if (layoutDirty_.size() == kMaxDirtySubtrees) {
        layoutAll_ = true;
        layoutDirty_.clear();
        return;
    }
    layoutDirty_.push_back(&object);
}

void UiSystem::Layout() {
    // Fitting is cheap and also puts back a canvas Transform moved from outside, so it runs every
    // time; a window change reaches the walk through the driven size it sets.
    if (!rootCanvasesValid_) {
        rootCanvases_.clear();
        for (auto* c : canvases_)
            if (c->IsRoot()) rootCanvases_.push_back(c);
        rootCanvasesValid_ = true;
    }
    // Only the block above writes the list, so fitting and laying out cannot move it under the loops.
    const std::vector<Canvas*>& roots = rootCanvases_;
    for (auto* c : roots)
        c->Fit(screen_);
    // Safe areas refresh after the canvases are fitted and before the pending changes are taken,
    // so a rectangle change reported by either step is laid out in this pass.
    for (auto* a : safeAreas_)
        a->Refresh();
    // Taken first: a change made during the walk is walked next time.
    const bool all = std::exchange(layoutAll_, false);
    // The list is emptied even when the full walk runs, so the same changes are not laid out again
    // next time.
    const std::vector<GameObject*> dirty = std::exchange(layoutDirty_, {});
    if (all) {
        for (auto* c : roots)
            LayoutNode(c->gameObject());
        return;
    }
    // Only what lies under a canvas is laid out, as in the walk over every canvas.
    for (auto* o : dirty)
        if (InCanvas(*o)) LayoutNode(*o);
}

// ---- raycast ----

namespace {
glm::mat4 ParentWorld(const GameObject& node) {
    const GameObject* parent = node.Parent();
    // A root object has no parent, so the walk starts from the identity.
    return parent ? parent->transform().WorldMatrix() : glm::mat4(1.0f);
}
} // namespace

Graphic* UiSystem::Raycast(glm::vec2 position) {
    // Handlers may have moved widgets since the last layout, and the hit must match where they are
    // now.
    Layout();
    const auto layers = Layers(false);
    const glm::vec2 point(position.x, screen_.y - position.y);
    // Front to back: the layer drawn last is tested first, and the first hit ends the search.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        Canvas& layer = **it;
        bool blocked = false;
        // The walk below checks groups from the layer's own object downwards, so those above a
        // nested layer are checked here.
        for (const GameObject* o = layer.gameObject().Parent(); o && !blocked; o = o->Parent())
            blocked = !BlocksRaycasts(*o);
        if (blocked) continue;
        if (Graphic* hit = RaycastNode(layer.gameObject(), layer, ParentWorld(layer.gameObject()), point)) return hit;
    }
    return nullptr;
}

Graphic* UiSystem::RaycastNode(GameObject& node, const Canvas& layer, const glm::mat4& parentWorld, glm::vec2 point) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return nullptr;
    // A nested canvas that is a layer is walked on its own by the caller, in its own sorting
    // place. The layer's own object must pass this test, or nothing in it could be hit.
    if (&node != &layer.gameObject())
        if (auto* c = node.GetComponent<Canvas>(); c && c->IsLayer()) return nullptr;
    // A group that lets rays through removes the whole subtree, even a child whose own group
    // blocks them.
    if (!BlocksRaycasts(node)) return nullptr;
    const glm::mat4 world = parentWorld * node.transform().LocalMatrix();
    const auto& children = node.Children();
    // Drawing goes node, then children from first to last, so testing runs the other way: last
    // child first and the node's own graphics at the end.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* hit = RaycastNode(**it, layer, world, point)) return hit;
    const auto graphics = node.GetComponents<Graphic>();
    if (graphics.empty()) return nullptr;
    const glm::mat3 m = Planar(world);
    if (std::abs(glm::determinant(m)) < 1e-12f) return nullptr;
    // Graphics test in their local space, so a rotated or scaled one needs no special handling.
    const glm::vec2 local(glm::inverse(m) * glm::vec3(point, 1.0f));
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->Enabled() && (*it)->RaycastTarget() && (*it)->Hit(local)) return *it;
    return nullptr;
}

// ---- drawing ----

void UiSystem::BuildDrawList(UiDrawList& out) {
    out.Clear();
    Layout();
    const auto layers = Layers(true);
    for (size_t i = 0; i < layers.size(); ++i) {
        const Canvas& layer = *layers[i];
        // The index is this layer's place in the output list, which the draw items store to find
        // their layer.
        const Walk walk = StartWalk(layer, static_cast<int>(i));
        UiDrawLayer info;
        info.worldSpace = walk.world;
        info.sortingOrder = layer.SortingOrder();
        // Draw space has y running down, so the map back to the scene flips it again: draw point
        // (3, 5) is (3, -5) on the canvas's plane.
        if (walk.world) info.toWorld = glm::scale(glm::inverse(walk.canvasInverse), glm::vec3(1.0f, -1.0f, 1.0f));
        out.layers.push_back(info);
        const GameObject* parent = layer.gameObject().Parent();
        // A nested layer starts with the alpha of the groups above it; EmitNode multiplies in
        // those from the layer's own object down.
        EmitNode(layer.gameObject(), walk, ParentWorld(layer.gameObject()),
                 parent ? CanvasGroup::AlphaAt(*parent) : 1.0f, out);
    }
}

void UiSystem::EmitNode(GameObject& node, const Walk& walk, const glm::mat4& parentWorld, float alpha,
                        UiDrawList& out) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    // A nested layer gets its own turn in BuildDrawList, and emitting it here as well would draw
    // it twice.
    if (&node != &walk.layer->gameObject())
        if (auto* c = node.GetComponent<Canvas>(); c && c->IsLayer()) return;
    // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 draws at 0.25.
    for (auto* g : node.GetComponents<CanvasGroup>())
        if (g->Enabled()) alpha *= g->Alpha();
    // No child can raise the product above zero again, so the whole subtree is skipped.
    if (alpha <= 0) return;
    const glm::mat4 world = parentWorld * node.transform().LocalMatrix();
    const auto graphics = node.GetComponents<Graphic>();
    if (!graphics.empty()) {
        UiDrawContext context{out, walk.index, ToDraw(walk, world), alpha, *measurer_, engine_.Time()};
        // The node's own graphics go in before its children, which puts the children in front.
        for (auto* g : graphics)
            if (g->Enabled()) g->Emit(context);
    }
    for (auto* child : node.Children())
        EmitNode(*child, walk, world, alpha, out);
    // The caret comes after the children so that it lies over the field's text. It uses the
    // label's transform and group alpha, because its place follows from the label's layout and not
    // from the field's rectangle.
    if (auto* field = node.GetComponent<InputField>(); field && field->IsFocused() && field->TextComponent()) {
        const GameObject& label = field->TextComponent()->gameObject();
        UiDrawContext context{
            out,        walk.index,    ToDraw(walk, label.transform().WorldMatrix()), CanvasGroup::AlphaAt(label),
            *measurer_, engine_.Time()};
        field->EmitCaret(context);
    }
}

// ---- engine hooks ----

void UiSystem::Frame(double) {
    // Input goes first, so that what the handlers change is laid out in the same frame.
    DispatchPending();
    Layout();
}

void UiSystem::ObjectReparented(GameObject& object) {
    // A new parent can change which canvases are roots, so the cached list is rebuilt at the next
    // layout.
    rootCanvasesValid_ = false;
    // Without a rectangle of its own the object moves no rectangle: its children keep their parent.
    if (object.GetComponent<RectTransform>()) RectChanged(object);
}

void UiSystem::ObjectRemoved(GameObject& object) {
    // Widgets leave with their object even when their own removal hook never runs (a build that
    // failed before its creation hooks): the lists must hold no freed widget.
    const auto onObject = [&object](const Component* c) { return &c->gameObject() == &object; };
    if (std::erase_if(canvases_, onObject) > 0) rootCanvasesValid_ = false;
    std::erase_if(selectables_, onObject);
    // A change still waiting for layout would otherwise leave a pointer to a removed object in the
    // list.
    std::erase(layoutDirty_, &object);
    // A press on the removed object is dropped without an Up event. Erasing returns the next
    // iterator, which keeps the loop valid.
    for (auto it = presses_.begin(); it != presses_.end();)
        it = it->second.object == &object ? presses_.erase(it) : std::next(it);
    if (auto* c = dynamic_cast<Component*>(world_); c && &c->gameObject() == &object) world_ = nullptr;
    // Going through SetFocus also stops text input and tells the listener, which a bare reset
    // would not do.
    if (focused_ && &focused_->gameObject() == &object) SetFocus(nullptr);
    // The removed object's own selectables have left the list above, so this reaches only controls
    // on other objects, which may still point at one of its graphics or rectangles.
    for (auto* s : selectables_)
        s->Forget(object);
}

void UiSystem::SceneLoaded() {
    // Presses end without an Up event and queued input is discarded, so input begun before the
    // load does not act on the new scene.
    presses_.clear();
    queue_.clear();
}

} // namespace bb
