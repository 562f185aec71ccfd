#pragma once
#include "engine/compat/Gl.h"

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace bb::detail {

class GlProgram;

struct ImVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::u8vec4 color;
    float mode; // see the immediate fragment shader
};

// Geometry rebuilt every pass (UI, text, lines, particles, blob shadows): appended in drawing
// order, uploaded once, drawn in as few calls as consecutive runs of the same state allow.
class ImmediateBatch {
public:
    struct State {
        GLuint texture = 0; // RGBA texture for mode 1
        bool additive = false;
        bool depthTest = false;
        bool operator==(const State&) const = default;
    };

    void Init();
    void Release();
    void Clear();
    bool Empty() const { return vertices_.empty(); }

    // Corners in order top-left, top-right, bottom-right, bottom-left as seen.
    void Quad(const State& state, const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& uv,
              glm::vec4 color, float mode);
    void Triangle(const State& state, const std::array<ImVertex, 3>& corners);

    // Draws everything appended since Clear with the program bound and its matrix set by the caller.
    // Returns the number of draw calls.
    int Draw(GLuint atlasTexture);

private:
    void Begin(const State& state);
    struct Run {
        State state;
        GLint first;
        GLsizei count;
    };
    std::vector<ImVertex> vertices_;
    std::vector<Run> runs_;
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
};

glm::u8vec4 ToBytes(glm::vec4 color);

} // namespace bb::detail
