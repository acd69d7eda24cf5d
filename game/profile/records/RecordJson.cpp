/*
 * Turns the game's records into JSON text and back from a single field list per record type. A
 * list hands each key and member to a visitor: Writer fills a JSON object, Reader fills the
 * record, so both directions share the same keys. Arrays of records recurse through WriteObject
 * and ReadObject, with Reader carrying a path so that an error names the exact element.
 * ParseRecord parses the text, checks its shape and the required keys, then reads the fields, and
 * the first fault ends the read. The explicit instantiations at the end give other sources the
 * record types they can link against.
 */
#include "game/profile/records/RecordJson.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Field lists, in the order the keys are written. Visit works for const (writing) and mutable (reading)
// records.
template <typename R>
struct Fields;

template <>
struct Fields<UserIdentityModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("id", m.id);
        v("masked_platform_user_id", m.masked_platform_user_id);
    }
};

template <>
struct Fields<UserEquipModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("equip_id", m.equip_id);
        v("is_equipped", m.is_equipped);
    }
};

// A member missing from this list is neither written nor read, and the compiler does not complain.
// Renaming a key makes text saved under the old name read as the default, because Reader treats
// the new key as absent.
template <>
struct Fields<UserModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        // The inherited id has to be listed like any other member, since nothing visits the base
        // separately.
        v("id", m.id);
        v("name", m.name);
        v("gold", m.gold);
        v("unlocked_stage", m.unlocked_stage);
        v("unlocked_extreme_stage", m.unlocked_extreme_stage);
        v("save_id", m.save_id);
        v("updated_at", m.updated_at);
        v("user_identities", m.user_identities);
        v("user_equips", m.user_equips);
        v("stage_bests", m.stage_bests);
        v("gift_day", m.gift_day);
        v("gift_streak", m.gift_streak);
    }
};

template <>
struct Fields<StageBestModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("mode", m.mode);
        v("stage", m.stage);
        v("score", m.score);
    }
};

template <>
struct Fields<TokenModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("code", m.code);
        v("expire", m.expire);
        v("token", m.token);
    }
};

// The pin goes into the text as it is, so the output of ToJson for this record must be kept out of
// logs just like the field.
template <>
struct Fields<LoginParams> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("platform", m.platform);
        v("platform_user_id", m.platform_user_id);
        v("pin", m.pin);
    }
};

template <>
struct Fields<SendPhonePinParams> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("phone", m.phone);
    }
};

template <>
struct Fields<LoginResponse> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("status", m.status);
        v("pin", m.pin);
    }
};

template <>
struct Fields<VersionResponse> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("version", m.version);
        v("server_time", m.server_time);
    }
};

template <>
struct Fields<NetworkError> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("err_code", m.err_code);
        v("message", m.message);
    }
};

template <>
struct Fields<CountryCodeModel> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("id", m.id);
        v("name", m.name);
        v("dial_code", m.dial_code);
        v("code", m.code);
        v("flag", m.flag);
    }
};

template <>
struct Fields<CountryCodeCollection> {
    template <typename S, typename V>
    static void Visit(S& m, V& v) {
        v("array", m.array);
    }
};

// Declared ahead because Writer's array overload calls it for each element, while its body needs
// the complete Writer.
template <typename R>
ordered_json WriteObject(const R& record);

class Writer {
  public:
    explicit Writer(ordered_json& out) : out_(out) {}

    template <typename T>
    void operator()(const char* key, const T& value) {
        // ordered_json appends new keys in insertion order, so the order of the Visit calls is the
        // order in the text.
        out_[key] = value;
    }
    void operator()(const char* key, const std::optional<std::string>& value) {
        // An unset text keeps its key with a null; Reader takes that null as absent, so the value
        // comes back unset.
        out_[key] = value ? ordered_json(*value) : ordered_json(nullptr);
    }
    template <typename R>
    void operator()(const char* key, const std::vector<R>& records) {
        // Starting from array() makes an empty vector come out as []; a default-constructed value
        // would be written as null.
        ordered_json array = ordered_json::array();
        for (const R& record : records)
            array.push_back(WriteObject(record));
        out_[key] = std::move(array);
    }

  private:
    ordered_json& out_;
};

template <typename R>
ordered_json WriteObject(const R& record) {
    ordered_json out = ordered_json::object();
    Writer writer(out);
    Fields<R>::Visit(record, writer);
    return out;
}

