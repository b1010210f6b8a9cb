// Failure: the one shape of an error in the tool, and Outcome, a step's
// value or its failure.
//
// Every step that meets something from outside (a file, the command line,
// the module, the system) and cannot go on returns a Failure: the exit
// status the call ends with and the message that says what and where
// ("model.obj:1207: point 9000 is out of range: the file has 8996 points").
// The message is made where the context is known; only the batch or main
// prints it. A step with a value returns Outcome<T>, one without returns
// Outcome<void>; both are tested with ok() and never hold both.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tool {

// What the tool returns to the shell.
enum ExitStatus : int {
  exitSuccess = 0,
  exitFailure = 1,        // the run or the output failed (the input was fine)
  exitBadInput = 2,       // bad command line, or an input file that cannot be read or is invalid
  exitModuleFailure = 3,  // the plug-in module will not load
};

struct Failure {
  int status = exitFailure;  // the exit status it ends the call with, never exitSuccess
  std::string message;       // what and where, without a trailing line ending; not empty

  // A failure of the run or the output (status 1).
  static Failure ofRun(std::string message) { return {exitFailure, std::move(message)}; }
  // A failure of the command line or of an input (status 2).
  static Failure ofInput(std::string message) { return {exitBadInput, std::move(message)}; }
};

// The message of an input that no longer holds the bytes that were read,
// for `name` (a path, or the name a stream was given).
inline std::string changedWhileWorkedOn(const std::string& name) {
  return name + ": the file changed while it was being worked on";
}

template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Outcome(Failure failure)                                                // NOLINT: implicit
      : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & {
    assert(ok() && "an outcome's value is read only when it holds one");
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok() && "an outcome's value is read only when it holds one");
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok() && "an outcome's value is read only when it holds one");
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The failure; only when !ok().
  const Failure& failure() const& {
    assert(!ok() && "an outcome's failure is read only when it holds one");
    return std::get<1>(state_);
  }
  Failure&& failure() && {
    assert(!ok() && "an outcome's failure is read only when it holds one");
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, Failure> state_;  // the value, or why there is none
};

// A step without a value: done, or its failure.
template <>
class Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }

  const Failure& failure() const& {
    assert(!ok() && "an outcome's failure is read only when it holds one");
    return *failure_;
  }
  Failure&& failure() && {
    assert(!ok() && "an outcome's failure is read only when it holds one");
    return std::move(*failure_);
  }

 private:
  std::optional<Failure> failure_;  // empty: done
};

}  // namespace tool
