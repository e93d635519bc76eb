/*
 * Hands the process entry straight to tonvel_lsp::main.
 */
#include "tonvel_lsp/main.hpp"

int main(int argc, char** argv) { return tonvel_lsp::main(argc, argv); }
