/*
 * Fills in a result and turns it into one line of text. Each setter returns the result itself, so
 * that calls can be chained.
 */
#include "core/system_result.h"

#include "engine/text/format.h"

namespace kest {

const KeSystemResult KeSystemResult::Success;

KeSystemResult& KeSystemResult::SetException(const std::exception& error) {
  Exception = error.what();
  return *this;
}

KeSystemResult& KeSystemResult::SetLog(std::string log) {
  LogMessage = std::move(log);
  return *this;
}

KeSystemResult& KeSystemResult::SetErrorCode(std::int64_t errCode) {
  ErrCode = errCode;
  return *this;
}

KeSystemResult& KeSystemResult::SetUrl(std::string url) {
  Url = std::move(url);
  return *this;
}

KeSystemResult& KeSystemResult::SetHttpError(std::int64_t httpErrorCode) {
  HttpErrorCode = httpErrorCode;
  return *this;
}

std::string KeSystemResult::ToString() const {
  std::string text = EnumName(ResultCode);
  // An exception takes the place of LogMessage, which shows only without one.
  if (Exception) {
    text = Format("{0} Ex={1}", text, *Exception);
  } else if (!LogMessage.empty()) {
    text = Format("{0} Msg={1}", text, LogMessage);
  }
  if (ErrCode) text = Format("{0} ErrCode={1}", text, *ErrCode);
  // The HTTP status is printed only together with a Url. EntryMeta_HttpFailed with status 404 and
  // Url u gives "EntryMeta_HttpFailed HttpStatusCode=404 Url=u".
  if (Url) text = Format("{0} HttpStatusCode={1} Url={2}", text, HttpErrorCode, *Url);
  if (Message) text += " Msg=" + *Message;
  return text;
}

}  // namespace kest
