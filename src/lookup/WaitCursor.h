#pragma once

namespace korva::lookup {

// The database-wait pointer while it lives; the default pointer again when it goes, also when
// the work in between fails.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace korva::lookup
