#pragma once

namespace bb {

// Editing keys the focused input field reacts to. Typed characters arrive as text, not keys.
enum class UiKey { Enter, Escape, Backspace, Delete, Left, Right, Home, End };

} // namespace bb
