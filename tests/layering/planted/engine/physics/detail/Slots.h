/*
 * Defines one empty struct, just enough for including files to compile against.
 */
#pragma once
struct Slots {};
