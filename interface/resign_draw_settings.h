// The program's resignation and draw-offer settings, its counts of
// resignable and drawish searches, and the draw offers of both sides.
#pragma once

extern int resign_threshold;
extern int resign_moves;
extern int draw_offer_moves;
extern int draw_offer_enabled;
extern int draw_accept_enabled;
extern int resign_count, draw_count;
extern int program_offered_draw;
// The opponent offered a draw ("draw"); answered after the next search.
extern int opponent_offered_draw;
