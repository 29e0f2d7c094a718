// Helper threads for the parts of large jobs.
#include "data/part_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How long a helper watches for the next job before it sleeps: long enough to span the
// gaps between the large surfaces of one load, short enough to cost nothing noticeable
// after it.
constexpr std::chrono::microseconds kWatchTime{1500};
// At most this many helpers, however many cores there are.
constexpr unsigned kMostHelpers = 7;
// A job whose asking thread waits longer than this for a helper's last part had a helper
// that lost its core (parts take tens of microseconds): the machine is busy, and fewer
// helpers are asked to the next jobs. Each run of kCalmJobs jobs without such a wait asks
// one more again.
constexpr std::chrono::microseconds kStragglerWait{300};
constexpr unsigned kCalmJobs = 8;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct Job {
    void (*call)(void*, uint32_t, unsigned) = nullptr;
    void* context = nullptr;
    uint32_t parts = 0;
    std::atomic<uint32_t> next{0};

    void take(unsigned slot) {
        for (uint32_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) call(context, part, slot);
    }
};

class Pool {
public:
    static Pool& instance() {
        static Pool* pool = new Pool;  // never destroyed: its threads outlive static destruction
        return *pool;
    }

    unsigned slots() const { return helpers_ + 1; }

    void run(Job& job) {
        std::unique_lock<std::mutex> running(runMutex_, std::try_to_lock);
        if (!running.owns_lock() || helpers_ == 0) {
            job.take(0);
            return;
        }
        publish(&job);
        job.take(0);
        // Every part is taken: withdraw the job, then wait for the helpers still in a part.
        // A helper counts itself active before it looks at the job, so once the job is
        // withdrawn and none is active, none can reach it any more.
        job_.store(nullptr, std::memory_order_seq_cst);
        if (active_.load(std::memory_order_seq_cst) == 0) {
            adapt(false);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (unsigned spins = 0; active_.load(std::memory_order_seq_cst) != 0; ++spins) {
            if (spins < 20000)
                relax();
            else
                std::this_thread::yield();  // a helper lost its core in the middle of a part
        }
        adapt(std::chrono::steady_clock::now() - start > kStragglerWait);
    }

private:
    struct Helper {
        std::condition_variable wake;
        bool sleeping = false;  // guarded by mutex_
    };

    Pool() {
        const unsigned cores = std::thread::hardware_concurrency();
        // One core is left to the rest of the machine where there are more than two: a
        // helper that has to share its core holds up every job it takes a part of.
        const unsigned wanted = std::min(cores > 2 ? cores - 2 : cores > 1 ? 1u : 0u, kMostHelpers);
        helperState_.reset(new Helper[wanted ? wanted : 1]);
        for (unsigned h = 0; h < wanted; ++h) {
            try {
                std::thread(&Pool::help, this, h + 1).detach();
                ++helpers_;
            } catch (...) {
                break;  // no more threads to be had: the asking thread does the rest
            }
        }
        allowed_.store(helpers_, std::memory_order_relaxed);
    }

    // Fewer helpers after a job that waited for a straggler, one more after calm jobs.
    void adapt(bool straggled) {
        const unsigned allowed = allowed_.load(std::memory_order_relaxed);
        if (straggled) {
            allowed_.store(allowed / 2, std::memory_order_relaxed);
            calmJobs_ = 0;
        } else if (allowed < helpers_ && ++calmJobs_ >= kCalmJobs) {
            allowed_.store(allowed + 1, std::memory_order_relaxed);
            calmJobs_ = 0;
        }
    }

    // Makes the job the current one and wakes the helpers asked to it that sleep.
    void publish(Job* job) {
        std::lock_guard<std::mutex> lock(mutex_);
        job_.store(job, std::memory_order_seq_cst);
        generation_.fetch_add(1, std::memory_order_seq_cst);
        const unsigned allowed = allowed_.load(std::memory_order_relaxed);
        for (unsigned h = 0; h < allowed; ++h)
            if (helperState_[h].sleeping) helperState_[h].wake.notify_one();
    }

    // Returns the generation after seen once there is one and this helper is asked to it.
    // A helper watches for a while after its last job, then sleeps; one not asked to the
    // jobs of the moment sleeps at once.
    uint64_t awaitJob(uint64_t seen, unsigned slot) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 1; slot <= allowed_.load(std::memory_order_relaxed); ++i) {
            const uint64_t now = generation_.load(std::memory_order_acquire);
            if (now != seen) return now;
            if (i % 256 == 0 && std::chrono::steady_clock::now() - start > kWatchTime) break;
            relax();
        }
        Helper& self = helperState_[slot - 1];
        std::unique_lock<std::mutex> lock(mutex_);
        self.sleeping = true;
        self.wake.wait(lock, [&] {
            return generation_.load(std::memory_order_relaxed) != seen && slot <= allowed_.load(std::memory_order_relaxed);
        });
        self.sleeping = false;
        return generation_.load(std::memory_order_relaxed);
    }

    void help(unsigned slot) {
        uint64_t seen = generation_.load(std::memory_order_acquire);
        for (;;) {
            seen = awaitJob(seen, slot);
            active_.fetch_add(1, std::memory_order_seq_cst);
            if (Job* job = job_.load(std::memory_order_seq_cst)) job->take(slot);
            active_.fetch_sub(1, std::memory_order_release);
        }
    }

    std::mutex runMutex_;  // one job at a time
    std::mutex mutex_;     // guards the helpers' sleeping flags and the changes of generation_
    std::unique_ptr<Helper[]> helperState_;
    std::atomic<Job*> job_{nullptr};
    std::atomic<uint64_t> generation_{0};
    std::atomic<unsigned> active_{0};
    unsigned helpers_ = 0;
    std::atomic<unsigned> allowed_{0};  // helpers 1 to allowed_ take parts
    unsigned calmJobs_ = 0;             // guarded by runMutex_
};

}  // namespace

unsigned PartPoolSlots() { return Pool::instance().slots(); }

void PartPoolPause(unsigned spins) {
    if (spins < 20000)
        relax();
    else
        std::this_thread::yield();  // the thread in the earlier part lost its core
}

void PartPoolRun(uint32_t parts, void (*work)(void* context, uint32_t part, unsigned slot), void* context) {
    if (parts == 0) return;
    Job job;
    job.call = work;
    job.context = context;
    job.parts = parts;
    Pool::instance().run(job);
}
