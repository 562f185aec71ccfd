#pragma once

namespace bb::detail {

// GLSL bodies kept to the ES 3.00 subset; GlProgram adds the version line. Attribute locations:
// 0 position, 1 normal, 2 uv, 3 colour, 4-6 the instance model matrix's first three rows.
// The light's functions, put before both stages of the lit programs.
extern const char* const kLighting;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Immediate geometry (UI, text, lines, particles, blob shadows): 0 position, 2 uv, 3 colour, 4 mode.
extern const char* const kImmediateVertex;
extern const char* const kImmediateFragment;

} // namespace bb::detail
