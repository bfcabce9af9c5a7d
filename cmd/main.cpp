/*
 * Sets up the standard streams and the heap before any command runs, then returns the exit status
 * of Execute.
 */
#include "cmd/root.hpp"
#include "fs/write.hpp"
#include "process/heap_setup.hpp"

int main(int argc, char** argv) {
  relvet::fs::HoldClosedStandardStreams();
  relvet::fs::ReportBrokenPipesAsWriteErrors();
  relvet::fs::BufferStandardOutput();
  relvet::process::SetUpHeap();
  return relvet::cmd::Execute(argc, argv);
}
