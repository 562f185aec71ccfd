#pragma once
#include "engine/compat/Gl.h"

#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace bb::detail {

// A linked GL program and its uniform locations, looked up once by name.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // The version line is added here: GLSL 3.30 on desktop GL, 3.00 ES on GLES. Throws
    // std::runtime_error with the compiler's log when a stage does not compile or link.
    // `defines` goes right after the version line ("#define LIT\n...").
    void Build(const char* name, const std::string& vertex, const std::string& fragment, bool gles,
               const std::string& defines = {});
    void Release();
    void Use() const { glUseProgram(id_); }
    GLuint Id() const { return id_; }

    GLint Location(const char* uniform);
    void Set(const char* u, int v) { glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { glUniform1f(Location(u), v); }
    void Set(const char* u, const glm::vec2& v) { glUniform2fv(Location(u), 1, &v[0]); }
    void Set(const char* u, const glm::vec3& v) { glUniform3fv(Location(u), 1, &v[0]); }
    void Set(const char* u, const glm::vec4& v) { glUniform4fv(Location(u), 1, &v[0]); }
    void Set(const char* u, const glm::mat4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

} // namespace bb::detail
