#pragma once
// One hidden window for the whole test or benchmark program (opening one per test costs more than
// the tests); each test gets a fresh engine and renderer on it.
#include "engine/platform/Window.h"

#include <memory>
#include <string>

namespace testsupport {

// The program's window, opened with `options` (made hidden) on the first call; later calls get the
// same one whatever they ask. Null when it cannot be opened, with the reason in `whyNot`.
inline bb::Window* SharedHiddenWindow(bb::WindowOptions options, std::string* whyNot = nullptr) {
    static std::unique_ptr<bb::Window> window;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        options.hidden = true;
        try {
            window = std::make_unique<bb::Window>(options);
        } catch (const bb::WindowError& e) {
            failure = e.what();
        }
    }
    if (whyNot) *whyNot = failure;
    return window.get();
}

} // namespace testsupport
