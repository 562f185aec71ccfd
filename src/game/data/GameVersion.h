#pragma once

// The game's own version, as the build's project declares it (the one place it is written); the
// about panel shows it. Not the ad SDK's version, nor the engine's.
const char* GameVersion();
