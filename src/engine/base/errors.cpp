/*
 * Turns types and exceptions into readable text for the throw helpers and the log. Type names are
 * worked out once and kept for the life of the process, under a lock, while reported exceptions
 * are counted in an atomic.
 */
#include "engine/base/errors.h"

#include <cxxabi.h>
#include <fmt/core.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/base/log.h"

namespace kest {
namespace {

std::atomic<int> reportedExceptions = 0;

std::string PlainName(const std::type_info& type) {
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
  std::string name = demangled ? demangled.get() : type.name();
  if (name.ends_with('*')) name.pop_back();
  // The search ends at the first '<', so that scopes inside template arguments are passed over:
  // "kest::Box<kest::Item>" gives "Box<kest::Item>".
  const std::size_t scope = name.rfind("::", name.find('<'));
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace

void ThrowNull(const std::type_info& type) { throw NullError(fmt::format("an empty {} was used", TypeName(type))); }

void ThrowOutOfRange(std::ptrdiff_t index, std::size_t size) {
  throw std::out_of_range(fmt::format("index {} is outside a list of {}", index, size));
}

std::string_view TypeName(const std::type_info& type) {
  [[clang::no_destroy]] static std::mutex mutex;
  [[clang::no_destroy]] static std::unordered_map<std::type_index, std::string> names;
  const std::scoped_lock lock(mutex);
  auto [entry, isNew] = names.try_emplace(type);
  if (isNew) entry->second = PlainName(type);
  // The view outlives the lock because entries are never erased and a rehash does not move them.
  return entry->second;
}

void ReportException(const std::exception_ptr& error, std::string_view source) {
  std::string what = "unknown exception";
  try {
    // Rethrowing is how the type behind the pointer is found. Cancelled derives from
    // std::exception, so its handler has to come first.
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    return;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  ++reportedExceptions;
  LogError(fmt::format("Exception in {}: {}", source, what));
}

int ReportedExceptionCount() { return reportedExceptions; }

}  // namespace kest
