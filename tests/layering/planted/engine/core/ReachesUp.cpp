// Planted: the engine reaching up into the game, the sdk and the app.
#include "app/CommandLine.h"
#include "game/match/GameManager.h"
#include "sdk/ads/AdSdk.h"
