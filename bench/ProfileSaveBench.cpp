// What one save of the player's profile costs through PlayerPrefSO (stamp, serialise, store "user" and flush,
// then set the unsaved-changes flag and flush again), next to the least SQLite can do for the same durable
// writes: one prepared upsert and commit for "user" alone, and the two commits the save performs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchDir.h"
#include "bench/RawSqliteUpsert.h"
#include "engine/PreferenceStore.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"

namespace fs = std::filesystem;
using bench::BenchDir;

namespace {

// The shipped catalogue's shape: 20 items over the three slots.
std::vector<game::EquipModel> Catalogue() {
    std::vector<game::EquipModel> items;
    for (int i = 0; i < 20; ++i) {
        game::EquipModel m;
        m.equipType = static_cast<game::EquipType>(i % 3);
        m.id = 100 * (i % 3 + 1) + i;
        items.push_back(m);
    }
    return items;
}

// A player who owns every item, wears one per slot, is logged in by phone and has played a while.
game::UserModel Profile(const std::vector<game::EquipModel>& catalogue) {
    game::UserModel user;
    user.id = 4242;
    user.name = "Player";
    user.gold = 123456;
    user.unlocked_stage = 17;
    user.unlocked_extreme_stage = 3;
    user.save_id = "aB3dE5gH7jK9mN1p";
    user.user_identities = {{{901}, "****0000"}};
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        user.user_equips.push_back({catalogue[i].id, i < 3});
    return user;
}

void BM_PlayerPrefSave(benchmark::State& state) {
    BenchDir dir("profilesave");
    auto opened = engine::PreferenceStore::Open(dir.path.string());
    if (!opened.ok()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    game::EquipCollection equips(Catalogue());
    equips.Init();
    game::PlayerPrefSO prefs(**opened, equips);
    prefs.ResetState();
    prefs.SetUserModel(Profile(equips.Array()));

    std::size_t allocations = 0;
    const std::uint64_t before = (*opened)->committedTransactions();
    for (auto _ : state) {
        ++prefs.userModel().gold;
        bench::AllocationScope scope;
        prefs.SaveUserInPlayerPref();
        allocations += scope.Count();
    }
    const auto saves = static_cast<double>(state.iterations());
    state.counters["transactions_per_save"] =
        static_cast<double>((*opened)->committedTransactions() - before) / saves;
    state.counters["allocations_per_save"] = static_cast<double>(allocations) / saves;
    state.SetLabel("json " + std::to_string(game::ToJson(prefs.userModel()).size()) + " B");
}
BENCHMARK(BM_PlayerPrefSave)->Unit(benchmark::kMicrosecond);

// The profile's JSON with a new gold amount each time, written over in place: SQLite skips pages whose bytes
// do not change, so an unchanged text would commit nothing and measure no disk write.
class ChangingProfileJson {
  public:
    ChangingProfileJson() : json_(game::ToJson(Profile(Catalogue()))), gold_(json_.find("123456")) {}
    const std::string& Next() {
        counter_ = (counter_ + 1) % 900000;
        const std::string digits = std::to_string(100000 + counter_);
        json_.replace(gold_, digits.size(), digits);
        return json_;
    }

  private:
    std::string json_;
    std::size_t gold_;
    int counter_ = 0;
};

// The durable part alone: "user" in one transaction, as a save with a single flush would do it.
void BM_RawUserUpsertOneCommit(benchmark::State& state) {
    BenchDir dir("rawone");
    fs::create_directories(dir.path);
    bench::RawSqliteUpsert raw((dir.path / "raw.db").string());
    ChangingProfileJson json;
    for (auto _ : state) {
        if (!raw.Begin() || !raw.Upsert("user", json.Next()) || !raw.Commit())
            state.SkipWithError(raw.error());
    }
    state.counters["transactions_per_save"] = 1;
}
BENCHMARK(BM_RawUserUpsertOneCommit)->Unit(benchmark::kMicrosecond);

// The floor for the save as it is: "user" committed, then the flag committed on its own. The flag is 1
// already after the first save, as in the game, so its commit finds no changed page.
void BM_RawUserThenFlagTwoCommits(benchmark::State& state) {
    BenchDir dir("rawtwo");
    fs::create_directories(dir.path);
    bench::RawSqliteUpsert raw((dir.path / "raw.db").string());
    ChangingProfileJson json;
    for (auto _ : state) {
        if (!raw.Begin() || !raw.Upsert("user", json.Next()) || !raw.Commit())
            state.SkipWithError(raw.error());
        if (!raw.Begin() || !raw.Upsert("has_local_unsaved_change", std::int64_t{1}) || !raw.Commit())
            state.SkipWithError(raw.error());
    }
    state.counters["transactions_per_save"] = 2;
}
BENCHMARK(BM_RawUserThenFlagTwoCommits)->Unit(benchmark::kMicrosecond);

// Serialising the record, the CPU part of a save.
void BM_ProfileToJson(benchmark::State& state) {
    const game::UserModel user = Profile(Catalogue());
    for (auto _ : state)
        benchmark::DoNotOptimize(game::ToJson(user));
}
BENCHMARK(BM_ProfileToJson);

}  // namespace

BENCHMARK_MAIN();
