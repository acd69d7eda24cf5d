// Date-time texts: token expiry from the backend and save times from the profile. The first byte picks the
// local time zone (parsing and formatting depend on it); the rest is the text. Whatever parses must format
// and parse back to the same instant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "engine/DateTime.h"
#include "fuzz/FuzzCheck.h"

namespace {

// Daylight saving in both hemispheres, half- and quarter-hour offsets, the extremes, and zones whose
// history holds offsets that are not whole minutes.
constexpr const char* ZONES[] = {"UTC",
                                 "Europe/Berlin",
                                 "America/New_York",
                                 "Australia/Lord_Howe",
                                 "Asia/Kathmandu",
                                 "Pacific/Kiritimati",
                                 "Pacific/Pago_Pago",
                                 "America/St_Johns",
                                 "Asia/Taipei",
                                 "Africa/Monrovia"};

void UseZone(const char* zone) {
    static const char* current = nullptr;
    if (zone == current) return;
    setenv("TZ", zone, 1);
    tzset();
    current = zone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    UseZone(ZONES[data[0] % (sizeof ZONES / sizeof ZONES[0])]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto instant = engine::DateTime::Parse(text);
    if (!instant) return 0;
    const std::string written = engine::DateTime::FormatRoundTrip(*instant);
    const auto back = engine::DateTime::Parse(written);
    if (!back || *back != *instant) {
        std::fprintf(stderr, "input: %.*s\nwritten: %s\n", static_cast<int>(text.size()), text.data(),
                     written.c_str());
    }
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == *instant);
    FUZZ_CHECK(engine::DateTime::FormatRoundTrip(*back) == written);
    return 0;
}
