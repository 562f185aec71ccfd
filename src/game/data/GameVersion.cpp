/*
 * Returns the version text fixed at build time by BRAWLBOX_VERSION.
 */
#include "game/data/GameVersion.h"

#ifndef BRAWLBOX_VERSION
#error "the build passes BRAWLBOX_VERSION (the project's version) to this file"
#endif

const char* GameVersion() {
    return BRAWLBOX_VERSION;
}
