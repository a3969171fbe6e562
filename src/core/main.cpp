#include "core/startup.h"

int main(int argc, char** argv) { talmir::core::startProgram(argc, argv); }
