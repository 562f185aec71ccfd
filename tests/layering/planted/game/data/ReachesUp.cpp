// Planted: the data layer reaching up into the match.
#include "game/match/GameManager.h"
