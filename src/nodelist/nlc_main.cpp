// talmir-nlc: compiles a FidoNet nodelist into the index TALMIR's lookup reads.
#include <iostream>
#include <string>
#include <vector>

#include "nodelist/compiler.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return talmir::nodelist::runCompiler(args, std::cout, std::cerr);
}
