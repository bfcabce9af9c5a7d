#pragma once
// Threads started while a SignalsToCaller lives do not take SIGINT or SIGTERM: the handler
// runs on the main thread, which owns the display.
#include <pthread.h>
#include <signal.h>

namespace relvet::engine {

class SignalsToCaller {
 public:
  SignalsToCaller() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsToCaller() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsToCaller(const SignalsToCaller&) = delete;
  SignalsToCaller& operator=(const SignalsToCaller&) = delete;

 private:
  sigset_t old_;
};

}  // namespace relvet::engine
