/*
 * Edits one line of UTF-8 text and keeps the label, placeholder and caret in step with it. Text
 * changes meet in Replace, which stores the text, clamps the caret, refreshes the label and only
 * then notifies; caret and composition changes call Refresh directly. Activating or deactivating
 * asks the UI system to move the focus when there is one, and otherwise runs FocusGained or
 * FocusLost here. Display works out the visible text for both Refresh and EmitCaret, so label and
 * caret are measured on the same string.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace bb {

std::string InputField::Clean(std::string_view utf8) {
    const std::string valid = Utf8::Sanitize(utf8);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size();) {
        const size_t at = i;
        const char32_t cp = Utf8::Next(valid, i);
        // Covers the control characters below space, DEL and the range after it, and the Unicode
        // line and paragraph separators. "a\nb" becomes "ab", not "a b".
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
        // Next has moved i past the code point, so the bytes from at to i are its whole encoding.
        if (!control) out.append(valid, at, i - at);
    }
    return out;
}

std::string InputField::Limited(std::string_view clean) const {
    if (limit_ <= 0) return std::string(clean);
    return std::string(Utf8::Truncate(clean, static_cast<size_t>(limit_)));
}

void InputField::SetText(std::string_view utf8) {
    Replace(Limited(Clean(utf8)), true);
}

void InputField::SetTextWithoutNotify(std::string_view utf8) {
    Replace(Limited(Clean(utf8)), false);
}

void InputField::SetCharacterLimit(int limit) {
    limit_ = std::max(0, limit);
    // The stored text is clean already, so cutting it is enough. Raising the limit leaves it equal
    // and notifies nobody.
    Replace(Limited(text_), true);
}

// Listeners run last, so they see the new text, caret and label, and may set the text again. A
// caret at 5 moves to 3 when the new text has three code points.
void InputField::Replace(std::string text, bool notify) {
    const bool changed = text != text_;
    text_ = std::move(text);
    caret_ = std::min(caret_, Utf8::CodePointCount(text_));
    Refresh();
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    if (textComponent_) {
        // The field scrolls its one line itself; the label must neither wrap nor drop it.
        textComponent_->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
        textComponent_->SetVerticalOverflow(Text::VerticalOverflow::Overflow);
    }
    Refresh();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    Refresh();
}

void InputField::SetCaretPosition(size_t codePoint) {
    caret_ = std::min(codePoint, Utf8::CodePointCount(text_));
    Refresh();
}

void InputField::ActivateInputField() {
    if (focused_) return;
    if (ui()) {
        ui()->SetFocus(this);
    } else {
        // Without a UI system the field takes the focus by itself.
        FocusGained();
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Clears the system's focus only when this field holds it; otherwise another element would
    // lose it.
    if (ui() && ui()->Focused() == this) {
        ui()->SetFocus(nullptr);
    } else {
        FocusLost();
    }
}

void InputField::FocusGained() {
    // A repeated call must not overwrite original_ with half-edited text, or Escape would restore
    // the wrong one.
    if (focused_) return;
    focused_ = true;
    original_ = text_;
    caret_ = Utf8::CodePointCount(text_);
    composition_.clear();
    Refresh();
}

void InputField::FocusLost() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a listener that deactivates the field again returns at
    // once and the end is told once.
    focused_ = false;
    // An unfinished composition is dropped, not added to the text.
    composition_.clear();
    Refresh();
    onEndEdit.Invoke(text_);
}

void InputField::InsertText(std::string_view utf8) {
    composition_.clear();
    std::string add = Clean(utf8);
    if (limit_ > 0) {
        const size_t have = Utf8::CodePointCount(text_);
        // The comparison keeps the unsigned subtraction from wrapping. With a limit of 10 and 8
        // code points present, room is 2 and "abc" goes in as "ab".
        const size_t room = have < static_cast<size_t>(limit_) ? static_cast<size_t>(limit_) - have : 0;
        add = std::string(Utf8::Truncate(add, room));
    }
    // The label may still show the composition cleared above, so it is refreshed even when nothing
    // is inserted.
    if (add.empty()) return Refresh();
    std::string next = text_;
    next.insert(Utf8::ByteOffset(text_, caret_), add);
    // Moves after the byte offset was taken from the old caret, and before Replace, whose clamp
    // and listeners need the new position.
    caret_ += Utf8::CodePointCount(add);
    Replace(std::move(next), true);
}

void InputField::SetComposition(std::string_view utf8, int cursor) {
    composition_ = Clean(utf8);
    // A negative cursor becomes 0 before the cast, which would otherwise turn it into a huge value
    // and put it at the end.
    compositionCursor_ =
        std::clamp<size_t>(cursor < 0 ? 0 : static_cast<size_t>(cursor), 0, Utf8::CodePointCount(composition_));
    Refresh();
}

void InputField::PressKey(UiKey key) {
    const size_t count = Utf8::CodePointCount(text_);
    switch (key) {
    case UiKey::Enter:
        DeactivateInputField();
        return;
    case UiKey::Escape:
        // Restored before the edit ends, so onEndEdit reports the original text.
        Replace(original_, true);
        DeactivateInputField();
        return;
    case UiKey::Backspace:
    case UiKey::Delete: {
        if (!composition_.empty()) return; // the IME edits its own composition
        const bool back = key == UiKey::Backspace;
        if (back ? caret_ == 0 : caret_ >= count) return;
        // The caret counts code points but erase needs bytes. In "aé" with the caret at 2,
        // Backspace gets from = 1 and to = 3 and removes both bytes of the last character.
        const size_t from = Utf8::ByteOffset(text_, back ? caret_ - 1 : caret_);
        const size_t to = Utf8::ByteOffset(text_, back ? caret_ : caret_ + 1);
        // Replace only clamps the caret, so a caret in the middle of the text has to step back
        // here.
        if (back) --caret_;
        std::string next = text_;
        next.erase(from, to - from);
        Replace(std::move(next), true);
        return;
    }
    case UiKey::Left:
        caret_ = caret_ > 0 ? caret_ - 1 : 0;
        break;
    case UiKey::Right:
        caret_ = std::min(caret_ + 1, count);
        break;
    case UiKey::Home:
        caret_ = 0;
        break;
    case UiKey::End:
        caret_ = count;
        break;
    }
    // Moving the caret can scroll the visible part, so the label is rebuilt though the text is
    // unchanged.
    Refresh();
}

// Offsets are bytes into the combined string. Text "abc" with the caret at 1 and composition "xy"
// with its cursor at 1 gives "axybc", caretByte 2 and the composition at 1 to 3.
InputField::Shown InputField::Display() const {
    Shown s;
    const size_t caretAt = Utf8::ByteOffset(text_, caret_);
    s.text = text_;
    s.text.insert(caretAt, composition_);
    s.caretByte = caretAt + Utf8::ByteOffset(composition_, compositionCursor_);
    s.compositionEnd = caretAt + composition_.size();
    s.compositionBegin = caretAt;
    if (!textComponent_ || !ui()) return s;

    // Scroll: drop leading characters until the caret and the composition fit, then show as much
    // of the rest as fits.
    const TextMeasurer& m = ui()->Measurer();
    const float size = textComponent_->FontSize();
    const float width = textComponent_->rectTransform().LocalRect().size.x;
    if (m.Width(s.text, size) <= width) return s;
    const size_t keep = std::max(s.caretByte, s.compositionEnd);
    size_t start = 0;
    // Steps by whole code points so the cut never splits one. With room for five equal characters
    // out of eight and the caret at the end, start stops at 3; with the caret at 2, start stays 0
    // and the loop below extends end to 5.
    while (start < keep && m.Width(std::string_view(s.text).substr(start, keep - start), size) > width)
        Utf8::Next(s.text, start);
    size_t end = keep;
    for (size_t next = end; next < s.text.size();) {
        Utf8::Next(s.text, next);
        if (m.Width(std::string_view(s.text).substr(start, next - start), size) > width) break;
        end = next;
    }
    s.text = s.text.substr(start, end - start);
    s.caretByte -= start;
    // A composition wider than the field loses its head to the scroll, so its visible part begins
    // at byte 0.
    s.compositionBegin = s.compositionBegin >= start ? s.compositionBegin - start : 0;
    s.compositionEnd -= start;
    return s;
}

void InputField::Refresh() {
    // A composition counts as content, so the placeholder goes away with the first composed
    // character.
    const bool empty = text_.empty() && composition_.empty();
    if (textComponent_) textComponent_->SetText(Display().text);
    if (placeholder_) placeholder_->SetEnabled(empty);
}

void InputField::EmitCaret(UiDrawContext& context) const {
    if (!focused_ || !textComponent_ || !textComponent_->IsActiveAndEnabled()) return;
    const Shown s = Display();
    const auto lines = textComponent_->Layout(s.text, context.measurer);
    if (lines.empty()) return;
    const auto& line = lines.front();
    const float size = textComponent_->FontSize();
    const glm::vec4 colour = textComponent_->DrawColour(context.groupAlpha);
    const auto xAt = [&](size_t byte) {
        // Keeps the start of the measured piece at or before byte, so its length cannot wrap below
        // zero.
        const size_t from = std::min(line.begin, byte);
        return line.box.min.x + context.measurer.Width(std::string_view(s.text).substr(from, byte - from), size);
    };
    const auto bar = [&](float x0, float x1, float y0, float y1) {
        context.AddQuad({glm::vec2{x0, y1}, glm::vec2{x1, y1}, glm::vec2{x1, y0}, glm::vec2{x0, y0}},
                        {glm::vec2{0, 0}, glm::vec2{1, 0}, glm::vec2{1, 1}, glm::vec2{0, 1}}, colour, {});
    };
    // A font size of 28 gives a bar 2 units thick; sizes under 14 stay at 1.
    const float thickness = std::max(1.0f, size / 14.0f);
    if (s.compositionEnd > s.compositionBegin)
        bar(xAt(s.compositionBegin), xAt(s.compositionEnd), line.box.min.y, line.box.min.y + thickness);
    // Blinks once a second: shown in the first half.
    if (std::fmod(context.time, 1.0) < 0.5) {
        const float x = xAt(s.caretByte);
        bar(x, x + thickness, line.box.min.y, line.box.Max().y);
    }
}

void InputField::OnCreate() {
    Selectable::OnCreate();
    Refresh();
}

void InputField::OnHide() {
    Selectable::OnHide();
    DeactivateInputField();
}

void InputField::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // A field that is already focused returns early from this call, so another press moves neither
    // the caret nor the text kept for Escape.
    if (IsInteractable()) ActivateInputField();
}

void InputField::Forget(const GameObject& object) {
    Selectable::Forget(object);
    // The component pointers are not owned; they are dropped here so later refreshes do not reach
    // into the forgotten object.
    if (textComponent_ && &textComponent_->gameObject() == &object) textComponent_ = nullptr;
    if (placeholder_ && &placeholder_->gameObject() == &object) placeholder_ = nullptr;
}

} // namespace bb
