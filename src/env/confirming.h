#pragma once
// A run that waits for RustDesk to come online at its new server holds the
// machine lock for up to ten minutes. Another run that gives up waiting for
// the lock should say why it waited, not that something is broken: so the
// waiting run leaves a mark beside the history for as long as it waits.
#include "platform/machine.h"

namespace zw {

// Never throw: the mark only words another run's message.
void mark_confirming(Machine& m);
void unmark_confirming(Machine& m);
// Whether a mark is there (read by a run that did not get the lock).
bool confirming_elsewhere(Machine& m);

}  // namespace zw
