#pragma once
// The native-messaging host's loop: one answer for each request until the
// browser closes the stream.

#include "urllist/url_list.h"

// Reads framed requests from in and writes each answer to out: a request
// {"Add": TEXT} is given to urlList.Add and answered with what became of it
// (AnswerMessage), anything else is answered E_FAIL.
// 0 when the stream ended between two messages; 1 after a frame over the
// size limit, a frame cut short, or a failed read or write, with the reason
// written to err (the host then ends: the stream cannot be trusted after it).
int RunNativeHost(int in, int out, int err, CUrlList& urlList);
