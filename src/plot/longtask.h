// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

// Work that may take long enough to be seen, done in steps while the event loop goes on. The shell
// runs it behind the progress window.
class LongTask {
public:
    virtual ~LongTask() = default;

    // Begins; changed() is called on the user-interface thread whenever done() moves on and once
    // the task has finished.
    virtual void start(std::function<void()> changed) = 0;
    // Asks the task to stop soon; what it has done stays done.
    virtual void cancel() = 0;
    // Cancels and returns only once the task has finished, without an event loop.
    virtual void finishNow() = 0;

    virtual bool finished() const = 0;
    virtual std::uint64_t done() const = 0;
    virtual std::uint64_t total() const = 0;
};
