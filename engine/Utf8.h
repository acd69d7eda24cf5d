#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when it starts with a
/// byte that begins no such sequence (a stray continuation byte, an overlong form, a surrogate, a cut-off
/// end).
std::size_t Utf8SequenceLength(std::string_view text);

/// The first code point of `text`, or 0 when it does not start with a well-formed sequence.
std::uint32_t Utf8FirstCodePoint(std::string_view text);

/// Whether all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

/// Outside text made fit for one log line: control characters and bytes that are not UTF-8 written as \xNN,
/// and cut after `limit` characters with "...".
std::string QuotedForLog(std::string_view text, std::size_t limit = 40);

}  // namespace engine
