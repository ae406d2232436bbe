// Static exchange evaluation: what a move wins or loses on its target
// square once both sides have captured there with their least valuable
// attackers for as long as that pays.
#pragma once

#include "position/types.h"

struct SearchBlock;

// In exchange_values units, for side; x-rays through the square are
// followed. With no defender: the value of the captured man (0 for a
// non-capture). Reads only the bitboards.
int StaticExchangeEval(const SearchBlock* block, MoveWord move, int side);
