// tapline: see Tapline.h.
#include <cstdio>

#include "tapline/Interruption.h"
#include "tapline/Tapline.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  // Before any other thread starts.
  static CInterruption interruption;
  HandleCtrlC(interruption, stderr);
#ifdef _WIN32
  // A text read from standard input keeps its bytes: no CR LF folding, no end at Ctrl+Z.
  _setmode(_fileno(stdin), _O_BINARY);
  const TaplineConsole console = {
      stdin,        stdout, stderr, _isatty(_fileno(stdin)) != 0, _isatty(_fileno(stderr)) != 0,
      &interruption};
#else
  const TaplineConsole console = {
      stdin, stdout, stderr, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0, &interruption};
#endif
  return RunTapline(argc, argv, console);
}
