/*
 * Sends taps, typed text, keys and IME compositions to an input field and checks its text, its
 * label, its focus and the events it raises. The fixture builds a canvas with one field, and its
 * listeners append to vectors, so a test can check how often and in what order things were
 * reported. Focus, Type and Key each post input and step a frame, because the checks read the
 * state after that input has been handled. Tests that post directly to the UI do so to put several
 * events into one frame.
 */
#include "UiTestKit.h"

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

using namespace bb;
using Kind = PointerEvent::Kind;

namespace {

// A name field as the start screen has one: the field's image, a label child and a placeholder.
struct Field {
    InputField* field;
    Text* label;
    Text* placeholder;
    // One entry per listener call, so an edit that ended twice shows up as two entries.
    std::vector<std::string> ended;
    std::vector<std::string> changed;
};

} // namespace

class InputFieldTest : public UiTest {
public:
    void SetUp() override {
        // SetUp is also called by hand in the middle of a test, so the pointers and logs of the
        // tree before must be cleared.
        name = Field{};
        textInput.clear();
        canvas = NewCanvas("Canvas");
        auto* o = Box("Name", canvas, {0, 0}, {400, 60});
        o->AddComponent<Image>();
        name.field = &o->AddComponent<InputField>();
        name.label = &Box("Text", o, {0, 0}, {380, 50})->AddComponent<Text>();
        name.placeholder = &Box("Placeholder", o, {0, 0}, {380, 50})->AddComponent<Text>();
        name.placeholder->SetText("Enter name...");
        name.field->SetTextComponent(name.label);
        name.field->SetPlaceholder(name.placeholder);
        name.field->onEndEdit.AddListener([this](const std::string& s) { name.ended.push_back(s); });
        name.field->onValueChanged.AddListener([this](const std::string& s) { name.changed.push_back(s); });
        ui.SetTextInputListener([this](bool on) { textInput.push_back(on); });
    }

    // The listeners write into this fixture, which goes before the engine does: end the edits first.
    void TearDown() override {
        // Loops over a copy, since destroying a root changes the engine's own list.
        for (auto* root : std::vector<GameObject*>(engine.Roots()))
            engine.Destroy(root);
        // Removed only after the roots are gone: an edit that ends with its field still reports to
        // this listener.
        ui.SetTextInputListener(nullptr);
    }

    // Focus comes from a real tap on the field's centre, so a field that refuses taps stays
    // without focus here.
    void Focus() { TapAndStep(CentreOf(&name.field->gameObject())); }
    void Type(const std::string& s) {
        ui.PostText(s);
        Frame();
    }
    void Key(UiKey k) {
        ui.PostKey(k);
        Frame();
    }

    GameObject* canvas = nullptr;
    Field name;
    std::vector<bool> textInput;
};

