#include "app/CompanionFolders.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "text/Cp932.h"

namespace kv {

namespace {

struct Companion {
  const char* key;          // of section "Dir"
  const char* uninstallKey;  // under HKEY_LOCAL_MACHINE, UTF-8
  const char* suffix;        // appended to the install folder
};

constexpr Companion kCompanions[] = {
    {"TavoroTohyo2", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavoro投票プラグイン２_is1", ""},
    {"TavoroTohyo", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavoro投票プラグイン_is1", ""},
    {"jikeiretu", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirevan_is1", "\\Data"},
    {"mycompi", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelsoro_is1", ""},
};

#ifdef _WIN32
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ReadMachineValue(std::string_view key, std::string_view value) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return {};
  const std::wstring name = Wide(value);
  DWORD type = 0, bytes = 0;
  std::string out;
  if (RegQueryValueExW(h, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = bytes;
    if (RegQueryValueExW(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) == ERROR_SUCCESS) {
      text.resize(got / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();  // the stored terminator, if any
      out = Utf8(text);
    }
  }
  RegCloseKey(h);
  return out;
}
#endif

}  // namespace

MachineRegistryRead SystemMachineRegistry() {
#ifdef _WIN32
  return ReadMachineValue;
#else
  return {};
#endif
}

void DiscoverCompanionFolders(Settings& settings, const MachineRegistryRead& registry,
                              std::vector<std::string>& problems) {
  if (!registry) return;
  for (const Companion& c : kCompanions) {
    if (!settings.ReadText("Dir", c.key, "").empty()) continue;
    const std::string folder = registry(c.uninstallKey, "Inno Setup: App Path");
    if (folder.empty()) continue;
    if (FileResult r = settings.WriteText("Dir", c.key, ToCp932(folder + c.suffix)); !r) problems.push_back(r.error);
  }
}

}  // namespace kv
