/*
 * These work on the descriptors themselves, so holdClosed() has to run before the process opens
 * other files: one that already took a closed stream's number passes for the stream.
 */
#include "tool/process/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cerrno>

namespace tool {

void StandardStreams::makeBinary() {
#if defined(_WIN32)
  _setmode(STDIN_FILENO, _O_BINARY);
  _setmode(STDOUT_FILENO, _O_BINARY);
#endif
}

void StandardStreams::holdClosed() {
#if !defined(_WIN32)
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the streams below it are open.
    const int held = ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    // Usually open() returned the stream's own number, which must then stay open; any other number
    // is only a spare.
    if (held >= 0 && held != stream) {
      ::dup2(held, stream);
      ::close(held);
    }
  }
#endif
}

bool StandardStreams::errorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

bool StandardStreams::outputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

}  // namespace tool
