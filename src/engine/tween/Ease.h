#pragma once

namespace bb {

// Easing curves: map a tween's linear progress t in [0, 1] to the eased progress. Every curve gives
// 0 at t = 0 and 1 at t = 1; OutBack overshoots past 1 in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,
    // What a tween uses unless told otherwise: out-quad, fast start and a soft landing.
    Default = OutQuad,
};

// t is clamped to [0, 1].
float EaseValue(Ease ease, float t);

} // namespace bb