template <typename R>
bool ReadObject(const json& object, const std::string& path, R& record, std::string& error);

// Visitor that copies JSON values into a record until the first fault. The shared error text
// doubles as the state: empty means good, so the caller must pass it in empty. Fields visited
// before a fault stay assigned, so a record whose read failed has to be discarded.
class Reader {
  public:
    Reader(const json& object, const std::string& path, std::string& error)
        : object_(object), path_(path), error_(error) {}

    bool ok() const { return error_.empty(); }

    template <typename Int>
    requires std::is_integral_v<Int> &&(!std::is_same_v<Int, bool>)void operator()(const char* key,
                                                                                   Int& value) {
        const json* v = Find(key);
        if (!v) return;
        // Must be tested before is_number_integer, which is true for unsigned values as well. Read
        // as int64, 18446744073709551615 would turn into -1 and pass the range check.
        if (v->is_number_unsigned()) {
            const auto n = v->get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return OutOfRange(key, *v);
            value = static_cast<Int>(n);
        } else if (v->is_number_integer()) {
            const auto n = v->get<std::int64_t>();
            if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) {
                return OutOfRange(key, *v);
            }
            value = static_cast<Int>(n);
        } else if (v->is_number_float()) {
            // Some servers write whole numbers as 5.0; anything with a fraction is not a count of gold.
            const double d = v->get<double>();
            // -2^63 and 2^63 are exact doubles, so the half-open test is exact for int64 too.
            const double low = static_cast<double>(std::numeric_limits<Int>::min());
            // Relies on Int being signed: for int32 the range is -2147483648 up to but excluding
            // 2147483648, so 2147483647.0 is accepted and 2147483648.0 refused. An unsigned Int
            // would make both bounds zero and refuse every value here.
            const double high = -low;
            if (!std::isfinite(d) || std::trunc(d) != d)
                return Fail(key, "expected a whole number, got " + v->dump());
            // Has to come before the cast, because converting a double outside the target's range
            // is undefined behaviour.
            if (d < low || d >= high) return OutOfRange(key, *v);
            value = static_cast<Int>(d);
        } else {
            Fail(key, std::string("expected an integer, got ") + v->type_name());
        }
    }

    void operator()(const char* key, bool& value) {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean()) return Fail(key, std::string("expected true or false, got ") + v->type_name());
        value = v->get<bool>();
    }

    void operator()(const char* key, std::string& value) {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) return Fail(key, std::string("expected a string, got ") + v->type_name());
        value = v->get<std::string>();
    }

    void operator()(const char* key, std::optional<std::string>& value) {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) return Fail(key, std::string("expected a string, got ") + v->type_name());
        value = v->get<std::string>();
    }

    template <typename R>
    void operator()(const char* key, std::vector<R>& records) {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) return Fail(key, std::string("expected an array, got ") + v->type_name());
        // A present array replaces the contents, even when it is []; an absent or null one
        // returned above and left them alone.
        records.clear();
        records.reserve(v->size());
        for (std::size_t i = 0; i < v->size(); ++i) {
            const std::string itemPath = Path(key) + "[" + std::to_string(i) + "]";
            const json& item = (*v)[i];
            // Without this test a number or text in the array would become an all-default record,
            // because find on a non-object finds no key.
            if (!item.is_object()) {
                // Set directly rather than through Fail, which would put the path in front a
                // second time.
                error_ = itemPath + ": expected an object, got " + item.type_name();
                return;
            }
            R record{};
            // The element's reader writes into the same error text, so a fault deep inside also
            // stops the outer record's remaining fields.
            if (!ReadObject(item, itemPath, record, error_)) return;
            records.push_back(std::move(record));
        }
    }

  private:
    // Absent and null are the same thing to every reader here.
    const json* Find(const char* key) const {
        // After a fault every later field looks absent, which keeps the first message and lets
        // Visit run to its end harmlessly.
        if (!ok()) return nullptr;
        const auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    // With path "user_equips[2]" and key "equip_id" this gives "user_equips[2].equip_id"; at the
    // top level, where the path is empty, it gives the bare key.
    std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    void Fail(const char* key, const std::string& why) { error_ = Path(key) + ": " + why; }
    void OutOfRange(const char* key, const json& v) { Fail(key, "number out of range: " + v.dump()); }

    const json& object_;
    // Held by reference, so the path must outlive the reader; ReadObject ensures this by keeping
    // its Reader local to the call.
    const std::string& path_;
    std::string& error_;
};

