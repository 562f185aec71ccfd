// Planted: game code on SDL, GL and Bullet directly.
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#include <epoxy/gl.h>
