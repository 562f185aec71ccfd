/*
 * Creates the canvas objects that screens are put together from. The widgets come down to
 * Anchored: Node and Stretch choose its anchors, Image and Label add a graphic to a Node, and the
 * buttons and the title art build on Image. Sprites are looked up by name in SetSprite, where a
 * missing one is reported by the return value and nothing is thrown here. The kit keeps no list of
 * what it made, so callers go on with the reference or pointer they get back. Pin comes last, on a
 * node that is already laid out.
 */
#include "game/scenes/UiKit.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenSprites.h"

// With both anchors at one point, sizeDelta is the size itself; with the anchors apart, it is
// added to the span between them. Node relies on the first case and Stretch, with a zero delta, on
// the second.
bb::GameObject* UiKit::Anchored(const std::string& name, bb::GameObject* parent, glm::vec2 anchorMin,
                                glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 sizeDelta) const {
    bb::GameObject* o = engine_.CreateObject(name, parent);
    auto& r = o->AddComponent<bb::RectTransform>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(sizeDelta);
    r.SetAnchoredPosition(position);
    return o;
}

bb::GameObject* UiKit::Node(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size) const {
    return Anchored(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

bb::GameObject* UiKit::Stretch(const std::string& name, bb::GameObject* parent) const {
    return Anchored(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// The rfind at position 0 is a prefix test: "logo" becomes "Brawlbox/ScenesUI/UI/logo", while a
// name that already starts with "Brawlbox/" passes unchanged.
std::string UiKit::SpritePath(const std::string& sprite) {
    return sprite.rfind("Brawlbox/", 0) == 0 ? sprite : kSpriteFolder + sprite;
}

// An empty name returns false before any lookup. The type changes to Sliced only when the loaded
// sprite has a border, and is never set back here.
bool UiKit::SetSprite(bb::Image& image, const std::string& sprite) const {
    if (sprite.empty()) return false;
    if (!ScreenSprites::Set(image, SpritePath(sprite))) return false;
    if (image.GetSprite() && image.GetSprite()->HasBorder()) image.SetType(bb::Image::Type::Sliced);
    return true;
}

bb::Image& UiKit::Image(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                        glm::vec4 colour, const std::string& sprite) const {
    auto& image = Node(name, parent, position, size)->AddComponent<bb::Image>();
    image.SetColor(colour);
    // The result is dropped on purpose of the contract: without a sprite the image stays a flat
    // rectangle in the colour set above.
    SetSprite(image, sprite);
    return image;
}

// Height follows from the width: 305 is half of 610, so the art becomes 305 by 72. It ignores
// raycasts, so it takes no taps from what lies under it.
bb::Image& UiKit::TitleArt(const std::string& name, bb::GameObject* parent, glm::vec2 position, float width) const {
    bb::Image& art = Image(name, parent, position, kTitleArtSize * (width / kTitleArtSize.x), Palette::white,
                           Say("logo", "logo_zh"));
    art.SetRaycastTarget(false);
    return art;
}

bb::Text& UiKit::Label(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                       const std::string& text, float fontSize, glm::vec4 colour, bb::TextAnchor alignment) const {
    auto& label = Node(name, parent, position, size)->AddComponent<bb::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(colour);
    label.SetAlignment(alignment);
    // Labels only show: a tap on a word belongs to the button or panel under it.
    label.SetRaycastTarget(false);
    return label;
}

bb::Button& UiKit::Button(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                          const std::string& sprite, glm::vec4 colour) const {
    bb::Image& image = Image(name, parent, position, size, colour, sprite);
    // The button sits on the same object as its image, so callers reach both through one game
    // object.
    return image.gameObject().AddComponent<bb::Button>();
}

bb::Text& UiKit::Rimmed(bb::Text& label) {
    label.SetOutline(Palette::ink, kRim);
    return label;
}

bb::Button& UiKit::TextButton(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                              const std::string& text, float fontSize, const std::string& sprite) const {
    bb::Button& button = Button(name, parent, position, size, sprite);
    // The label is 16 narrower and 8 lower than the button and raised by 4, which leaves the spare
    // height at the bottom. On a 200x80 button it is 184x72 and spans y from -32 to 40, level with
    // the top edge.
    Rimmed(Label("Label", &button.gameObject(), {0, 4}, size - glm::vec2(16, 8), text, fontSize, Palette::white));
    return button;
}

// The order of creation is the order of the children, so the background has to be made before the
// fill area: it is child 0 and is drawn behind the fill.
bb::Slider& UiKit::Bar(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                       glm::vec4 back, glm::vec4 fill, const std::string& backSprite,
                       const std::string& fillSprite) const {
    bb::GameObject* root = Node(name, parent, position, size);
    bb::GameObject* background = Stretch("Background", root);
    auto& backImage = background->AddComponent<bb::Image>();
    backImage.SetColor(back);
    SetSprite(backImage, backSprite);
    bb::GameObject* area = Stretch("Fill Area", root);
    bb::GameObject* fillNode = Stretch("Fill", area);
    auto& fillImage = fillNode->AddComponent<bb::Image>();
    fillImage.SetColor(fill);
    SetSprite(fillImage, fillSprite);
    auto& slider = root->AddComponent<bb::Slider>();
    // The slider drives the fill's rectangle, which exists because Stretch gives its nodes a
    // RectTransform.
    slider.SetFillRect(&bb::RectTransform::Of(*fillNode));
    slider.SetTargetGraphic(&fillImage);
    // A bar that only shows keeps its colours: no disabled tint.
    bb::Selectable::Colors colours;
    colours.disabled = glm::vec4(1.0f);
    slider.SetColors(colours);
    slider.SetInteractable(false);
    return slider;
}

bb::GameObject* UiKit::Pin(bb::GameObject* node, glm::vec2 anchor) {
    auto& rect = bb::RectTransform::Of(*node);
    // The position has to be read before the anchors change. A node at {-300, 580} pinned to {0,
    // 1} gives {-300, 580} - {-360, 640} = {60, -60}, the same spot measured from the top-left
    // corner. The sum assumes centre anchors and a parent of 720x1280, so pinning a node a second
    // time would move it.
    const glm::vec2 at = rect.AnchoredPosition() - (anchor - glm::vec2(0.5f)) * kReference;
    rect.SetAnchors(anchor, anchor);
    rect.SetAnchoredPosition(at);
    return node;
}
