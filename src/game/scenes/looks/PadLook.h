#pragma once

namespace bb {
class Engine;
class GameObject;
} // namespace bb
class DJ;

// A power-up pad: a low tile in its kind's colour with a pulsing halo (in the camp colour of a die
// sitting on it), the background image (white, or the colour of the last die inside) and the
// highlight frame on top, the BIG icon, and a bobbing "x2" or "BIG" label over it; and the sparkle
// column of its claim.
class PadLook {
public:
    // Builds the tile and sets the pad's ImBg, ImEffect, Imagex2 and ImageBig.
    static void Dress(bb::Engine& engine, bb::GameObject& root, DJ& pad);
    static void DressClaimEffect(bb::GameObject& root);

    // Height of the tile's top above the pad's origin.
    static constexpr float kTileTop = 0.04f;
    // The halo's side, in the pad's units, at rest.
    static constexpr float kHaloSize = 1.5f;
    // Over the lawn, under the tile's top.
    static constexpr float kHaloLift = 0.02f;
};
