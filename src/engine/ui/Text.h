#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

#include <string>
#include <vector>

namespace bb {

class TextMeasurer;

// A label: UTF-8 text in one font at a size in canvas units, aligned in its rectangle.
class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    Text();

    const std::string& GetText() const { return text_; }
    // Malformed UTF-8 is stored with U+FFFD in place of the bad bytes.
    void SetText(std::string_view utf8);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size > 0 ? size : 0; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    HorizontalOverflow HorizontalMode() const { return horizontal_; }
    void SetHorizontalOverflow(HorizontalOverflow h) { horizontal_ = h; }
    VerticalOverflow VerticalMode() const { return vertical_; }
    void SetVerticalOverflow(VerticalOverflow v) { vertical_ = v; }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    // A rim around the glyphs in this colour, `width` a fraction of the line height (0: none), so
    // a light label reads on a bright button of any colour. It fades with the text.
    glm::vec4 OutlineColor() const { return outlineColor_; }
    float OutlineWidth() const { return outlineWidth_; }
    void SetOutline(glm::vec4 color, float width) {
        outlineColor_ = color;
        outlineWidth_ = width > 0 ? width : 0;
    }

    // A line as it is drawn: its bytes of the text and its box in local space.
    struct LaidLine {
        size_t begin = 0;
        size_t end = 0;
        UiRect box;
    };
    // The lines that are drawn (truncation drops those that do not fit the rectangle's height).
    std::vector<LaidLine> Layout(const TextMeasurer& measurer) const;
    // Lays out any string with this label's settings, as the input field needs for its caret.
    std::vector<LaidLine> Layout(std::string_view text, const TextMeasurer& measurer) const;

    void Emit(UiDrawContext& context) const override;

private:
    std::string text_;
    float fontSize_ = 14.0f;
    float lineSpacing_ = 1.0f;
    glm::vec4 outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth_ = 0.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow horizontal_ = HorizontalOverflow::Wrap;
    VerticalOverflow vertical_ = VerticalOverflow::Truncate;
};

} // namespace bb
