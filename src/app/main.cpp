#include "app/startup.h"

int main(int argc, char** argv) { talmir::app::startProgram(argc, argv); }
