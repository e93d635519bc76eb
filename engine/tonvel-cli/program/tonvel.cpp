// The program `tonvel`: everything it does lives in the tonvel_cli library.

#include "tonvel_cli/main.hpp"

int main(int argc, char** argv) { return tonvel_cli::main(argc, argv); }
