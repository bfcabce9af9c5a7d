#include "cmd/heap_setup.hpp"
#include "cmd/output_write.hpp"
#include "cmd/root.hpp"

int main(int argc, char** argv) {
  relvet::cmd::HoldClosedStandardStreams();
  relvet::cmd::SetUpHeap();
  return relvet::cmd::Execute(argc, argv);
}
