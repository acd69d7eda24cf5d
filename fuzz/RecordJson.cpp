// Every JSON record the game reads from the backend, the preference store or the country-code asset. The
// first byte picks the record; the rest is the text. Whatever reads must write and read back to the same
// record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "game/profile/records/RecordJson.h"

namespace {

// Holds the reader and writer of each record type to each other. The entry point picks a type by
// the first byte, Fuzz or FuzzCountryCodeList parses the text, and a refusal must carry a message.
// A parsed record comes here to be written, read again and compared as a record and as text. The
// comparison starts from the parsed record, not the input, since the same record can be spelled in
// many ways in JSON. The failing text is printed before the checks, because they abort.
template <typename Record>
void CheckRoundTrip(const Record& record) {
    const std::string written = game::ToJson(record);
    const auto again = game::ParseRecord<Record>(written);
    if (!again)
        std::fprintf(stderr, "written: %s\nerror: %s\n", written.c_str(), again.error().message.c_str());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(*again == record);
    FUZZ_CHECK(game::ToJson(*again) == written);
}

// The type cannot be deduced from the text, so each caller names it.
template <typename Record>
void Fuzz(std::string_view text) {
    const auto record = game::ParseRecord<Record>(text);
    if (!record) {
        FUZZ_CHECK(!record.error().message.empty());
        return;
    }
    CheckRoundTrip(*record);
}

// The list has its own parser, but the round trip reads it back through ParseRecord, so the
// written form must be one that ParseRecord accepts for that type.
void FuzzCountryCodeList(std::string_view text) {
    const auto list = game::ParseCountryCodeList(text);
    if (!list) {
        FUZZ_CHECK(!list.error().message.empty());
        return;
    }
    CheckRoundTrip(*list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte 12 gives remainder 0 and reads a UserModel; only remainder 11, such as byte 23, falls
    // to the default and reads the list.
    switch (data[0] % 12) {
        case 0:
            Fuzz<game::UserModel>(text);
            break;
        case 1:
            Fuzz<game::UserIdentityModel>(text);
            break;
        case 2:
            Fuzz<game::UserEquipModel>(text);
            break;
        case 3:
            Fuzz<game::TokenModel>(text);
            break;
        case 4:
            Fuzz<game::LoginParams>(text);
            break;
        case 5:
            Fuzz<game::SendPhonePinParams>(text);
            break;
        case 6:
            Fuzz<game::LoginResponse>(text);
            break;
        case 7:
            Fuzz<game::VersionResponse>(text);
            break;
        case 8:
            Fuzz<game::NetworkError>(text);
            break;
        case 9:
            Fuzz<game::CountryCodeModel>(text);
            break;
        case 10:
            Fuzz<game::CountryCodeCollection>(text);
            break;
        default:
            FuzzCountryCodeList(text);
            break;
    }
    return 0;
}
