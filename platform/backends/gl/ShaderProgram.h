// Compiling and linking GLSL programs; sources are written once for GL 3.3 core and GLES 3.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace orbit::gl {

/// Prepended to every shader: the sources are written for both GL 3.3 core and GLES 3.0, so
/// the current context picks the line.
inline const char* ShaderHeader() { return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n"; }

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Sources without a #version line. On failure the error holds the compiler log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
    void Destroy();

    GLuint Id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

/// Returns false and fills `error` if GL reported an error since the last call.
bool CheckGlError(const char* where, std::string* error);

}  // namespace orbit::gl
