/*
 * Places a label's lines in its rectangle and adds them to the draw list. Layout breaks the text,
 * drops lines that do not fit and computes a box for each line from the alignment; Emit then cuts
 * the text by the byte ranges it gets back.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/Utf8.h"

#include <cmath>

#include <glm/common.hpp>

namespace bb {

Text::Text() {
    SetColor({0.196f, 0.196f, 0.196f, 1.0f});
}

void Text::SetText(std::string_view utf8) {
    text_ = Utf8::Sanitize(utf8);
}

std::vector<Text::LaidLine> Text::Layout(const TextMeasurer& measurer) const {
    return Layout(text_, measurer);
}

std::vector<Text::LaidLine> Text::Layout(std::string_view text, const TextMeasurer& measurer) const {
    const UiRect rect = rectTransform().LocalRect();
    // BreakLines takes a width of zero as no wrapping, so a collapsed rectangle passes a tiny
    // positive width instead.
    const float wrapWidth = horizontal_ == HorizontalOverflow::Wrap ? std::max(rect.size.x, 1e-3f) : 0.0f;
    auto lines = TextLayout::BreakLines(text, fontSize_, wrapWidth, measurer);
    const float lineHeight = measurer.LineHeight(fontSize_) * lineSpacing_;
    if (vertical_ == VerticalOverflow::Truncate && lineHeight > 0) {
        // A height of 40 fits two lines of 16. The small addition keeps an exact multiple, such as
        // 48, from losing a line to rounding.
        const auto fit = static_cast<size_t>(std::max(0.0f, std::floor(rect.size.y / lineHeight + 1e-4f)));
        if (lines.size() > fit) lines.resize(fit);
    }
    const float total = lineHeight * static_cast<float>(lines.size());
    // The anchors are numbered row by row in threes: MiddleRight is 5, which gives column 2 and
    // row 1.
    const int column = static_cast<int>(alignment_) % 3;
    const int row = static_cast<int>(alignment_) / 3;
    float top = rect.Max().y;
    if (row == 1) top = rect.Center().y + total * 0.5f;
    if (row == 2) top = rect.min.y + total;

    std::vector<LaidLine> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const float width = lines[i].width;
        float x = rect.min.x;
        if (column == 1) x = rect.Center().x - width * 0.5f;
        if (column == 2) x = rect.Max().x - width;
        // A box is stored by its lower edge: with top at 100 and lines of 16, the first has y 84
        // and the second 68.
        const float y = top - lineHeight * static_cast<float>(i + 1);
        out.push_back({lines[i].begin, lines[i].end, UiRect{{x, y}, {width, lineHeight}}});
    }
    return out;
}

void Text::Emit(UiDrawContext& context) const {
    const glm::vec4 colour = DrawColour(context.groupAlpha);
    if (colour.a <= 0 || text_.empty()) return;
    glm::vec4 outline = glm::clamp(outlineColor_, 0.0f, 1.0f);
    outline.a *= colour.a;
    for (const auto& line : Layout(context.measurer)) {
        // A blank line draws nothing, but its height already counted in Layout.
        if (line.end == line.begin) continue;
        context.AddText(text_.substr(line.begin, line.end - line.begin), fontSize_, colour, line.box, alignment_);
        if (outlineWidth_ > 0 && outline.a > 0) {
            // AddText has just appended this line's run, so it is the last one.
            context.list.texts.back().outlineColour = outline;
            context.list.texts.back().outlineWidth = outlineWidth_;
        }
    }
}

} // namespace bb
