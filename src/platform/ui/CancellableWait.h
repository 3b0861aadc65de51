#pragma once

#include <functional>

namespace korva::ui {

// Runs `call` on a thread of its own while this one keeps the windows painting, and returns
// when it has, passing on its exception. Meanwhile the keyboard and the mouse reach no window
// and no shortcut runs; Esc calls `cancel`, and calls it again every 100 ms until `call`
// returns (a server may not be running yet what it is asked to stop), each time on a thread of
// its own once the one before has returned. The mouse pointer is the busy one, and the wait
// lasts until a cancel under way has returned too. Without a widget application `call` simply
// runs here.
void cancellableWait(const std::function<void()> &call, const std::function<void()> &cancel);

} // namespace korva::ui
