// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/runpool.h"

#include <QThread>

#include <algorithm>

RunPool::RunPool() : max_(std::max(1, QThread::idealThreadCount())) {}

// Jobs still queued are run before the threads leave. The joins happen outside the lock, which
// each thread needs in order to end.
RunPool::~RunPool() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        wake_.notify_all();
    }
    for (pthread_t thread : threads_)
        pthread_join(thread, nullptr);
}

int RunPool::maxThreadCount() const {
    std::lock_guard lock(mutex_);
    return max_;
}

// Lowering the limit ends no thread; it only keeps start() from adding more.
void RunPool::setMaxThreadCount(int count) {
    std::lock_guard lock(mutex_);
    max_ = std::max(1, count);
}

int RunPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

// With 3 idle threads, 1 job waiting, 5 threads and a limit of 6, a count of 4 uses 2 spare
// threads, starts a sixth and leaves the last job queued until a thread is free.
int RunPool::start(int count, const std::function<void()> &job) {
    std::lock_guard lock(mutex_);
    // Idle threads not yet spoken for by a job queued before.
    int spare = idle_ - static_cast<int>(jobs_.size());
    bool mayStart = true;
    for (int k = 0; k < count; ++k) {
        if (spare > 0) {
            --spare;
        } else if (mayStart && static_cast<int>(threads_.size()) < max_) {
            pthread_attr_t attr;
            pthread_t thread{};
            bool started = pthread_attr_init(&attr) == 0;
            if (started) {
                pthread_attr_setstacksize(&attr, 1024 * 1024);
                started = pthread_create(&thread, &attr, &RunPool::serve, this) == 0;
                pthread_attr_destroy(&attr);
            }
            if (started)
                threads_.push_back(thread);
            else
                mayStart = false; // the system has no thread to give now
        }
        // Can hold only in the first round, so a result of 0 means that nothing was queued.
        if (threads_.empty())
            return 0;
        jobs_.push_back(job);
    }
    wake_.notify_all();
    return count;
}

void *RunPool::serve(void *pool) {
    static_cast<RunPool *>(pool)->serve();
    return nullptr;
}

void RunPool::serve() {
    pthread_setname_np(pthread_self(), "curva-run");
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        --idle_;
        // The wait ends with an empty queue only when the pool is ending.
        if (jobs_.empty())
            return; // ending
        const std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released while the job runs, so that other threads can take jobs and start() can queue
        // more.
        lock.unlock();
        job();
        lock.lock();
    }
}

// Ended, its idle threads with it, as the program's static objects are.
RunPool &runPool() {
    static RunPool pool;
    return pool;
}
