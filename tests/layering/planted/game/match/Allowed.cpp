// Allowed: the engine on its own libraries, the game on the engine.
#include "engine/core/Engine.h"
#include <glm/glm.hpp>
