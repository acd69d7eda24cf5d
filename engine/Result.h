#pragma once

#include <string>
#include <utility>
#include <variant>

namespace engine {

/// Why something could not be done: one line for the player and the log.
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) {
    return {std::move(message)};
}

/// What every loader, store and parser gives back: its value, or why there is none. `E` is `Failure` or an
/// error type of its own with a `message` (for callers that answer differently by kind of fault). Read it as
/// an optional: `if (!result) Report(result.error().message);` and then `*result` or `result->`.
template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return state_.index() == 0; }
    bool ok() const { return state_.index() == 0; }

    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    /// An empty one when it did not fail.
    const E& error() const {
        static const E none{};
        return ok() ? none : std::get<1>(state_);
    }

    template <typename U>
    T value_or(U&& fallback) const& {
        return ok() ? **this : static_cast<T>(std::forward<U>(fallback));
    }
    /// A failed result equals no value.
    friend bool operator==(const Result& result, const T& value) { return result.ok() && *result == value; }

  private:
    std::variant<T, E> state_;
};

/// Done, or why not.
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : error_(std::move(error)), failed_(true) {}

    explicit operator bool() const { return !failed_; }
    bool ok() const { return !failed_; }

    /// An empty one when it did not fail.
    const E& error() const { return error_; }

  private:
    E error_{};
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace engine
