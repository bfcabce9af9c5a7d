#include "cmd/root.hpp"
#include "fs/write.hpp"
#include "support/heap_setup.hpp"

int main(int argc, char** argv) {
  relvet::fs::HoldClosedStandardStreams();
  relvet::support::SetUpHeap();
  return relvet::cmd::Execute(argc, argv);
}
