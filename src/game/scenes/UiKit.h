#pragma once
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>
#include <string>

namespace bb {
class Button;
class Engine;
class GameObject;
class Image;
class Slider;
class Text;
} // namespace bb

// Builds the screens' widgets: rectangles in canvas units of the 720x1280 portrait reference
// (origin at the parent's centre unless anchored otherwise), in one palette, with sprites from
// "Brawlbox/ScenesUI/UI/". Texts that are scene content come in the scene's language.
class UiKit {
public:
    static constexpr const char* kSpriteFolder = "Brawlbox/ScenesUI/UI/";

    // The palette, shared with the sprites' sources.
    struct Palette {
        static constexpr glm::vec4 ink{0.122f, 0.165f, 0.267f, 1.0f}; // #1F2A44
        static constexpr glm::vec4 cream{1.0f, 0.965f, 0.878f, 1.0f}; // #FFF6E0
        static constexpr glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr glm::vec4 gold{1.0f, 0.824f, 0.247f, 1.0f};     // #FFD23F
        static constexpr glm::vec4 green{0.357f, 0.820f, 0.420f, 1.0f};  // #5BD16B
        static constexpr glm::vec4 orange{1.0f, 0.651f, 0.169f, 1.0f};   // #FFA62B
        static constexpr glm::vec4 purple{0.608f, 0.420f, 1.0f, 1.0f};   // #9B6BFF
        static constexpr glm::vec4 sky{0.310f, 0.765f, 0.969f, 1.0f};    // #4FC3F7
        static constexpr glm::vec4 red{1.0f, 0.353f, 0.373f, 1.0f};      // #FF5A5F
        static constexpr glm::vec4 shade{0.059f, 0.082f, 0.149f, 0.62f}; // dimming behind panels
        static constexpr glm::vec4 clear{0.0f, 0.0f, 0.0f, 0.0f};
    };

    UiKit(bb::Engine& engine, bool chinese) : engine_(engine), chinese_(chinese) {}
    bb::Engine& engine() const { return engine_; }
    bool Chinese() const { return chinese_; }
    // Scene content in the scene's language.
    const char* Say(const char* english, const char* chinese) const { return chinese_ ? chinese : english; }

    // A rectangle centred on its parent's centre, offset by `position`.
    bb::GameObject* Node(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size) const;
    bb::GameObject* Anchored(const std::string& name, bb::GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                             glm::vec2 pivot, glm::vec2 position, glm::vec2 sizeDelta) const;
    // Re-anchors a node laid out against its parent's centre at the reference size to a point of the
    // parent's rectangle (fractions: {0, 1} the top-left corner, {0.5, 0} the bottom edge's middle),
    // keeping where it stands at the reference size. In other window shapes it then keeps its
    // distance to that edge or corner instead of to the centre.
    static bb::GameObject* Pin(bb::GameObject* node, glm::vec2 anchor);
    // A light label on a bright card or button gets an ink rim: white on sky, green, orange or
    // purple reaches only 2:1 to 3.5:1, white on its own rim 14:1, and the card keeps its colour.
    static bb::Text& Rimmed(bb::Text& label);
    static constexpr float kRim = 0.08f; // of the line height
    static constexpr glm::vec2 kReference{720, 1280};
    static constexpr glm::vec2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0};

    // Covers its parent.
    bb::GameObject* Stretch(const std::string& name, bb::GameObject* parent) const;

    // `sprite` is a name under the sprite folder, or a full resource path ("Brawlbox/...").
    // Sprites with borders are drawn sliced. An image without a sprite is a flat colour.
    bb::Image& Image(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                     glm::vec4 colour, const std::string& sprite = "") const;
    bb::Text& Label(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                    const std::string& text, float fontSize, glm::vec4 colour,
                    bb::TextAnchor alignment = bb::TextAnchor::MiddleCenter) const;
    bb::Button& Button(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                       const std::string& sprite, glm::vec4 colour = Palette::white) const;
    // A button with a word on it, drawn on a coloured sprite button.
    bb::Button& TextButton(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size,
                           const std::string& text, float fontSize, const std::string& sprite) const;
    // A left-to-right bar: child 0 the background image, child 1 the fill area whose child 0 is the
    // fill image. Not interactive.
    bb::Slider& Bar(const std::string& name, bb::GameObject* parent, glm::vec2 position, glm::vec2 size, glm::vec4 back,
                    glm::vec4 fill, const std::string& backSprite = "", const std::string& fillSprite = "") const;
    // The game's title art (the name in gold between two dice, in the scene's language), `width`
    // wide at its own proportions. Shared by the splash and the start screen.
    bb::Image& TitleArt(const std::string& name, bb::GameObject* parent, glm::vec2 position, float width) const;
    static constexpr glm::vec2 kTitleArtSize{610, 144};
    // Loads the sprite (as Image does); returns whether it was found.
    bool SetSprite(bb::Image& image, const std::string& sprite) const;
    static std::string SpritePath(const std::string& sprite);

private:
    bb::Engine& engine_;
    bool chinese_;
};
