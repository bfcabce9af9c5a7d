#include "cmd/heap_setup.hpp"
#include "cmd/root.hpp"
#include "fs/write.hpp"

int main(int argc, char** argv) {
  relvet::fs::HoldClosedStandardStreams();
  relvet::cmd::SetUpHeap();
  return relvet::cmd::Execute(argc, argv);
}
