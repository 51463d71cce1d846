/*
 * Looks up the GL entry points by name, the list first and the two depth-clear variants last,
 * stopping at the first required name without an address.
 */
#include "engine/render/detail/GlApi.h"

namespace engine::detail {

const char* GlApi::Load(GetProcAddress getProcAddress) {
#define ORVELLA_GL_LOAD(ret, name, params)                                         \
    name = reinterpret_cast<ret(GL_APIENTRY*) params>(getProcAddress("gl" #name)); \
    if (name == nullptr) {                                                         \
        return "gl" #name;                                                         \
    }
    ORVELLA_GL_FUNCTIONS(ORVELLA_GL_LOAD)
#undef ORVELLA_GL_LOAD
    ClearDepthf = reinterpret_cast<void(GL_APIENTRY*)(GLfloat)>(getProcAddress("glClearDepthf"));
    ClearDepth = reinterpret_cast<void(GL_APIENTRY*)(double)>(getProcAddress("glClearDepth"));
    // Either variant is enough; when both are null, the float one's name is reported for the pair.
    if (ClearDepthf == nullptr && ClearDepth == nullptr) {
        return "glClearDepthf";
    }
    return nullptr;
}

}  // namespace engine::detail
