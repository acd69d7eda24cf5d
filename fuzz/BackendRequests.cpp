// The development backend's request bodies and bearer headers, straight into BackendService (no HTTP) with
// a database in a temporary folder. The first byte picks the endpoint; the rest is the body or header.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "game/profile/records/RecordJson.h"
#include "server/BackendService.h"
#include "server/PhoneNumber.h"

namespace {

constexpr const char* OWN_PHONE = "1-5550100";

// One second passes per request: PINs and the send window expire as they would, tokens last the month.
std::chrono::system_clock::time_point fakeNow{std::chrono::seconds(1'700'000'000)};

std::filesystem::path folder;
std::unique_ptr<server::BackendService> service;
std::string bearer;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The outbox's last line is "<time> <phone> <PIN>"; empty when the outbox is empty.
std::string LastPin() {
    std::ifstream in(service->outboxPath());
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const auto space = last.rfind(' ');
    return space == std::string::npos ? std::string() : last.substr(space + 1);
}

void ClearOutbox() {
    std::ofstream(service->outboxPath(), std::ios::trunc);
}

// Asks for a PIN for `phone`, reads it from the outbox and logs in with it; the answer of the auth call.
server::ApiResult LoginWithOutboxPin(const std::string& phone) {
    ClearOutbox();
    game::LoginParams params;
    params.platform = "mobile";
    params.platform_user_id = phone;
    const auto started = service->StartLogin(game::ToJson(params));
    if (started.status != 200) return started;
    params.pin = LastPin();
    FUZZ_CHECK(params.pin.size() == 6);
    return service->Auth(game::ToJson(params));
}

void RenewOwnToken() {
    auto answer = LoginWithOutboxPin(OWN_PHONE);
    if (answer.status == 429) {
        // Inputs may have used up the phone's sends; wait the window out.
        fakeNow += server::BackendService::PIN_SEND_WINDOW;
        answer = LoginWithOutboxPin(OWN_PHONE);
    }
    FUZZ_CHECK(answer.status == 200);
    const auto token = game::ParseRecord<game::TokenModel>(answer.body);
    FUZZ_CHECK(token && token->token.size() == server::BackendService::TOKEN_BYTES * 2);
    bearer = "Bearer " + token->token;
}

// Every answer is a record the game can read: a NetworkError naming the status, or the endpoint's record.
void CheckAnswer(const server::ApiResult& answer) {
    FUZZ_CHECK(answer.status != 500);
    if (answer.status == 200) return;
    const auto error = game::ParseRecord<game::NetworkError>(answer.body);
    FUZZ_CHECK(error && error->err_code == answer.status && !error->message.empty());
}

void FuzzPutMe(std::string_view body) {
    auto answer = service->PutMe(bearer, body);
    if (answer.status == 401) {
        RenewOwnToken();
        answer = service->PutMe(bearer, body);
    }
    CheckAnswer(answer);
    if (answer.status != 200) {
        // Refused: either it is no profile at all, or it names the field no profile can hold.
        const auto error = game::ParseRecord<game::NetworkError>(answer.body);
        FUZZ_CHECK(!game::ParseRecord<game::UserModel>(body) ||
                   (answer.status == 400 && error && error->message.starts_with("Invalid profile field: ")));
        return;
    }
    // The game's own fields are stored as sent; the rest stays the server's.
    const auto sent = game::ParseRecord<game::UserModel>(body);
    const auto stored = game::ParseRecord<game::UserModel>(answer.body);
    FUZZ_CHECK(sent && stored);
    FUZZ_CHECK(stored->gold == sent->gold && stored->unlocked_stage == sent->unlocked_stage &&
               stored->unlocked_extreme_stage == sent->unlocked_extreme_stage &&
               stored->save_id == sent->save_id && stored->updated_at == sent->updated_at &&
               stored->user_equips == sent->user_equips);
    FUZZ_CHECK(stored->user_identities.size() == 1 &&
               stored->user_identities[0].masked_platform_user_id == server::PhoneNumber::Mask(OWN_PHONE));
    const auto again = service->GetMe(bearer);
    FUZZ_CHECK(again.status == 200 && again.body == answer.body);
}

void FuzzLoginFlow(std::string_view body) {
    const auto params = game::ParseRecord<game::LoginParams>(body);
    // A number that is one once its leading zeros are gone logs in; any other is refused.
    if (!params || params->platform != "mobile" ||
        !server::PhoneNumber::Normalize(params->platform_user_id)) {
        CheckAnswer(service->StartLogin(body));
        return;
    }
    const auto answer = LoginWithOutboxPin(params->platform_user_id);
    CheckAnswer(answer);
    if (answer.status == 429) return;
    FUZZ_CHECK(answer.status == 200);
    const auto token = game::ParseRecord<game::TokenModel>(answer.body);
    FUZZ_CHECK(token && !token->token.empty());
    const auto me = service->GetMe("Bearer " + token->token);
    FUZZ_CHECK(me.status == 200);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm)
                                           ? std::filesystem::path(shm)
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "chompchain-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    std::atexit(RemoveFolder);

    server::ServerConfig config;
    config.dbPath = (folder / "backend.db").string();
    config.clock = [] { return fakeNow; };
    service = std::make_unique<server::BackendService>(config);
    FUZZ_CHECK(service->Open().ok());
    RenewOwnToken();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fakeNow += std::chrono::seconds(1);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
        case 0:
            CheckAnswer(service->StartLogin(text));
            break;
        case 1:
            CheckAnswer(service->SendPin(text));
            break;
        case 2:
            CheckAnswer(service->Auth(text));
            break;
        case 3:
            FuzzPutMe(text);
            break;
        case 4:
            FuzzLoginFlow(text);
            break;
        case 5:
            CheckAnswer(service->GetMe(text));
            break;
        default:
            CheckAnswer(service->RefreshToken(text));
            break;
    }
    return 0;
}
