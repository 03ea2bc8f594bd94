#pragma once
// File calls that could wait for another program as long as it likes (a
// rename or removal of a file someone holds an opportunistic lock on waits
// until they let go), ended at a deadline instead.
#include <functional>

namespace zw {

// Runs `call` on a thread of its own. When it has not returned within
// `seconds`, its synchronous file calls are cancelled (CancelSynchronousIo)
// until it returns, and the result is false: the call failed, and what it
// threw then is dropped. True when it returned in time; what it threw then
// is thrown here. `call` must own what it uses: should cancelling not end it,
// its thread runs on by itself.
bool call_cancelled_after(double seconds, std::function<void()> call);

}  // namespace zw
