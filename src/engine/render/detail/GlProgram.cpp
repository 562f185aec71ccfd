/*
 * Compiles a vertex and a fragment shader, links them into one program and remembers each uniform
 * location after its first lookup. Build() comes first; Release() must run while the GL context is
 * still current, and before a second Build(), which overwrites id_. The Set() overloads in the
 * header write to the program in use, so Use() has to precede them.
 */
#include "detail/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace bb::detail {

namespace {
// The caller owns the returned shader; on failure it is deleted here before the throw.
GLuint Compile(GLenum stage, const std::string& source, const char* name) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so log.data() is a valid empty string even when the driver
        // reports no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log.data());
    }
    return s;
}
} // namespace

GlProgram::~GlProgram() = default; // GL objects go in Release(), while the context is known alive

void GlProgram::Build(const char* name, const std::string& vertex, const std::string& fragment, bool gles,
                      const std::string& defines) {
    const std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                      "precision highp sampler2DShadow;\n"
                                    : "#version 330 core\n";
    // GLSL wants #version ahead of any other statement, so the defines follow the header and the
    // sources must not carry their own.
    const std::string prelude = header + defines;
    const GLuint vs = Compile(GL_VERTEX_SHADER, prelude + vertex, name);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, prelude + fragment, name);
    } catch (...) {
        // The vertex shader already exists at this point and nothing else would delete it.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string(name) + " program: " + log.data());
    }
    // Locations belong to one linked program, so those of an earlier build must not survive.
    locations_.clear();
}

void GlProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

GLint GlProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    // A name the program lacks is cached as -1, which the glUniform calls silently ignore.
    if (it == locations_.end()) it = locations_.emplace(uniform, glGetUniformLocation(id_, uniform)).first;
    return it->second;
}

} // namespace bb::detail
