#include "TerminalPorts.h"

#include <unistd.h>

#include <algorithm>
#ifdef _WIN32
#include <windows.h>
#endif

#include <csignal>
#include <thread>
#include <iostream>
#include <ostream>

#include "text/Cp932.h"

namespace kv::cli {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) { gInterrupted = 1; }
}  // namespace

CtrlCWatch::CtrlCWatch() {
  gInterrupted = 0;
  previous_ = std::signal(SIGINT, OnInterrupt);
}

CtrlCWatch::~CtrlCWatch() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }

void PumpWindowMessages() {
#ifdef _WIN32
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
#endif
}

void WaitPumpingMessages(std::chrono::steady_clock::time_point until) {
#ifdef _WIN32
  for (;;) {
    PumpWindowMessages();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // Wakes as soon as a message arrives, else at the moment.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
  }
#else
  std::this_thread::sleep_until(until);
#endif
}

bool CtrlCWatch::Take() {
  if (!gInterrupted) return false;
  gInterrupted = 0;
  return true;
}

namespace {
size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }
}  // namespace

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = Utf8Length(static_cast<unsigned char>(utf8[i]));
    width += len >= 3 ? 2 : 1;
    i += len;
  }
  return width;
}

std::string CutToColumns(std::string_view utf8, size_t columns) {
  size_t width = 0, i = 0;
  while (i < utf8.size() && utf8[i] != '\n' && utf8[i] != '\r') {
    const size_t len = Utf8Length(static_cast<unsigned char>(utf8[i]));
    const size_t w = len >= 3 ? 2 : 1;
    if (width + w > columns) break;
    width += w;
    i += len;
  }
  return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

ProgressStyle ChooseProgressStyle(bool asked) {
  if (asked) return ProgressStyle::Lines;
  return ::isatty(STDERR_FILENO) ? ProgressStyle::OneLine : ProgressStyle::Off;
}

bool ProgressLine::Wanted() const {
  if (style_ != ProgressStyle::OneLine) return style_ == ProgressStyle::Lines;
  return !shown_ || std::chrono::steady_clock::now() - last_ >= std::chrono::milliseconds(100);
}

void ProgressLine::Show(const std::string& utf8) {
  if (!Wanted()) return;
  if (style_ == ProgressStyle::Lines) {
    err_ << utf8 << '\n' << std::flush;
    return;
  }
  last_ = std::chrono::steady_clock::now();
  // Cut to 79 columns, so that the line never wraps and \r always returns to its start; blanks
  // cover what is left of a longer line before (no terminal control codes: the Windows console
  // shows them as text).
  const std::string text = CutToColumns(utf8, 79);
  const size_t width = DisplayWidth(text);
  err_ << '\r' << text << std::string(width < shownWidth_ ? shownWidth_ - width : 0, ' ') << std::flush;
  shownWidth_ = width;
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  err_ << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
  shown_ = false;
  shownWidth_ = 0;
}

int ClearingOutput::overflow(int c) {
  progress_.Clear();
  return c == traits_type::eof() ? traits_type::not_eof(c) : inner_->sputc(static_cast<char>(c));
}

std::streamsize ClearingOutput::xsputn(const char* s, std::streamsize n) {
  progress_.Clear();
  return inner_->sputn(s, n);
}

ProgressAwareStdout::ProgressAwareStdout(ProgressLine& progress) : buf_(std::cout.rdbuf(), progress) {
  if (progress.Style() == ProgressStyle::OneLine && ::isatty(STDOUT_FILENO)) previous_ = std::cout.rdbuf(&buf_);
}

ProgressAwareStdout::~ProgressAwareStdout() {
  if (previous_) {
    std::cout.flush();
    std::cout.rdbuf(previous_);
  }
}

TerminalUi::~TerminalUi() {
  if (!status_.empty() && !statusTold_) Line("", status_);
}

void TerminalUi::Line(const char* prefix, const std::string& cp932) {
  progress_.Clear();
  std::string text = ToUtf8(cp932);
  // Message boxes break lines with CR LF; a terminal wants LF.
  std::string clean;
  for (char c : text)
    if (c != '\r') clean += c;
  err_ << prefix << clean << '\n';
}

void TerminalUi::Info(const std::string& text) { Line("", text); }
void TerminalUi::Warning(const std::string& text) { Line("warning: ", text); }
void TerminalUi::Plain(const std::string& text) { Line("", text); }

bool TerminalUi::AskYesNo(const std::string& text) {
  Line("", text);
  if (assumeYes_) {
    err_ << "[y/N] y (--yes)\n";
    return true;
  }
  if (!::isatty(STDIN_FILENO)) {
    err_ << "[y/N] n (no terminal to answer)\n";
    return false;
  }
  err_ << "[y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

// The status line carries both the steps of a fetch ("…ｵｯｽﾞ取得中", cleared when it is done) and
// problems (left standing). A text that is cleared was progress; one that stands until another
// replaces it, or until the command ends, is told as a message.
void TerminalUi::Status(const std::string& text) {
  if (text == status_) return;
  if (!status_.empty() && !statusTold_) Line("", status_);
  status_ = text;
  statusTold_ = false;
  if (text.empty()) return;
  progress_.Show(ToUtf8(text));
  statusTold_ = progress_.Style() == ProgressStyle::Lines;
}

void TerminalUi::ProgressShow(const std::string& headline) {
  headline_ = ToUtf8(headline);
  progress_.Show(headline_);
}

void TerminalUi::ProgressDetail(const std::string& detail) {
  if (!progress_.Wanted()) return;  // the per-runner and per-pair steps come by the thousand
  progress_.Show(progress_.Style() == ProgressStyle::Lines ? "  " + ToUtf8(detail) : headline_ + " " + ToUtf8(detail));
}

bool TerminalDesktop::OpenFile(const std::string& utf8Path) {
  std::cerr << "open: " << utf8Path << '\n';
  return true;
}

bool TerminalDesktop::StartProgram(const std::string& utf8Program, const std::string& parameter,
                                   const std::string& utf8WorkDir) {
  std::cerr << "not started (no program starts from the terminal): " << utf8Program << ' ' << ToUtf8(parameter)
            << " in " << utf8WorkDir << '\n';
  return false;
}

}  // namespace kv::cli
