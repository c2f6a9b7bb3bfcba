/*
 * Describes an outcome as a value, or as an exception where a task has to be left early. A result
 * starts from a factory with its code, gains details through the setters, and may then be wrapped
 * in KeSystemResultException. The code alone decides success; the other fields only add detail.
 * The optional ones stay empty until set, which keeps "not given" apart from a value such as 0.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/base/enum.h"

namespace kest {

// Numbered in blocks of a thousand by area, with the Json codes continuing the AssetBundle block.
// The numbers are written out so that a new code does not shift the others. A new code also
// belongs in the KEST_ENUM list below, which names each of them.
enum class KeSystemResultCode {
  Success = 0,
  Server_UnknownMessage = 1,
  EntryMeta_NetworkFailed = 1000,
  EntryMeta_HttpFailed = 1001,
  EntryMeta_Exception = 1002,
  AssetBundle_NetworkFailed = 2000,
  AssetBundle_HttpFailed = 2001,
  AssetBundle_Exception = 2002,
  AssetBundle_DownloadRejected = 2003,
  AssetBundle_DiskFull = 2004,
  AssetBundle_CheckFileException = 2005,
  AssetBundle_CheckFileCrcException = 2006,
  AssetBundle_DownloadFileException = 2007,
  AssetBundle_DownloadFileNetworkFailed = 2008,
  AssetBundle_DownloadFileHttpFailed = 2009,
  AssetBundle_DownloadFileNotFound = 2010,
  AssetBundle_LoadFailed = 2011,
  AssetBundle_InvalidMetaFile = 2012,
  AssetBundle_UploadedWhileDownloading = 2013,
  AssetBundle_Canceled = 2014,
  AssetBundle_InvalidOndemandMetaFile = 2015,
  Json_LoadFailed = 2016,
  Json_DownloadFailed = 2017,
  GamePot_LoginFailed = 3000,
  GamePot_LoginCanceled = 3001,
  GamePot_LinkFailed = 3002,
  GamePot_PurchaseFailed = 3003,
  Nerion_LoginFailed = 4000,
  Nerion_LoginCanceled = 4001,
  Nerion_LinkFailed = 4002,
  Nerion_PurchaseFailed = 4003,
  UnknownResult = 9999,
};
KEST_ENUM(KeSystemResultCode, Success, Server_UnknownMessage, EntryMeta_NetworkFailed, EntryMeta_HttpFailed,
          EntryMeta_Exception, AssetBundle_NetworkFailed, AssetBundle_HttpFailed, AssetBundle_Exception,
          AssetBundle_DownloadRejected, AssetBundle_DiskFull, AssetBundle_CheckFileException,
          AssetBundle_CheckFileCrcException, AssetBundle_DownloadFileException, AssetBundle_DownloadFileNetworkFailed,
          AssetBundle_DownloadFileHttpFailed, AssetBundle_DownloadFileNotFound, AssetBundle_LoadFailed,
          AssetBundle_InvalidMetaFile, AssetBundle_UploadedWhileDownloading, AssetBundle_Canceled,
          AssetBundle_InvalidOndemandMetaFile, Json_LoadFailed, Json_DownloadFailed, GamePot_LoginFailed,
          GamePot_LoginCanceled, GamePot_LinkFailed, GamePot_PurchaseFailed, Nerion_LoginFailed, Nerion_LoginCanceled,
          Nerion_LinkFailed, Nerion_PurchaseFailed, UnknownResult);

// How a system flow ended: start-up, a download, a platform login or a purchase.
struct KeSystemResult {
  // Only declared here, because the struct is still incomplete inside its own body. Being const,
  // it does not accept the setters; a success with details starts from New.
  static const KeSystemResult Success;

  // The braces fill the first field, so ResultCode must stay first.
  static KeSystemResult New(KeSystemResultCode code) { return {code}; }
  // SetUrl returns a reference to the temporary, and returning by value copies the result before
  // that temporary is gone. A caller who chains setters on New must likewise keep a value, not a
  // reference.
  static KeSystemResult New(std::string url, KeSystemResultCode code) { return New(code).SetUrl(std::move(url)); }
  static KeSystemResult WithMessage(KeSystemResultCode code, const std::string& message) {
    // The same words serve the log and the player. The named fields must follow the order of their
    // declaration.
    return {.ResultCode = code, .LogMessage = message, .Message = message};
  }

  KeSystemResult& SetException(const std::exception& error);
  KeSystemResult& SetLog(std::string log);
  KeSystemResult& SetErrorCode(std::int64_t errCode);
  KeSystemResult& SetUrl(std::string url);
  KeSystemResult& SetHttpError(std::int64_t httpErrorCode);

  bool IsSuccess() const { return ResultCode == KeSystemResultCode::Success; }
  std::string ToString() const;

  KeSystemResultCode ResultCode = KeSystemResultCode::Success;
  std::optional<std::string> Exception;  // its message
  std::string LogMessage;
  std::optional<std::int64_t> ErrCode;  // of a platform SDK
  std::optional<std::string> Url;       // of a web request
  // Stays 0 until set, and ToString leaves it out when there is no Url.
  std::int64_t HttpErrorCode = 0;
  std::optional<std::string> Message;  // for the player
};

// Carries a failed result out of a flow's task.
class KeSystemResultException : public std::runtime_error {
 public:
  // The base class is initialised first, so ToString reads the result before it is moved into the
  // member. The text of what() is fixed at that point, and later changes to SystemResult do not
  // reach it.
  explicit KeSystemResultException(KeSystemResult result)
      : std::runtime_error(result.ToString()), SystemResult(std::move(result)) {}

  KeSystemResult SystemResult;
};

}  // namespace kest
