#pragma once

namespace bb {
class Engine;
class GameObject;
} // namespace bb
class DJ;

// A power-up pad: a low white tile with the background image (white, or the colour of the last die
// inside) and the highlight frame on top, and a standing "x2" or "BIG" label over it; and the
// sparkle column of its claim.
class PadLook {
public:
    // Builds the tile and sets the pad's ImBg, ImEffect, Imagex2 and ImageBig.
    static void Dress(bb::Engine& engine, bb::GameObject& root, DJ& pad);
    static void DressClaimEffect(bb::GameObject& root);

    // Height of the tile's top above the pad's origin.
    static constexpr float kTileTop = 0.04f;
};
