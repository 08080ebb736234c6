// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The threads that the long runs spread their steps over: a pool of the program's own, up to one
// thread a core, whose threads start as the runs need them; once started they are kept, idle
// between runs, so that a later run does not depend on threads that could not be started for want
// of memory. Qt draws some of its own painting on a pool too (its global one, or one of its own);
// that pool is not this one, so no painting of a screen starts the runs' threads.
//
// A chunk's work needs little stack: the pool's threads have 1 MiB each, not the 8 MiB a thread
// takes by default, so that a machine with many cores does not give the pool most of the
// program's address space.
class RunPool {
public:
    RunPool();
    ~RunPool(); // once every job has ended: its threads with it
    RunPool(const RunPool &) = delete;
    RunPool &operator=(const RunPool &) = delete;

    int maxThreadCount() const;
    void setMaxThreadCount(int count); // at least 1

    // Queues count runs of job, each taken by a thread of the pool as one comes free; threads are
    // started for them up to the most the pool may have. Returns the runs queued: all of them
    // while the pool has a thread, none when it has none and none could be started.
    int start(int count, const std::function<void()> &job);

    // The threads started so far.
    int threadCount() const;

private:
    static void *serve(void *pool);
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<pthread_t> threads_;
    int idle_ = 0; // threads waiting for a job
    int max_ = 1;
    bool ending_ = false;
};

RunPool &runPool();
