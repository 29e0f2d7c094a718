// Helper threads for the parts of large jobs.
#include "data/part_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long a helper watches for the next job before it sleeps: long enough to span the
// gaps between the large surfaces of one load, short enough to cost nothing noticeable
// after it.
constexpr std::chrono::microseconds kWatchTime{1500};
// At most this many helpers, however many cores there are.
constexpr unsigned kMostHelpers = 7;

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
        for (unsigned spins = 0; active_.load(std::memory_order_seq_cst) != 0; ++spins) {
            if (spins < 20000)
                relax();
            else
                std::this_thread::yield();  // a helper lost its core in the middle of a part
        }
    }

private:
    Pool() {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned wanted = cores > 1 ? std::min(cores - 1, kMostHelpers) : 0u;
        for (unsigned h = 0; h < wanted; ++h) {
            try {
                std::thread(&Pool::help, this, h + 1).detach();
                ++helpers_;
            } catch (...) {
                break;  // no more threads to be had: the asking thread does the rest
            }
        }
    }

    void publish(Job* job) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_.store(job, std::memory_order_seq_cst);
            generation_.fetch_add(1, std::memory_order_seq_cst);
            sleeping = sleepers_ > 0;
        }
        if (sleeping) wake_.notify_all();
    }

    // Returns the generation after seen, once there is one.
    uint64_t awaitJob(uint64_t seen) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 1;; ++i) {
            const uint64_t now = generation_.load(std::memory_order_acquire);
            if (now != seen) return now;
            if (i % 256 == 0 && std::chrono::steady_clock::now() - start > kWatchTime) break;
            relax();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        wake_.wait(lock, [&] { return generation_.load(std::memory_order_relaxed) != seen; });
        --sleepers_;
        return generation_.load(std::memory_order_relaxed);
    }

    void help(unsigned slot) {
        uint64_t seen = generation_.load(std::memory_order_acquire);
        for (;;) {
            seen = awaitJob(seen);
            active_.fetch_add(1, std::memory_order_seq_cst);
            if (Job* job = job_.load(std::memory_order_seq_cst)) job->take(slot);
            active_.fetch_sub(1, std::memory_order_release);
        }
    }

    std::mutex runMutex_;  // one job at a time
    std::mutex mutex_;     // guards sleepers_ and the changes of generation_
    std::condition_variable wake_;
    std::atomic<Job*> job_{nullptr};
    std::atomic<uint64_t> generation_{0};
    std::atomic<unsigned> active_{0};
    unsigned sleepers_ = 0;
    unsigned helpers_ = 0;
};

}  // namespace

unsigned PartPoolSlots() { return Pool::instance().slots(); }

void PartPoolRun(uint32_t parts, void (*work)(void* context, uint32_t part, unsigned slot), void* context) {
    Job job;
    job.call = work;
    job.context = context;
    job.parts = parts;
    if (parts == 0) return;
    Pool::instance().run(job);
}
