#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiKey.h"

#include <string>
#include <string_view>

namespace bb {

class Graphic;
class Text;
struct UiDrawContext;

// A single-line text field. A pointer down on it takes the keyboard focus; typed text, IME
// composition and editing keys then come to it through the UI system. The edit ends on Enter, on
// Escape (which restores the text the edit began with) and when the focus goes elsewhere (a
// pointer down anywhere else, the field hidden); each end tells onEndEdit once.
//
// The text is always well-formed UTF-8 of one line: bad bytes become U+FFFD, control characters
// and line breaks are dropped. The character limit counts code points, so a cut never splits a
// character's bytes (it may split a sequence of joined emoji).
class InputField : public Selectable {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string_view utf8);
    void SetTextWithoutNotify(std::string_view utf8);
    // 0 for no limit. Lowering it cuts the text.
    int CharacterLimit() const { return limit_; }
    void SetCharacterLimit(int limit);

    // The label that shows the text, and the graphic shown instead while the field is empty.
    Text* TextComponent() const { return textComponent_; }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_; }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // In code points from the start of the text.
    size_t CaretPosition() const { return caret_; }
    void SetCaretPosition(size_t codePoint);
    // Text the IME is composing at the caret: shown, not yet part of the text.
    const std::string& Composition() const { return composition_; }

    // From the UI system while focused.
    void InsertText(std::string_view utf8);
    void SetComposition(std::string_view utf8, int cursor);
    void PressKey(UiKey key);
    // The UI system moves the focus; these run on the change.
    void FocusGained();
    void FocusLost();

    // Caret and composition underline over the text component.
    void EmitCaret(UiDrawContext& context) const;

    void OnCreate() override;
    void OnHide() override;
    void OnPointerDown(const PointerEvent& e) override;
    void Forget(const GameObject& object) override;

private:
    static std::string Clean(std::string_view utf8);
    std::string Limited(std::string_view clean) const;
    void Replace(std::string text, bool notify);
    void Refresh();
    // What the label shows (the text with the composition at the caret, scrolled so the caret
    // stays inside the field) and the byte range of the caret and composition in it.
    struct Shown {
        std::string text;
        size_t caretByte = 0;
        size_t compositionBegin = 0;
        size_t compositionEnd = 0;
    };
    Shown Display() const;

    std::string text_;
    std::string original_; // the text when the edit began, for Escape
    std::string composition_;
    size_t compositionCursor_ = 0; // code points into the composition
    size_t caret_ = 0;
    int limit_ = 0;
    bool focused_ = false;
    Text* textComponent_ = nullptr;
    Graphic* placeholder_ = nullptr;
};

} // namespace bb
