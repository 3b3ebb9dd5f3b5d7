#include "jvlink/ComJVLink.h"

#include "text/Cp932.h"
#include "text/Format.h"

namespace kv {

ComRecord ConvertComRecord(std::string_view utf16, int code, const std::string& fileName) {
  ComRecord r;
  std::string utf8;
  Utf16ToUtf8(utf16, false, utf8);
  r.record = ToCp932(utf8);
  if (r.record.size() != static_cast<size_t>(code)) {
    const std::string kind = r.record.substr(0, 2);
    r.mismatch = J("JVReadの戻り値とレコードの長さが違います：") + (kind.empty() ? J("（空）") : kind) +
                 J("レコード、戻り値") + Fmt("%d", code) + J("バイト、変換後") + std::to_string(r.record.size()) +
                 J("バイト（ファイル ") + fileName + J("）");
  }
  return r;
}

}  // namespace kv

#ifdef _WIN32

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <map>
#include <vector>

namespace kv {
namespace {

// The code a call answers when COM itself failed (the object vanished, a method is missing, an
// argument of the wrong type): the component's "internal error".
constexpr int kComFailure = -401;

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The bytes of a UTF-16 string as Utf16ToUtf8 takes them.
std::string_view Utf16Bytes(const wchar_t* s, size_t n) {
  return std::string_view(reinterpret_cast<const char*>(s), n * sizeof(wchar_t));
}

// A BSTR that frees itself.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::string& ascii) : s_(::SysAllocString(Wide(ascii).c_str())) {}
  ~Bstr() { ::SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* Out() {
    ::SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  BSTR get() const { return s_; }
  std::string_view Bytes() const { return s_ ? Utf16Bytes(s_, ::SysStringLen(s_)) : std::string_view(); }
  // The text as UTF-8 (the component's strings are UTF-16).
  std::string Utf8() const {
    std::string out;
    Utf16ToUtf8(Bytes(), false, out);
    return out;
  }

 private:
  BSTR s_ = nullptr;
};

VARIANT InBstr(const Bstr& b) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b.get();  // borrowed: the Bstr frees it
  return v;
}
VARIANT InLong(long n) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
VARIANT RefLong(LONG* p) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4 | VT_BYREF;
  v.plVal = p;
  return v;
}
VARIANT RefBstr(Bstr& b) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR | VT_BYREF;
  v.pbstrVal = b.Out();
  return v;
}

