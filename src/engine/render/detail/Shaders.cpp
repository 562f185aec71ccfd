#include "detail/Shaders.h"

namespace bb::detail {

// The light, shared by both stages: hemisphere ambient plus the light's diffuse share. FACE
// qualifies the varyings a flat face takes from its last corner alone.
const char* const kLighting = R"(
#ifdef FLAT
#define FACE flat
#else
#define FACE
#endif
#ifdef LIT
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
vec3 Ambient(vec3 n) { return mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5); }
float Diffuse(vec3 n) { return max(dot(n, u_toLight), 0.0); }
#endif
)";

// Lit surfaces are lit at their vertices unless PIXEL_LIT: on the software rasteriser every
// varying costs each triangle's set-up and each pixel, and the crowd's parts are a few pixels
// across, where lighting per pixel shows no difference. Two-sided surfaces (which side faces the
// camera is known only per pixel) and shadowed ones (the shadow lookup wants the normal) are lit
// per pixel.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_row0;
layout(location = 5) in vec4 i_row1;
layout(location = 6) in vec4 i_row2;
uniform mat4 u_viewProj;
uniform vec4 u_color;
#ifdef SHADOWED
uniform mat4 u_lightViewProj;
out vec3 v_shadow;
#endif
#ifdef PIXEL_LIT
FACE out vec3 v_normal;
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
FACE out vec4 v_color;
// The normal through the model's cofactors: its inverse transpose times its determinant, whose
// sign keeps a mirrored part's normals outward. Normalised later, so the scale does not matter.
vec3 WorldNormal() {
    vec3 a = i_row0.xyz, b = i_row1.xyz, c = i_row2.xyz;
    vec3 bc = cross(b, c);
    return vec3(dot(bc, a_normal), dot(cross(c, a), a_normal), dot(cross(a, b), a_normal)) * sign(dot(a, bc));
}
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec4 world = vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
    v_color = u_color * a_color;
#ifdef PIXEL_LIT
    v_normal = WorldNormal();
#elif defined(LIT)
    vec3 n = normalize(WorldNormal());
    v_color.rgb *= Ambient(n) + u_lightColor * Diffuse(n);
#endif
#ifdef TEXTURED
    v_uv = a_uv;
#endif
#ifdef SHADOWED
    v_shadow = (u_lightViewProj * world).xyz * 0.5 + 0.5;
#endif
    gl_Position = u_viewProj * world;
}
)";

// Variants come from #defines (LIT, PIXEL_LIT, TEXTURED, SHADOWED) rather than uniform branches:
// the software rasteriser runs both sides of a branch, so an unused shadow lookup would cost every
// pixel.
const char* const kLitFragment = R"(
#ifdef PIXEL_LIT
FACE in vec3 v_normal;
#endif
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
FACE in vec4 v_color;
#ifdef SHADOWED
in vec3 v_shadow;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
#endif
out vec4 o_color;

#ifdef SHADOWED
float Shadow(float ndl) {
    // Steeper surfaces need more bias to keep from shadowing themselves.
    float bias = 0.0015 + 0.004 * (1.0 - ndl);
    vec3 p = vec3(clamp(v_shadow.xy, 0.0, 1.0), v_shadow.z - bias);
    vec2 d = u_shadowTexel * 0.5;
    float s = texture(u_shadowMap, vec3(p.xy + vec2(-d.x, -d.y), p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(d.x, -d.y), p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(-d.x, d.y), p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(d.x, d.y), p.z));
    // Beyond the far side of the map nothing is shadowed.
    return v_shadow.z >= 1.0 ? 1.0 : s * 0.25;
}
#endif

void main() {
    vec4 base = v_color;
#ifdef TEXTURED
    base *= texture(u_texture, v_uv);
#endif
#ifdef PIXEL_LIT
    vec3 n = normalize(v_normal);
    n = gl_FrontFacing ? n : -n;
    float ndl = Diffuse(n);
#ifdef SHADOWED
    ndl *= mix(1.0, Shadow(ndl), u_shadowStrength);
#endif
    base.rgb *= Ambient(n) + u_lightColor * ndl;
#endif
    o_color = base;
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_row0;
layout(location = 5) in vec4 i_row1;
layout(location = 6) in vec4 i_row2;
uniform mat4 u_viewProj;
void main() {
    vec4 p = vec4(a_position, 1.0);
    gl_Position = u_viewProj * vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
}
)";

const char* const kDepthFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

const char* const kImmediateVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in float a_mode;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
out float v_mode;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_mode = a_mode;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// Modes: 0 flat colour, 1 RGBA texture, 2 glyph coverage from the atlas, 3 soft round dot. With
// DOTS_ONLY every vertex is a dot's (blob shadows): the software rasteriser runs every side of a
// branch, so the general program would sample both textures at each of a crowd's shadow pixels.
const char* const kImmediateFragment = R"(
in vec2 v_uv;
in vec4 v_color;
#ifndef DOTS_ONLY
in float v_mode;
uniform sampler2D u_texture;
uniform sampler2D u_atlas;
#endif
out vec4 o_color;
float Dot() { return 1.0 - smoothstep(0.35, 1.0, length(v_uv * 2.0 - 1.0)); }
void main() {
    vec4 c = v_color;
#ifdef DOTS_ONLY
    // No discard: without one the software rasteriser can test depth before shading, so the dots
    // hidden under a crowd cost less; a dot's faded rim blended in moves a pixel by under a level.
    c.a *= Dot();
#else
    if (v_mode > 2.5) {
        c.a *= Dot();
    } else if (v_mode > 1.5) {
        c.a *= texture(u_atlas, v_uv).r;
    } else if (v_mode > 0.5) {
        c *= texture(u_texture, v_uv);
    }
    if (c.a <= 0.002) discard;
#endif
    o_color = c;
}
)";

} // namespace bb::detail
