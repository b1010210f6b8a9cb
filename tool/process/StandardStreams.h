// StandardStreams: what the tool asks of its standard input, output and
// error, on Linux and on Windows alike.
#pragma once

namespace tool {

class StandardStreams {
 public:
  // Puts standard input and output in binary mode (Windows' C runtime
  // turns CR LF into LF otherwise); elsewhere this does nothing.
  static void makeBinary();
  // Gives standard input, output or error that the caller closed (`>&-`) a
  // stand-in that refuses every read and write (/dev/null opened the other
  // way), so that a write to standard output fails and is told, and no file
  // the tool opens takes the number and gets what was meant for the stream.
  // Elsewhere than POSIX this does nothing.
  static void holdClosed();
  // Whether standard error / standard output is a terminal.
  static bool errorIsTerminal();
  static bool outputIsTerminal();
};

}  // namespace tool