TEST_F(InputFieldTest, TheLimitCountsCharactersNotBytes) {
    struct Case {
        const char* name;
        int limit;
        std::vector<std::string> typed;
        std::string expected;
    };
    // A character is one code point. The thumb with a skin tone is two of them and fills a limit
    // of 2, so the plain thumb after it is refused. Text that fits only in part is cut, not
    // rejected: with 玩家 in place and a limit of 4, 名字 of 名字很长 still goes in.
    const Case cases[] = {
        {"accents", 5, {"héllo wörld"}, "héllo"},
        {"Chinese", 4, {"玩家", "名字很长"}, "玩家名字"},
        {"emoji", 3, {"😀😀", "😀😀"}, "😀😀😀"},
        {"emoji with skin tone", 2, {"👍🏽👍"}, "👍🏽"},
        {"mixed one at a time", 3, {"a", "é", "中", "😀"}, "aé中"},
        {"no limit", 0, {"a very long name that goes on and on"}, "a very long name that goes on and on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        name.field->SetText("");
        name.field->SetCharacterLimit(c.limit);
        Focus();
        for (const auto& t : c.typed)
            Type(t);
        EXPECT_EQ(name.field->GetText(), c.expected);
        EXPECT_EQ(Utf8::Sanitize(name.field->GetText()), name.field->GetText()); // never a cut sequence
        // Ends the edit, so the next case starts with a new focus instead of typing on in this
        // one.
        Key(UiKey::Enter);
    }
}

TEST_F(InputFieldTest, ImeCompositionShowsAtTheCaretAndCommitsWithinTheLimit) {
    name.field->SetCharacterLimit(4);
    Focus();
    Type("ab");
    ui.PostComposition("zhong", 5);
    Frame();
    EXPECT_EQ(name.field->GetText(), "ab");
    // The label shows seven characters although the limit is 4: a composition counts only once it
    // is committed.
    EXPECT_EQ(name.label->GetText(), "abzhong");
    EXPECT_FALSE(name.placeholder->Enabled());

    // The composition is the IME's: a backspace edits it there, not the text.
    Key(UiKey::Backspace);
    EXPECT_EQ(name.field->GetText(), "ab");

    ui.PostComposition("中文字", 3);
    // Posted in the same frame as the composition it replaces. Two characters are in place, so
    // only two of these three fit, and the composition is gone afterwards.
    ui.PostText("中文字");
    Frame();
    EXPECT_EQ(name.field->GetText(), "ab中文");
    EXPECT_EQ(name.label->GetText(), "ab中文");
    EXPECT_TRUE(name.field->Composition().empty());

    // Typing in the middle: the caret moves by characters.
    Key(UiKey::Home);
    Key(UiKey::Right);
    // The text already has four characters, so the limit must go before anything can be inserted.
    // The caret stands after "a", at 1.
    name.field->SetCharacterLimit(0);
    Type("😀");
    EXPECT_EQ(name.field->GetText(), "a😀b中文");
    Key(UiKey::Backspace); // removes the whole emoji
    EXPECT_EQ(name.field->GetText(), "ab中文");
    Key(UiKey::End);
    Key(UiKey::Backspace);
    EXPECT_EQ(name.field->GetText(), "ab中");
}

TEST_F(InputFieldTest, BadBytesAndLineBreaksNeverReachTheText) {
    Focus();
    // The literal is split because a hex escape takes in every hex digit after it: without the
    // break the b would become part of \xfe.
    Type(std::string("a\xff\xfe") + "b\nc\td\r" + "\xe4\xb8"); // stray bytes and a cut-off sequence
    // Each stray byte becomes one replacement character (EF BF BD), the cut-off pair at the end
    // becomes two, and line breaks and the tab are dropped. This literal is split before its b for
    // the same reason.
    EXPECT_EQ(name.field->GetText(), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                     "bcd\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8::Sanitize(name.field->GetText()), name.field->GetText());
    name.field->SetText("line1\nline2");
    EXPECT_EQ(name.field->GetText(), "line1line2");
}

TEST_F(InputFieldTest, EnterEndsTheEditOnce) {
    Focus();
    EXPECT_TRUE(name.field->IsFocused());
    EXPECT_EQ(textInput, std::vector<bool>{true});
    Type("Bob");
    Key(UiKey::Enter);
    EXPECT_EQ(name.ended, std::vector<std::string>{"Bob"});
    EXPECT_FALSE(name.field->IsFocused());
    EXPECT_EQ(textInput, (std::vector<bool>{true, false}));
    // Typing after the edit ended goes nowhere; a second Enter ends nothing.
    Type("xyz");
    Key(UiKey::Enter);
    EXPECT_EQ(name.field->GetText(), "Bob");
    EXPECT_EQ(name.ended.size(), 1u);
    // One entry, since "Bob" arrived as one piece of text; neither Enter nor the typing after it
    // counts as a change.
    EXPECT_EQ(name.changed, std::vector<std::string>{"Bob"});
}

TEST_F(InputFieldTest, LosingTheFocusEndsTheEdit) {
    struct Case {
        const char* name;
        std::function<void(InputFieldTest&)> leave;
    };
    const Case cases[] = {
        {"tap on the board",
         [](InputFieldTest& t) {
             t.TapAndStep({360, 100});
         }},
        {"tap on a button",
         [](InputFieldTest& t) {
             t.NewButton("Start", t.canvas, {0, -400}, {200, 80});
             // The button is 400 units below the canvas centre at y = 640, so the tap goes to
             // 1040: window y grows downwards, canvas y upwards.
             t.TapAndStep({360, 1040});
             EXPECT_EQ(t.clicks, std::vector<std::string>{"Start"});
         }},
        {"field hidden", [](InputFieldTest& t) { t.name.field->gameObject().SetActive(false); }},
        {"field removed", [](InputFieldTest& t) { t.engine.Destroy(&t.name.field->gameObject()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous tree while its listeners are still in place, then builds a fresh one
        // for this case.
        for (auto* root : std::vector<GameObject*>(engine.Roots()))
            engine.Destroy(root);
        SetUp();
        Focus();
        ui.PostText("Ann");
        ui.PostComposition("hao", 3); // an unfinished composition is dropped, not committed
        Frame();
        c.leave(*this);
        // Hiding and destroying are not followed by a frame, so in those cases the edit has to end
        // within the call itself.
        EXPECT_EQ(name.ended, std::vector<std::string>{"Ann"});
        EXPECT_EQ(ui.Focused(), nullptr);
        EXPECT_EQ(textInput.back(), false);
        clicks.clear();
    }
}

TEST_F(InputFieldTest, EscapeRestoresTheTextOfTheEditsStart) {
    name.field->SetText("Player");
    Focus();
    Key(UiKey::Backspace);
    Type("X");
    EXPECT_EQ(name.field->GetText(), "PlayeX");
    Key(UiKey::Escape);
    EXPECT_EQ(name.field->GetText(), "Player");
    // The end event carries the restored text; listeners never get "PlayeX" as a final value.
    EXPECT_EQ(name.ended, std::vector<std::string>{"Player"});
}

TEST_F(InputFieldTest, AFieldThatIsNotInteractableTakesNoFocus) {
    name.field->SetInteractable(false);
    Focus();
    EXPECT_FALSE(name.field->IsFocused());
    Type("x");
    EXPECT_EQ(name.field->GetText(), "");
    EXPECT_TRUE(name.placeholder->Enabled());

    // Focus moves straight from one field to another: the first ends its edit.
    name.field->SetInteractable(true);
    auto* o = Box("Other", canvas, {0, -300}, {400, 60});
    o->AddComponent<Image>();
    auto& other = o->AddComponent<InputField>();
    Focus();
    Type("A");
    TapAndStep(CentreOf(o));
    // The field that lost the focus reports its end although it was neither hidden nor confirmed
    // with Enter.
    EXPECT_EQ(name.ended, std::vector<std::string>{"A"});
    EXPECT_EQ(ui.Focused(), &other);
    Type("B");
    EXPECT_EQ(other.GetText(), "B");
}

TEST_F(InputFieldTest, TheFocusedFieldDrawsACaretAfterTheText) {
    name.label->SetFontSize(20);
    Focus();
    Type("abc");
    UiDrawList list;
    ui.BuildDrawList(list);
    // Field image, then the label's run, then the caret bar (time 0.04 s: in its shown half).
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, "abc");
    ASSERT_EQ(list.items.back().kind, UiDrawItem::Kind::Quad);
    const UiQuad& caret = list.quads[list.items.back().index];
    EXPECT_NEAR(caret.position[0].x, list.texts[0].rect.Max().x, 1e-3f);

    // Text wider than the field scrolls so the caret stays inside it.
    Type(std::string(100, 'w'));
    // The same list is used again, and the count of one run below expects it to be refilled, not
    // appended to.
    ui.BuildDrawList(list);
    const UiRect field = ui.ScreenRect(name.label->gameObject());
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_LE(list.texts[0].rect.size.x, field.size.x + 1e-3f);
    EXPECT_EQ(list.texts[0].text.back(), 'w');
    // Scrolling only limits what is drawn: the text keeps all 3 + 100 characters.
    EXPECT_EQ(name.field->GetText().size(), 103u);
}

TEST_F(InputFieldTest, TheWindowsInputChannelsReachTheField) {
    PointerInput pointer;
    TextInput text;
    ui.Connect(pointer, &text);
    const glm::vec2 at = CentreOf(&name.field->gameObject());
    pointer.Dispatch({Kind::Down, at, 0});
    pointer.Dispatch({Kind::Up, at, 0});
    Frame();
    EXPECT_TRUE(text.Active());
    text.Dispatch({TextInputEvent::Kind::Composition, "ni", 2});
    Frame();
    EXPECT_EQ(name.label->GetText(), "ni");
    text.Dispatch({TextInputEvent::Kind::Commit, "你"});
    // Handled in the order posted, so the commit is in the text before Enter ends the edit in the
    // same frame.
    text.Dispatch({TextInputEvent::Kind::Key, {}, 0, UiKey::Enter});
    Frame();
    EXPECT_EQ(name.ended, std::vector<std::string>{"你"});
    EXPECT_FALSE(text.Active());
    // Both channels are locals of this test, so the UI has to let go of them before they go out of
    // scope.
    ui.Disconnect();
    EXPECT_EQ(pointer.ListenerCount(), 0u);
    EXPECT_EQ(text.ListenerCount(), 0u);
}
