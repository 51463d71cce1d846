// The GL entry points the backend uses, loaded through the platform's GetProcAddress so that the
// same code runs on a GLES 3 context and on a desktop GL 3.3 core one. Types and constants come
// from the GLES 3 header; its prototypes are switched off so nothing links against a GL library
// directly.
#pragma once

// The header tests this macro while it is being included, so the definition has to stand above the
// include; placed below it, the header would already have applied its own default and declared the
// prototypes. The function list further down supplies pointers instead: each entry gives a return
// type, a name without the gl prefix and a parameter list. The parameter list is wrapped in
// parentheses so that its commas do not split it into several macro arguments: BlendFuncSeparate
// takes four parameters, yet X still receives three arguments.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace engine::detail {

// X-macro list: (return type, name, parameters).
#define ORVELLA_GL_FUNCTIONS(X)                                                               \
    X(const GLubyte*, GetString, (GLenum))                                                    \
    X(void, GetIntegerv, (GLenum, GLint*))                                                    \
    X(GLenum, GetError, (void))                                                               \
    X(void, Enable, (GLenum))                                                                 \
    X(void, Disable, (GLenum))                                                                \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                              \
    X(void, DepthFunc, (GLenum))                                                              \
    X(void, DepthMask, (GLboolean))                                                           \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                          \
    X(void, CullFace, (GLenum))                                                               \
    X(void, StencilFunc, (GLenum, GLint, GLuint))                                             \
    X(void, StencilOp, (GLenum, GLenum, GLenum))                                              \
    X(void, StencilMask, (GLuint))                                                            \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                        \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                       \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                 \
    X(void, ClearStencil, (GLint))                                                            \
    X(void, Clear, (GLbitfield))                                                              \
    X(GLuint, CreateShader, (GLenum))                                                         \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))              \
    X(void, CompileShader, (GLuint))                                                          \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                            \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                           \
    X(void, DeleteShader, (GLuint))                                                           \
    X(GLuint, CreateProgram, (void))                                                          \
    X(void, AttachShader, (GLuint, GLuint))                                                   \
    X(void, LinkProgram, (GLuint))                                                            \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                           \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                          \
    X(void, DeleteProgram, (GLuint))                                                          \
    X(void, UseProgram, (GLuint))                                                             \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                     \
    X(void, Uniform1i, (GLint, GLint))                                                        \
    X(void, Uniform1fv, (GLint, GLsizei, const GLfloat*))                                     \
    X(void, Uniform2fv, (GLint, GLsizei, const GLfloat*))                                     \
    X(void, Uniform3fv, (GLint, GLsizei, const GLfloat*))                                     \
    X(void, Uniform4fv, (GLint, GLsizei, const GLfloat*))                                     \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                    \
    X(void, GenTextures, (GLsizei, GLuint*))                                                  \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                         \
    X(void, BindTexture, (GLenum, GLuint))                                                    \
    X(void, ActiveTexture, (GLenum))                                                          \
    X(void, TexImage2D,                                                                       \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))           \
    X(void, TexSubImage2D,                                                                    \
      (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))           \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                           \
    X(void, GenerateMipmap, (GLenum))                                                         \
    X(void, PixelStorei, (GLenum, GLint))                                                     \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                   \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                          \
    X(void, BindBuffer, (GLenum, GLuint))                                                     \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                            \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                       \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                              \
    X(void, BindVertexArray, (GLuint))                                                        \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                     \
    X(void, EnableVertexAttribArray, (GLuint))                                                \
    X(void, DisableVertexAttribArray, (GLuint))                                               \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))    \
    X(void, VertexAttribIPointer, (GLuint, GLint, GLenum, GLsizei, const void*))              \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                             \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                             \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                              \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                    \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                               \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                     \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                             \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                               \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))                          \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                        \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                    \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))              \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)) \
    X(void, Finish, (void))

// Table of GL function pointers that starts out null and is filled by Load, so no member may be
// called before Load has returned nullptr. When Load stops at a missing name, the members ahead of
// it in the list are set and those behind it keep their earlier value, which in a new table is
// null. Copying the struct copies addresses only; it owns no GL object or context and deletes
// nothing. A GL call made through it acts on the context that is current on the calling thread.
struct GlApi {
// Turns one list entry into one member. X(void, Enable, (GLenum)) becomes void(GL_APIENTRY*
// Enable)(GLenum) = nullptr, a pointer that is called like a function. GL_APIENTRY puts the
// platform's GL calling convention into the pointer type; on 32-bit Windows that differs from the
// usual default, and a call with the wrong convention would upset the stack. The initialiser makes
// a pointer that was not loaded null rather than indeterminate.
#define ORVELLA_GL_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params = nullptr;
    // This pass over the list declares the members, and GlApi::Load makes a second pass that looks
    // up their addresses. A new entry point therefore needs one new line in the list, and cannot
    // be declared there without also being loaded. The order of the list is the order of the
    // lookups, so it decides which name Load reports when several are missing. The macro is
    // undefined straight after use, which keeps it out of the files that include this header.
    ORVELLA_GL_FUNCTIONS(ORVELLA_GL_MEMBER)
#undef ORVELLA_GL_MEMBER
    // glClearDepthf is missing from some desktop 3.3 drivers; glClearDepth takes a double.
    void(GL_APIENTRY* ClearDepthf)(GLfloat) = nullptr;
    // Stays null on a context that offers only the float version, as GLES does. The two depth
    // functions are kept out of the list because a single missing name there makes Load fail,
    // while one of this pair is enough. Code that sets the clear depth must test which pointer is
    // non-null before calling it.
    void(GL_APIENTRY* ClearDepth)(double) = nullptr;

    using GetProcAddress = void* (*)(const char* name);
    // Loads every entry point; returns the first missing name, or nullptr when all are there.
    const char* Load(GetProcAddress getProcAddress);
};

}  // namespace engine::detail
