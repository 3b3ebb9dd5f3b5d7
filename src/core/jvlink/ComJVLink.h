#pragma once
// JV-Link through its COM automation interface (IDispatch late binding), on Windows where the
// component is installed. COM is initialised single-threaded on the thread that first uses the
// object; every later call must come from that thread (the command line's import does so).
//
// What the adapter relies on is the interface as documented, not any one build of it:
//   JVRead(ByRef buff As String, ByRef size As Long, ByRef filename As String) As Long — size is
//   the caller's buffer size, which the component leaves as it is; a result above 0 is the
//   number of bytes of the record it set; the record comes as a BSTR (the component's CP932
//   text converted to UTF-16) and is converted back here with the program's own CP932 table.
//   ParentHWnd (a Long property) names the window the component's dialogs belong to; it is set
//   before the first JVOpen or JVRTOpen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "jvlink/JVLink.h"

namespace kv {

// The ProgID the component registers.
inline constexpr const char* kJVLinkProgId = "JVDTLab.JVLink";

struct ComJVLinkOptions {
  std::string progId = kJVLinkProgId;
  // The window handle (HWND) set as ParentHWnd, asked for before the first call that may show
  // the component's dialogs (JVSetUIProperties, JVOpen, JVRTOpen); empty or 0 leaves it unset.
  std::function<std::intptr_t()> parentWindow;
  // Takes one CP932 line for each event the result codes cannot carry: a record whose length
  // disagrees with JVRead's result, an IDispatch call that failed. Empty: not reported.
  std::function<void(const std::string&)> log;
};

// The component behind options.progId; nullptr on a system without COM (every one but Windows).
// The object is created on the first call: Available() is false when it is not registered.
std::unique_ptr<JVLink> MakeComJVLink(ComJVLinkOptions options = {});

// True when progId is registered on this system (always false without COM).
bool ComJVLinkRegistered(const std::string& progId = kJVLinkProgId);

// A record as JVRead delivers it through COM, made CP932 again: utf16 holds the BSTR's
// characters (UTF-16, little-endian bytes), code is JVRead's result (> 0), fileName its file
// name (CP932). The record is the converted text whatever its length; when that length is not
// code, mismatch is the error-log line naming the record kind, both lengths and the file. The
// record is never padded or cut: a record of the wrong length is the store's to refuse.
struct ComRecord {
  std::string record;
  std::string mismatch;
};
ComRecord ConvertComRecord(std::string_view utf16, int code, const std::string& fileName);

}  // namespace kv
