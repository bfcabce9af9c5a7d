#include "cmd/root.hpp"

int main(int argc, char** argv) { return relvet::cmd::Execute(argc, argv); }
