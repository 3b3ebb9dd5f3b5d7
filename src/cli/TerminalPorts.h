#pragma once
// The ports on a terminal: messages go to the error stream as UTF-8, progress as ProgressLine
// allows, questions are asked on the terminal (No when there is no one to answer), the clipboard
// is kept in memory.
#include <chrono>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>

#include "app/Ports.h"

namespace kv::cli {

// Columns a UTF-8 text takes on a terminal (East Asian wide characters take two).
size_t DisplayWidth(std::string_view utf8);
// The longest start of a UTF-8 text that takes at most `columns` columns and holds no line break.
std::string CutToColumns(std::string_view utf8, size_t columns);

// One rule for the progress of every command: results go to the standard output, and progress
// goes to the error stream only when asked for with --progress (one line per step) or, when the
// error stream is a terminal, as one line rewritten in place; otherwise it is left out.
enum class ProgressStyle { Off, Lines, OneLine };
ProgressStyle ChooseProgressStyle(bool asked);

class ProgressLine {
 public:
  ProgressLine(std::ostream& err, ProgressStyle style) : err_(err), style_(style) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  ProgressStyle Style() const { return style_; }
  // Whether a step shown now would be written (callers skip building texts that would not be).
  bool Wanted() const;
  // One step (UTF-8): a line of its own (Lines), the line rewritten (OneLine, at most ten times
  // a second, cut to the terminal's usual width), or nothing (Off).
  void Show(const std::string& utf8);
  // The rewritten line erased, before anything else is written to the terminal.
  void Clear();

 private:
  std::ostream& err_;
  ProgressStyle style_;
  bool shown_ = false;
  size_t shownWidth_ = 0;  // columns of the line on the terminal
  std::chrono::steady_clock::time_point last_{};
};

// The standard output's buffer when it shares the terminal with the rewritten progress line: the
// line is erased before each write, so results never land behind a step's text.
class ClearingOutput : public std::streambuf {
 public:
  ClearingOutput(std::streambuf* inner, ProgressLine& progress) : inner_(inner), progress_(progress) {}

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return inner_->pubsync(); }

 private:
  std::streambuf* inner_;
  ProgressLine& progress_;
};

// Installs ClearingOutput on std::cout for the object's life when the progress line is rewritten
// on a terminal that is also the standard output.
class ProgressAwareStdout {
 public:
  explicit ProgressAwareStdout(ProgressLine& progress);
  ~ProgressAwareStdout();
  ProgressAwareStdout(const ProgressAwareStdout&) = delete;
  ProgressAwareStdout& operator=(const ProgressAwareStdout&) = delete;

 private:
  ClearingOutput buf_;
  std::streambuf* previous_ = nullptr;
};

// What a command's own progress step goes through (UTF-8).
inline void ShowProgress(ProgressLine* progress, const std::string& utf8) {
  if (progress) progress->Show(utf8);
}

// Runs the window messages waiting on this thread. On Windows the JV-Link component downloads
// and shows its dialogs through the calling thread's message queue, so every wait of a command
// that uses it lets them run; elsewhere there are none.
void PumpWindowMessages();
// Waits until `until`, letting window messages run meanwhile (never a bare sleep on Windows).
void WaitPumpingMessages(std::chrono::steady_clock::time_point until);

class TerminalUi : public UiPort {
 public:
  TerminalUi(std::ostream& err, bool assumeYes, ProgressLine& progress)
      : err_(err), assumeYes_(assumeYes), progress_(progress) {}
  // A status line still standing at the end is told (see Status).
  ~TerminalUi() override;

  void Info(const std::string& text) override;
  void Warning(const std::string& text) override;
  void Plain(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void Beep() override {}
  void Status(const std::string& text) override;
  void ProgressShow(const std::string& headline) override;
  void ProgressDetail(const std::string& detail) override;
  void ProgressBar(int, int) override {}
  void ProgressHide() override { progress_.Clear(); }
  void BusyCursor(bool) override {}
  void ProcessMessages() override { PumpWindowMessages(); }

 private:
  void Line(const char* prefix, const std::string& cp932);
  std::ostream& err_;
  bool assumeYes_;
  ProgressLine& progress_;
  std::string headline_;
  std::string status_;       // the status line's text (CP932)
  bool statusTold_ = false;  // status_ has been written as a line
};

// The terminal's port without the progress lines (the per-runner and per-pair lines of a load
// and a comparison): messages and questions go on to ui.
class QuietUi : public NoProgressUi {
 public:
  using NoProgressUi::NoProgressUi;
  void ProcessMessages() override { PumpWindowMessages(); }
};

// Ctrl-C while the object lives: the first press is remembered instead of ending the program, so
// a long command can stop where it is safe to (Take() asks and forgets).
class CtrlCWatch {
 public:
  CtrlCWatch();
  ~CtrlCWatch();
  CtrlCWatch(const CtrlCWatch&) = delete;
  CtrlCWatch& operator=(const CtrlCWatch&) = delete;
  bool Take();

 private:
  void (*previous_)(int);
};

class TerminalDesktop : public Desktop {
 public:
  void SetClipboard(const std::string& text) override { clipboard_ = text; }
  bool OpenFile(const std::string& utf8Path) override;
  bool StartProgram(const std::string& utf8Program, const std::string& parameter,
                    const std::string& utf8WorkDir) override;

 private:
  std::string clipboard_;
};

}  // namespace kv::cli
