#include "process/dynlib.hpp"

#include <dlfcn.h>

namespace relvet::process {
namespace {

std::string LastDlError() {
  const char* why = ::dlerror();
  return why != nullptr ? why : "unknown error";
}

}  // namespace

Loader::Loader(std::string soname) : soname_(std::move(soname)) {
  // RTLD_LOCAL: the symbols stay out of the global namespace, so nothing else in the
  // process binds to them by accident.
  handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = LastDlError();
}

void* Loader::Find(const char* symbol) {
  if (handle_ == nullptr || !error_.empty()) return nullptr;
  ::dlerror();
  void* sym = ::dlsym(handle_, symbol);
  if (sym == nullptr) error_ = LastDlError();
  return sym;
}

Status Loader::Status() const {
  if (error_.empty()) return {};
  return Fail("cannot load " + soname_ + ": " + error_);
}

}  // namespace relvet::process
