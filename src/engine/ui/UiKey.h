#pragma once
#include "engine/core/PointerEvent.h"

namespace bb {

// Editing keys the focused input field reacts to (typed characters arrive as text, not keys):
// the keys of the text-input channel, so the window's events need no translation.
using UiKey = TextInputEvent::Key;

} // namespace bb