template <typename R>
bool ReadObject(const json& object, const std::string& path, R& record, std::string& error) {
    Reader reader(object, path, error);
    Fields<R>::Visit(record, reader);
    return reader.ok();
}

RecordError Fault(RecordError::Kind kind, std::string message) {
    return {kind, std::move(message)};
}

}  // namespace

// Checks run from coarse to fine: syntax, object, required keys, values. Text with both a missing
// required key and a wrong value is therefore reported as Missing. The outer catch turns
// exceptions from the later steps, such as a failed allocation, into a NotJson fault.
template <JsonRecord Record>
engine::Result<Record, RecordError> ParseRecord(std::string_view text,
                                                std::span<const std::string_view> required) {
    using Kind = RecordError::Kind;
    try {
        json document;
        try {
            document = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {
            // A number too big for a double is reported as out_of_range, not as a parse error.
            return Fault(Kind::NotJson, std::string("not valid JSON: ") + e.what());
        }
        // Needed before any lookup: in a top-level [] or number every key would seem absent, and
        // the read would succeed with all defaults.
        if (!document.is_object()) {
            return Fault(Kind::NotAnObject,
                         std::string("expected a JSON object, got ") + document.type_name());
        }
        // Tests presence only. The kind of value is checked later, and just for keys in the
        // record's field list.
        for (const std::string_view key : required) {
            const auto it = document.find(key);
            if (it == document.end() || it->is_null()) {
                return Fault(Kind::Missing, std::string(key) + ": missing");
            }
        }
        Record record{};
        std::string why;
        if (!ReadObject(document, std::string(), record, why)) {
            return Fault(Kind::WrongValue, std::move(why));
        }
        return record;
    } catch (const std::exception& e) {
        return Fault(Kind::NotJson, std::string("could not read JSON: ") + e.what());
    }
}

template <JsonRecord Record>
std::string ToJson(const Record& record) {
    try {
        // Compact, with non-ASCII characters kept as UTF-8. Under the default strict handler one
        // bad byte in a name would throw, and the catch below would reduce the whole record to
        // "{}".
        return WriteObject(record).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    } catch (const std::exception&) {
        // Only allocation can fail here; an empty object is what every reader takes as "all defaults".
        return "{}";
    }
}

engine::Result<CountryCodeCollection, RecordError> ParseCountryCodeList(std::string_view bareArray) {
    std::string wrapped;
    // The 10 extra characters are the 9 of the opening wrapper and the closing brace.
    wrapped.reserve(bareArray.size() + 10);
    wrapped.append("{\"array\":").append(bareArray).append("}");
    // Faults are worded for the wrapped text: a bad entry is named like "array[3].dial_code", and
    // an object in place of the list gives WrongValue for "array". Empty input is NotJson, while a
    // bare null yields an empty list.
    return ParseRecord<CountryCodeCollection>(wrapped);
}

#define CHOMPCHAIN_RECORD_JSON(Record)                                                                   \
    template engine::Result<Record, RecordError> ParseRecord<Record>(std::string_view,                   \
                                                                     std::span<const std::string_view>); \
    template std::string ToJson<Record>(const Record&);

// The template bodies are visible only in this source, so a new record type needs an entry here, a
// Fields specialisation and a place in the JsonRecord concept. Without the entry, callers
// elsewhere compile but fail to link.
CHOMPCHAIN_RECORD_JSON(UserModel)
CHOMPCHAIN_RECORD_JSON(UserIdentityModel)
CHOMPCHAIN_RECORD_JSON(UserEquipModel)
CHOMPCHAIN_RECORD_JSON(StageBestModel)
CHOMPCHAIN_RECORD_JSON(TokenModel)
CHOMPCHAIN_RECORD_JSON(LoginParams)
CHOMPCHAIN_RECORD_JSON(SendPhonePinParams)
CHOMPCHAIN_RECORD_JSON(LoginResponse)
CHOMPCHAIN_RECORD_JSON(VersionResponse)
CHOMPCHAIN_RECORD_JSON(NetworkError)
CHOMPCHAIN_RECORD_JSON(CountryCodeModel)
CHOMPCHAIN_RECORD_JSON(CountryCodeCollection)

#undef CHOMPCHAIN_RECORD_JSON

}  // namespace game
