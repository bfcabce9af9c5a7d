#pragma once
// Opening a shared library at run time, for libraries only some commands need: linked in,
// each would be loaded (with everything it pulls in) by every run.
#include <string>

#include "support/error.hpp"

namespace relvet::process {

// Opens soname and resolves symbols one by one, keeping the first failure.
class Loader {
 public:
  explicit Loader(std::string soname);

  template <class Fn>
  void Bind(Fn& slot, const char* symbol) {
    slot = reinterpret_cast<Fn>(Find(symbol));
  }

  // Whether the library and every symbol bound so far were found.
  relvet::Status Status() const;

 private:
  void* Find(const char* symbol);

  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace relvet::process
