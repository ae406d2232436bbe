// One slot of the pawn hash table: exactly four 64-bit words. The key word
// is stored XOR the other three, so a slot written half by one thread and
// half by another fails the key test.
#pragma once

#include "position/types.h"

struct PawnTableEntry {
  u64 key;
  i32 pawn_mg;                  // white positive
  i32 pawn_eg;
  u8 kside_shelter_gaps[2];     // [black, white]: king on files f-h
  u8 efile_shelter_gaps[2];     // king on the e-file (files d-f)
  u8 dfile_shelter_gaps[2];     // king on the d-file (files c-e)
  u8 qside_shelter_gaps[2];     // king on files a-c
  u8 pawn_files[2];             // bit f: the side has a pawn on file f
  u8 passer_files[2];           // bit f: a passed pawn on file f
  u8 candidate_files[2];        // bit f: a candidate passer on file f
  u8 pawnless_files;            // bit f: no pawn of either side on file f
  u8 spare;
};
static_assert(sizeof(PawnTableEntry) == 32, "a pawn table slot is four words");
