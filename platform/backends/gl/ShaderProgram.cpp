// Compiling and linking GLSL programs.
#include "platform/backends/gl/ShaderProgram.h"

#include <cstdio>
#include <vector>

namespace orbit::gl {

namespace {

// Builds GL programs from a vertex and a fragment source, and turns driver failures into readable
// text. Build compiles both stages through Compile, links them, and keeps only the program handle;
// InfoLog supplies the message for either kind of failure. A handle of 0 means no program. All of
// it needs a current context, including the destructor when a program is held.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator and may be 0. At least one zeroed char keeps the
    // buffer a valid, empty C string then.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

GLuint Compile(GLenum type, const char* source, const char* name, std::string* error) {
    GLuint shader = glCreateShader(type);
    // The header goes first because #version must precede all other GLSL.
    const char* sources[2] = {ShaderHeader(), source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Destroy(); }

void ShaderProgram::Destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error) {
    // The old program goes before compiling, so a failed rebuild leaves handle 0. Uniform
    // locations from an earlier build must be queried again.
    Destroy();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only flagged here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = std::string(name) + " link: " + InfoLog(program_, true);
        Destroy();
        return false;
    }
    return true;
}

bool CheckGlError(const char* where, std::string* error) {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return true;
    // Drains remaining flags so that the next check doesn't report stale errors; the first code is
    // the one kept.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (error) *error = std::string(where) + ": GL error 0x" + [first] {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04X", first);
        return std::string(buffer);
    }();
    return false;
}

}  // namespace orbit::gl
