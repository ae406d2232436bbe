// Protocol state: the thinking-line form, the "scale" and "bk" texts, and
// the queue of pings waiting for their answers.
#pragma once

// "post": thinking lines in protocol form.
extern int post_thinking;
// The numeric argument of "scale"; nothing reads it.
extern int scale_setting;
// SAN of the reply expected after the program's last book move ("bk").
extern char book_moves_text[128];

// "ping" while no ponder search runs is answered by the game loop before
// it reads the next line; pings are kept in order, each answered once.
void QueuePing(const char* text);
// Prints "pong <n>" for every queued ping, oldest first.
void AnswerPendingPings();
