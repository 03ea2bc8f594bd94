#pragma once
// File calls that could wait for another program as long as it likes (a
// rename or removal of a file someone holds an opportunistic lock on waits
// until they let go), ended at a deadline instead.
#include <functional>

namespace zw {

// Runs `call` on a thread of its own. When it has not returned within
// `seconds`, its synchronous file calls are cancelled (CancelSynchronousIo)
// until it returns. True when it returned (late, too: then it did what it
// does, and the caller must know); what it threw before the deadline is
// thrown here. False when it failed once cancelled (what it threw is the
// cancellation's) or did not end even so. `call` must own what it uses:
// should cancelling not end it, its thread runs on by itself.
bool call_cancelled_after(double seconds, std::function<void()> call);

}  // namespace zw
