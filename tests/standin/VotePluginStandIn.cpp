// A stand-in for the voting plug-in, for the window's end-to-end test: installed under the
// plug-in's program name in a folder of its own, it records how it was started and ends.
//
// What it copies of the plug-in's documented start: the program is started through the shell
// ("open") with the vote file's full path as its only parameter, not quoted, and with its own
// install folder as the working folder; it reads the file and answers nothing to its starter.
// The stand-in writes "started.txt" (UTF-8) into its working folder:
//   parameter<TAB><the command line after the program's name, as the plug-in receives it>
//   folder<TAB><the working folder it was started in>
//   file<TAB><the number of bytes of the vote file the parameter names, or -1 when unreadable>
// On Linux (where no plug-in exists; the window starts it as a process) the parameter is the
// arguments joined by spaces.
#include <cstdio>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* w, int n) {
  if (n <= 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The command line after the program's name (quoted or not) and the blanks that follow it.
std::wstring Parameter() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string parameter, folder;
  long long size = -1;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  const std::wstring param = Parameter();
  parameter = Utf8(param.c_str(), static_cast<int>(param.size()));
  wchar_t cwd[4096];
  const DWORD n = GetCurrentDirectoryW(4096, cwd);
  folder = Utf8(cwd, static_cast<int>(n));
  const HANDLE h = CreateFileW(param.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER bytes;
    if (GetFileSizeEx(h, &bytes)) size = bytes.QuadPart;
    CloseHandle(h);
  }
#else
  for (int i = 1; i < argc; ++i) parameter += (i > 1 ? " " : "") + std::string(argv[i]);
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) folder = cwd;
  std::ifstream in(parameter, std::ios::binary | std::ios::ate);
  if (in) size = static_cast<long long>(in.tellg());
#endif
  // Written under another name first, so a reader never sees half of it.
  {
    std::ofstream out("started.tmp", std::ios::binary | std::ios::trunc);
    out << "parameter\t" << parameter << "\nfolder\t" << folder << "\nfile\t" << size << "\n";
    if (!out) return 1;
  }
  return std::rename("started.tmp", "started.txt") == 0 ? 0 : 1;
}
