#pragma once
// The program: "--version" anywhere on the command line prints the version
// line; otherwise the server runs over standard input and output.

namespace tonvel_lsp {

int main(int argc, char** argv);

}  // namespace tonvel_lsp
