#pragma once

#include <cstddef>
#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace kest {

// Thrown by `->` on an empty handle or record.
class NullError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that a reader refuses, and where in it, in bytes from its start.
class TextError : public std::runtime_error {
 public:
  TextError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// Thrown by an await that was cancelled. It is never reported.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

[[noreturn]] void ThrowNull(const std::type_info& type);
[[noreturn]] void ThrowOutOfRange(std::ptrdiff_t index, std::size_t size);

// The class name without its namespaces, as in "KeUIManager".
std::string_view TypeName(const std::type_info& type);

// Logs an exception that nobody handled, naming what was running.
void ReportException(const std::exception_ptr& error, std::string_view source);
int ReportedExceptionCount();

// Runs foreign code (a hook, handler or listener), so that its failure cannot take the caller down.
template <class Action>
void RunGuarded(std::string_view source, Action&& action) {
  try {
    action();
  } catch (...) {
    ReportException(std::current_exception(), source);
  }
}

}  // namespace kest
