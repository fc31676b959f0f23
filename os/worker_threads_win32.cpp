// Worker threads from the C run-time library's _beginthreadex, each reserving a stack of
// WorkerStackSize.
#include <process.h>
#include <windows.h>

#include <new>
#include <utility>

#include "os/worker_threads.h"

namespace quorvex {

namespace {

class Win32Thread final : public WorkerThread {
  public:
    explicit Win32Thread(std::function<void()> Body) : Body_(std::move(Body)) {}
    // Handle_ is null when _beginthreadex failed, so nothing is waited for; otherwise the
    // destructor waits until Body returns, then closes the handle.
    ~Win32Thread() override {
        if (Handle_ != nullptr) {
            WaitForSingleObject(Handle_, INFINITE);
            CloseHandle(Handle_);
        }
    }

    bool Start() {
        // STACK_SIZE_PARAM_IS_A_RESERVATION makes the size the address space reserved, not the
        // part committed at start.
        Handle_ = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, static_cast<unsigned>(WorkerStackSize), &Run, this,
                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        return Handle_ != nullptr;
    }

  private:
    // _beginthreadex needs this signature; Self is the Win32Thread, kept alive by the destructor's
    // wait.
    static unsigned __stdcall Run(void* Self) {
        static_cast<Win32Thread*>(Self)->Body_();
        return 0;
    }

    std::function<void()> Body_;
    HANDLE Handle_ = nullptr;
};

}  // namespace

std::unique_ptr<WorkerThread> ThreadCalls::Start(std::function<void()> Body) {
    // nothrow new turns a lack of memory into null, so the caller gets null instead of an
    // exception.
    auto Thread = std::unique_ptr<Win32Thread>(new (std::nothrow) Win32Thread(std::move(Body)));
    if (Thread == nullptr || !Thread->Start()) {
        return nullptr;
    }
    return Thread;
}

}  // namespace quorvex
