#pragma once
// A JV-Link that passes every call on to another one and knows whether a read cycle is open: from
// an open that succeeded (JVOpen or JVRTOpen answering 0) to the next JVClose. The component
// refuses a second open (-202) until the cycle in progress is closed, and the read loops let
// window messages run between reads, so whatever a message may start (the race day's timers)
// asks CycleOpen() first and waits for a later turn instead of opening a cycle of its own.
#include <string>

#include "jvlink/JVLink.h"

namespace kv {

class WatchedJVLink : public JVLink {
 public:
  explicit WatchedJVLink(JVLink& inner) : inner_(inner) {}

  // True between a successful JVOpen or JVRTOpen and the next JVClose.
  bool CycleOpen() const { return open_; }

  bool Available() const override { return inner_.Available(); }
  int JVInit(const std::string& sid) override { return inner_.JVInit(sid); }
  std::string Version() const override { return inner_.Version(); }
  int JVSetUIProperties() override { return inner_.JVSetUIProperties(); }
  JVOpenResult JVOpen(const std::string& dataspec, const std::string& fromTime, int option) override {
    JVOpenResult r = inner_.JVOpen(dataspec, fromTime, option);
    open_ = open_ || r.code == 0;
    return r;
  }
  int JVStatus() override { return inner_.JVStatus(); }
  JVReadResult JVRead(int bufferSize) override { return inner_.JVRead(bufferSize); }
  int JVRTOpen(const std::string& dataspec, const std::string& key) override {
    const int code = inner_.JVRTOpen(dataspec, key);
    open_ = open_ || code == 0;
    return code;
  }
  void JVCancel() override { inner_.JVCancel(); }
  int JVClose() override {
    open_ = false;
    return inner_.JVClose();
  }
  std::string CallFailureDetail() const override { return inner_.CallFailureDetail(); }

 private:
  JVLink& inner_;
  bool open_ = false;
};

}  // namespace kv
