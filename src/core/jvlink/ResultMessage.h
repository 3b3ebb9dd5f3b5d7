#pragma once
// The Japanese text of a JV-Link result code.
#include <string>
#include <string_view>

namespace kv {

// The message for the result code of a JV-Link operation named method ("JVOpen", "JVRead", …):
// the operation's text for the code followed by "(code)" (CP932). A code the operation's table
// does not list, or an unknown operation, gives only "(code)".
std::string JVResultMessage(std::string_view method, int code);

class JVLink;

// The message for the result of a call made on jv: JVResultMessage, then what the user needs
// beyond it — the adapter's detail when the call itself failed (-401 with its HRESULT), and for
// an open refused for want of a service key (-303) where the key is entered.
std::string JVCallMessage(const JVLink& jv, std::string_view method, int code);

// Where the service key is entered: the component's settings dialog.
std::string ServiceKeyAdvice();

}  // namespace kv
