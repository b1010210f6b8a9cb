#include "tool/process/Console.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "tool/process/Utf16.h"
#endif

namespace tool {

#if defined(_WIN32)
namespace {

// The console's output code page before the tool set UTF-8; 0 while unset.
std::atomic<UINT> consoleCodePageBefore{0};

void restoreConsoleCodePage() {
  const UINT before = consoleCodePageBefore.exchange(0);
  if (before != 0) SetConsoleOutputCP(before);
}

// Ctrl+C, Ctrl+Break or the console closing end the process without its
// exit handlers: the code page goes back here, and the next handler (the
// system's) then ends the process as it would have.
BOOL WINAPI restoreConsoleCodePageOnControl(DWORD) {
  restoreConsoleCodePage();
  return FALSE;
}

}  // namespace

std::vector<std::string> Console::utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf16::narrowed(argv[i]));
  return arguments;
}
#endif

void Console::showUtf8() {
#if defined(_WIN32)
  // Only a console shows text by its code page; a file or pipe gets the bytes as they are.
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 ||
                       GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  const UINT before = console ? GetConsoleOutputCP() : 0;
  if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  consoleCodePageBefore = before;
  std::atexit(restoreConsoleCodePage);
  SetConsoleCtrlHandler(restoreConsoleCodePageOnControl, TRUE);
#endif
}

}  // namespace tool