// "HRESULT 0x80020005 型が一致しません。" (CP932): the code and the system's text for it.
std::string HresultText(HRESULT hr) {
  std::string text = Fmt("HRESULT 0x%08lX", static_cast<unsigned long>(hr));
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  if (n > 0 && buf) {
    std::string utf8;
    Utf16ToUtf8(Utf16Bytes(buf, n), false, utf8);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) utf8.pop_back();
    if (!utf8.empty()) text += " " + ToCp932(utf8);
  }
  if (buf) ::LocalFree(buf);
  if (text.find(' ', 8) == std::string::npos) {
    // No text from the system (wine has none for the dispatch codes): the code's name at least.
    static const struct {
      HRESULT hr;
      const char* name;
    } kNames[] = {
        {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"}, {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},       {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},           {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
        {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},             {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
        {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},                 {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
        {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"}, {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD"},
        {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},         {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    };
    for (const auto& n : kNames)
      if (n.hr == hr) text += std::string(" ") + n.name;
  }
  return text;
}

std::string Narrow(const wchar_t* w) {
  std::string s;
  for (; *w; ++w) s += static_cast<char>(*w);
  return s;
}

class ComJVLink : public JVLink {
 public:
  explicit ComJVLink(ComJVLinkOptions options) : opt_(std::move(options)) {}
  ~ComJVLink() override {
    if (disp_) disp_->Release();
    if (comInitialised_) ::CoUninitialize();
  }

  bool Available() const override { return Object() != nullptr; }

  int JVInit(const std::string& sid) override {
    Bstr s(sid);
    return CallLong(L"JVInit", {InBstr(s)});
  }

  std::string Version() const override {
    VARIANT result;
    ::VariantInit(&result);
    std::string v;
    if (Invoke(L"m_JVLinkVersion", DISPATCH_PROPERTYGET, {}, &result) &&
        SUCCEEDED(::VariantChangeType(&result, &result, 0, VT_BSTR))) {
      Bstr text;
      *text.Out() = result.bstrVal;  // the Bstr now owns it
      result.vt = VT_EMPTY;
      v = text.Utf8();
    }
    ::VariantClear(&result);
    return v;
  }

  int JVSetUIProperties() override {
    SetParentWindow();
    return CallLong(L"JVSetUIProperties", {});
  }

  JVOpenResult JVOpen(const std::string& dataspec, const std::string& fromTime, int option) override {
    SetParentWindow();
    Bstr spec(dataspec), from(fromTime), last;
    LONG readCount = 0, downloadCount = 0;
    JVOpenResult r;
    r.code = CallLong(L"JVOpen", {InBstr(spec), InBstr(from), InLong(option), RefLong(&readCount),
                                  RefLong(&downloadCount), RefBstr(last)});
    r.readCount = static_cast<int>(readCount);
    r.downloadCount = static_cast<int>(downloadCount);
    r.lastFileTimestamp = last.Utf8();
    return r;
  }

  int JVStatus() override { return CallLong(L"JVStatus", {}); }

  JVReadResult JVRead(int bufferSize) override {
    Bstr buff, file;
    LONG size = bufferSize;  // the buffer's size; the component leaves it as it is
    JVReadResult r;
    r.code = CallLong(L"JVRead", {RefBstr(buff), RefLong(&size), RefBstr(file)});
    r.fileName = ToCp932(file.Utf8());
    if (r.code > 0) {
      // The result is the record's length in bytes; the text is the record.
      ComRecord c = ConvertComRecord(buff.Bytes(), r.code, r.fileName);
      if (!c.mismatch.empty()) Log(c.mismatch);
      r.record = std::move(c.record);
    }
    return r;
  }

  int JVRTOpen(const std::string& dataspec, const std::string& key) override {
    SetParentWindow();
    Bstr spec(dataspec), k(key);
    return CallLong(L"JVRTOpen", {InBstr(spec), InBstr(k)});
  }

  void JVCancel() override { CallLong(L"JVCancel", {}); }

  int JVClose() override { return CallLong(L"JVClose", {}); }

  std::string CallFailureDetail() const override { return failure_; }

 private:
  // The component's IDispatch, created on the first call (nullptr when it cannot be).
  IDispatch* Object() const {
    if (tried_) return disp_;
    tried_ = true;
    const HRESULT init = ::CoInitialize(nullptr);
    comInitialised_ = SUCCEEDED(init);  // S_FALSE too: each success is matched by CoUninitialize
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(Wide(opt_.progId).c_str(), &clsid))) return nullptr;
    IDispatch* d = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))))
      return nullptr;
    disp_ = d;
    return disp_;
  }

  void Log(const std::string& line) const {
    if (opt_.log) opt_.log(line);
  }

  // A failed call: logged with the method and the HRESULT, kept for the message the user sees.
  void Failed(const wchar_t* method, const char* step, HRESULT hr) const {
    failure_ = "(" + HresultText(hr) + ")";
    Log(Narrow(method) + J("の呼び出しに失敗しました（") + step + J("）：") + HresultText(hr));
  }

  // Calls member name with args in their written order (kind: DISPATCH_METHOD, …). False after
  // logging the failure when COM could not make the call.
  bool Invoke(const wchar_t* name, WORD kind, std::vector<VARIANT> args, VARIANT* result) const {
    failure_.clear();
    IDispatch* d = Object();
    if (!d) {
      failure_ = J("(JV-Linkを作成できません)");
      return false;
    }
    DISPID id;
    if (auto it = ids_.find(name); it != ids_.end()) {
      id = it->second;
    } else {
      LPOLESTR n = const_cast<LPOLESTR>(name);
      if (const HRESULT hr = d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr)) {
        Failed(name, "GetIDsOfNames", hr);
        return false;
      }
      ids_.emplace(name, id);
    }
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // IDispatch takes the last one first
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (kind == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &put;
      params.cNamedArgs = 1;
    }
    if (const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr);
        FAILED(hr)) {
      Failed(name, "IDispatch::Invoke", hr);
      return false;
    }
    return true;
  }

  // Calls method; its result as a number. Out-parameters are written through the pointers the
  // args hold.
  int CallLong(const wchar_t* method, std::vector<VARIANT> args) const {
    VARIANT result;
    ::VariantInit(&result);
    int code = kComFailure;
    if (Invoke(method, DISPATCH_METHOD, std::move(args), &result)) {
      if (result.vt == VT_EMPTY) {
        code = 0;  // a method without a result (JVCancel)
      } else if (const HRESULT hr = ::VariantChangeType(&result, &result, 0, VT_I4); SUCCEEDED(hr)) {
        code = static_cast<int>(result.lVal);
      } else {
        Failed(method, "VariantChangeType", hr);
      }
    }
    ::VariantClear(&result);
    return code;
  }

  // ParentHWnd, once, before the first call that may show the component's dialogs.
  void SetParentWindow() {
    if (parentSet_ || !opt_.parentWindow) return;
    const std::intptr_t hwnd = opt_.parentWindow();
    if (hwnd == 0) return;
    parentSet_ = true;
    Invoke(L"ParentHWnd", DISPATCH_PROPERTYPUT, {InLong(static_cast<long>(hwnd))}, nullptr);
  }

  ComJVLinkOptions opt_;
  bool parentSet_ = false;
  mutable bool tried_ = false;
  mutable bool comInitialised_ = false;
  mutable IDispatch* disp_ = nullptr;
  mutable std::map<std::wstring, DISPID> ids_;
  mutable std::string failure_;  // the last call's failure, "(HRESULT …)"
};

}  // namespace

std::unique_ptr<JVLink> MakeComJVLink(ComJVLinkOptions options) {
  return std::make_unique<ComJVLink>(std::move(options));
}

bool ComJVLinkRegistered(const std::string& progId) {
  CLSID clsid;
  return SUCCEEDED(::CLSIDFromProgID(Wide(progId).c_str(), &clsid));
}

}  // namespace kv

#else

namespace kv {

std::unique_ptr<JVLink> MakeComJVLink(ComJVLinkOptions) { return nullptr; }
bool ComJVLinkRegistered(const std::string&) { return false; }

}  // namespace kv

#endif
