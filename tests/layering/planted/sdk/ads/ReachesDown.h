#pragma once
// Planted: sdk code on FreeType and stb directly.
#include <ft2build.h>
#include <stb_image.h>
