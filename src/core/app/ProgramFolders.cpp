#include "app/ProgramFolders.h"

#include <algorithm>

#include "app/DamagedFiles.h"
#include "app/ErrorLog.h"
#include "app/FolderLock.h"
#include "app/Settings.h"
#include "text/Cp932.h"

namespace kv {
namespace {

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string FoldedGeneric(const fs::path& p) {
  const std::u8string g = p.generic_u8string();
  std::string s(g.begin(), g.end());
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The path with every symbolic link resolved, also one at the end that points nowhere yet.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path at = fs::absolute(p, ec).lexically_normal();
  for (int hops = 0; hops < 16 && fs::is_symlink(at, ec); ++hops) {
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) break;
    at = (to.is_absolute() ? to : at.parent_path() / to).lexically_normal();
  }
  const fs::path canon = fs::weakly_canonical(at, ec);
  return ec ? at : canon;
}

}  // namespace

std::string StoredFileOutputRefusal(const fs::path& prog, const fs::path& out) {
  const fs::path target = Resolved(out);
  const std::string t = FoldedGeneric(target), home = FoldedGeneric(Resolved(prog));
  std::string rest;
  if (t == home) {
    rest = ".";
  } else {
    if (!t.starts_with(home) || (home.back() != '/' && t[home.size()] != '/')) return {};
    rest = t.substr(home.back() == '/' ? home.size() : home.size() + 1);
  }
  const std::string first = rest.substr(0, rest.find('/'));
  bool stored = rest == "." || first == "data" || first == "sei" || first == "chg" || first == kDamagedFolderName;
  if (!stored && first == rest) {
    for (const char* name : {kSettingsFileName, kCandidateSetFileName, kErrorLogFileName, kFolderLockFileName,
                             kStoreWriteLockFileName})
      stored |= FoldedGeneric(name) == first;
    stored |= first.starts_with("yosowriten") && first.ends_with(".txt");
  }
  if (!stored) return {};
  return "refused: " + PathToUtf8(out) + " is " +
         (target == out ? std::string() : "(through " + PathToUtf8(target) + ") ") +
         "inside the stored files of the program folder " + PathToUtf8(prog) +
         " (day, past-run and change files, settings, candidate sets, processed-days lists); "
         "write the output somewhere else";
}

fs::path ExecutableFolder() {
  const fs::path exe = ExecutableFile();
  return exe.empty() ? fs::path() : exe.parent_path();
}

fs::path ChooseProgramFolder(const std::optional<fs::path>& home) {
  std::error_code ec;
  fs::path p = home ? *home : ExecutableFolder();
  if (p.empty()) p = fs::current_path(ec);
  fs::path abs = fs::absolute(p, ec);
  fs::path folder = (ec ? p : abs).lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // "/a/b/" -> "/a/b"
  return folder;
}

ProgramFolders LocateProgramFolders(const fs::path& prog) {
  ProgramFolders f;
  f.prog = prog;
  f.data = ResolveNoCase(prog, "DATA");
  f.sei = ResolveNoCase(prog, "SEI");
  f.csv = ResolveNoCase(prog, "CSV");
  f.chg = ResolveNoCase(prog, "CHG");
  return f;
}

FileResult CreateProgramFolders(const fs::path& prog, ProgramFolders& out) {
  std::error_code ec;
  fs::create_directories(prog, ec);
  if (ec) return FileResult::Fail("cannot create " + prog.string() + ": " + ec.message());
  out = LocateProgramFolders(prog);
  for (const fs::path* p : {&out.data, &out.sei, &out.csv, &out.chg}) {
    if (fs::is_directory(*p, ec)) continue;
    fs::create_directory(*p, ec);
    if (ec || !fs::is_directory(*p)) {
      return FileResult::Fail("cannot create " + p->string() + ": " +
                              (ec ? ec.message() : std::string("a file of that name exists")));
    }
  }
  return {};
}

std::vector<std::string> ListDays(const fs::path& dataFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = PathToCp932(it->path().filename());
    if (!EndsWithNoCase(name, ".jvRA") || it->is_directory(ec)) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> days;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    std::string day = CutBytes(*it, 14);
    if (days.empty() || days.back() != day) days.push_back(std::move(day));
  }
  return days;
}

}  // namespace kv
