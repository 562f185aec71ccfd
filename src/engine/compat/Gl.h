#pragma once
// The GL entry points. Natively they come through libepoxy (desktop GL 3.3 or GLES 3.0, whichever
// context the driver gives); in the browser the context is always WebGL 2, which is GLES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace bb::compat {

inline bool GlIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (33 for 3.3, 30 for ES 3.0).
inline int GlVersion() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

} // namespace bb::compat
