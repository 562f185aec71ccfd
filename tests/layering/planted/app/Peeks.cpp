// Planted: a detail header by its full path from outside its library.
#include "engine/physics/detail/Slots.h"
