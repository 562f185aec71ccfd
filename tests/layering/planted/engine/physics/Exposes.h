#pragma once
// Planted: a public header exposing a detail header.
#include "detail/Slots.h"
