// Worker threads from pthreads, each with a stack of WorkerStackSize.
#include <pthread.h>

#include <new>
#include <utility>

#include "os/worker_threads.h"

namespace quorvex {

namespace {

class PosixThread final : public WorkerThread {
  public:
    explicit PosixThread(std::function<void()> Body) : Body_(std::move(Body)) {}
    // Id_ is only valid after a successful pthread_create, so a thread whose Start failed is not
    // joined.
    ~PosixThread() override {
        if (Started_) {
            ::pthread_join(Id_, nullptr);
        }
    }

    bool Start() {
        pthread_attr_t Attributes;
        if (::pthread_attr_init(&Attributes) != 0) {
            return false;
        }
        // Started_ is true only when both calls succeed; the attributes are destroyed either way,
        // as the new thread does not need them.
        Started_ = ::pthread_attr_setstacksize(&Attributes, WorkerStackSize) == 0 &&
                   ::pthread_create(&Id_, &Attributes, &Run, this) == 0;
        ::pthread_attr_destroy(&Attributes);
        return Started_;
    }

  private:
    // Self is the PosixThread itself, so the object must outlive the thread, which the
    // destructor's join ensures.
    static void* Run(void* Self) {
        static_cast<PosixThread*>(Self)->Body_();
        return nullptr;
    }

    std::function<void()> Body_;
    pthread_t Id_{};
    bool Started_ = false;
};

}  // namespace

std::unique_ptr<WorkerThread> ThreadCalls::Start(std::function<void()> Body) {
    // nothrow new turns a lack of memory into null instead of an exception, as Start promises.
    auto Thread = std::unique_ptr<PosixThread>(new (std::nothrow) PosixThread(std::move(Body)));
    if (Thread == nullptr || !Thread->Start()) {
        return nullptr;
    }
    // Returned as a WorkerThread; the virtual destructor still runs the join.
    return Thread;
}

}  // namespace quorvex
