/*
 * Collects quads and triangles in one vertex list, divided into runs of equal state, then uploads
 * the list once and issues one draw call per run. Init() must come before Draw(). Draw() keeps
 * what was collected, so Clear() has to start the next batch. The shader program and the enabling
 * of blending are left to the caller.
 */
#include "detail/ImmediateBatch.h"

#include <algorithm>
#include <cstddef>

namespace bb::detail {

// Adding 0.5 rounds to nearest, as the cast truncates: 0.5 becomes 128, and 1.0 becomes 255.5 and
// then 255.
glm::u8vec4 ToBytes(glm::vec4 c) {
    c = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(c);
}

void ImmediateBatch::Init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(ImVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImVertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE maps bytes 0 to 255 onto 0.0 to 1.0 in the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImVertex, mode)));
    glBindVertexArray(0);
}

void ImmediateBatch::Release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vao_ = vbo_ = 0;
    capacity_ = 0;
}

void ImmediateBatch::Clear() {
    vertices_.clear();
    runs_.clear();
}

// Only the last run is compared, which keeps the drawing order that blending depends on: states A,
// A, B, A give three runs.
void ImmediateBatch::Begin(const State& state) {
    if (runs_.empty() || !(runs_.back().state == state))
        runs_.push_back({state, static_cast<GLint>(vertices_.size()), 0});
}

// Corners must go around the edge, since the two triangles share the diagonal from 0 to 2.
void ImmediateBatch::Quad(const State& state, const std::array<glm::vec3, 4>& p, const std::array<glm::vec2, 4>& uv,
                          glm::vec4 color, float mode) {
    Begin(state);
    const glm::u8vec4 c = ToBytes(color);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order)
        vertices_.push_back({p[k], uv[k], c, mode});
    runs_.back().count += 6;
}

void ImmediateBatch::Triangle(const State& state, const std::array<ImVertex, 3>& corners) {
    Begin(state);
    vertices_.insert(vertices_.end(), corners.begin(), corners.end());
    runs_.back().count += 3;
}

int ImmediateBatch::Draw(GLuint atlasTexture) {
    if (vertices_.empty()) return 0;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = vertices_.size() * sizeof(ImVertex);
    // Grows at least twofold to limit resizing: from 1000 bytes, a need of 1200 gives 2000, and
    // 5000 gives 5000.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Orphaning keeps the driver from waiting on the previous pass's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    int calls = 0;
    for (const Run& r : runs_) {
        if (r.count == 0) continue;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, r.state.texture);
        // Additive runs leave the target's alpha untouched. Blend and depth settings of the last
        // run remain in force after Draw().
        if (r.state.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (r.state.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++calls;
    }
    glBindVertexArray(0);
    return calls;
}

} // namespace bb::detail
