#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>

#include "engine/Result.h"

#include "game/profile/records/CountryCodeCollection.h"
#include "game/profile/records/CountryCodeModel.h"
#include "game/profile/records/LoginParams.h"
#include "game/profile/records/LoginResponse.h"
#include "game/profile/records/NetworkError.h"
#include "game/profile/records/SendPhonePinParams.h"
#include "game/profile/records/TokenModel.h"
#include "game/profile/records/UserEquipModel.h"
#include "game/profile/records/UserIdentityModel.h"
#include "game/profile/records/UserModel.h"
#include "game/profile/records/VersionResponse.h"

// JSON form of the records the game exchanges with the backend, stores locally and reads from data files.
//
// Writing: one compact object, every field under its own name in declared order (base `id` first). Unset
// texts are written as "" and unset arrays as []; only VersionResponse::version can be null.
//
// Reading: undeclared keys are ignored; an absent key, a null and an empty text or array all leave the field
// at its default. A declared key holding the wrong kind of value (a text for `gold`, a fraction or an
// out-of-range number for an integer, a non-object inside an array of records) fails the whole read: a
// half-read profile would quietly lose the player's gold or items on the next save, so the caller gets an
// error instead.

namespace game {

template <typename T>
concept JsonRecord = std::same_as<T, UserModel> || std::same_as<T, UserIdentityModel> ||
    std::same_as<T, UserEquipModel> || std::same_as<T, StageBestModel> || std::same_as<T, TokenModel> ||
    std::same_as<T, LoginParams> || std::same_as<T, SendPhonePinParams> || std::same_as<T, LoginResponse> ||
    std::same_as<T, VersionResponse> || std::same_as<T, NetworkError> || std::same_as<T, CountryCodeModel> ||
    std::same_as<T, CountryCodeCollection>;

/// Why a record could not be read: what kind of fault, for a caller that answers differently by cause, and
/// one line naming the offending key.
struct RecordError {
    enum class Kind {
        NotJson,      // not JSON at all, or cut short
        NotAnObject,  // JSON, but not an object
        Missing,      // a key of `required` absent or null
        WrongValue,   // a declared key holding the wrong kind of value, or one out of range
    };
    Kind kind = Kind::WrongValue;
    std::string message;
};

/// Reads a record from the text of a JSON object. Fails (not JSON, truncated, not an object, a wrong-typed
/// value, a key of `required` absent or null at the top level) with why. Never throws.
template <JsonRecord Record>
engine::Result<Record, RecordError> ParseRecord(std::string_view json,
                                                std::span<const std::string_view> required = {});

/// The record as one compact JSON object. Texts that are not valid UTF-8 are written with U+FFFD in place of
/// the bad bytes rather than failing. Never throws.
template <JsonRecord Record>
std::string ToJson(const Record& record);

/// Reads the country-code asset, a bare JSON array of entries, by wrapping it as {"array": <text>}.
engine::Result<CountryCodeCollection, RecordError> ParseCountryCodeList(std::string_view bareArray);

}  // namespace game
