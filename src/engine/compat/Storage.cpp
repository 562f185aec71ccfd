#include "engine/compat/Storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bb::compat {

void PersistFiles() {
#ifdef __EMSCRIPTEN__
    // The page's script (the shell) mounts the storage and queues one sync after another.
    EM_ASM({
        if (Module.brawlboxPersist) Module.brawlboxPersist();
    });
#endif
}

} // namespace bb::compat
