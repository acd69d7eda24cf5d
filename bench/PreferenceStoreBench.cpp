// What one profile save costs through the preference store, next to the least SQLite can do for the same
// durable write (a prepared upsert in its own transaction, WAL journal, synchronous=FULL), and what a read
// costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/BenchDir.h"
#include "bench/RawSqliteUpsert.h"
#include "engine/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

using bench::BenchDir;

// A profile record of about 1 KB, the size the game writes under "user".
std::string ProfileJson(std::int64_t gold) {
    // Only the gold amount changes between calls, so a caller that passes a new amount gets a text
    // that differs from the last one in just a few bytes.
    std::string json =
        R"({"id":4242,"name":"Player","gold":)" + std::to_string(gold) +
        R"(,"unlocked_stage":17,"unlocked_extreme_stage":3,"save_id":"aB3dE5gH7jK9mN1p",)"
        R"("updated_at":"2024-05-01T12:34:56.1234567+08:00","user_identities":[{"platform":"phone",)"
        R"("identity":"+85290000000"}],"user_equips":[)";
    // The size, not a fixed count, ends the list: items are added until the text reaches 1000
    // bytes, so the result is slightly longer once the closing brackets are on. Every third item,
    // beginning with the first, is marked as equipped.
    for (int i = 0; json.size() < 1000; ++i) {
        if (i) json += ',';
        json += R"({"equip_id":)" + std::to_string(1000 + i) + R"(,"is_equipped":)" +
                (i % 3 ? "false" : "true") + "}";
    }
    return json + "]}";
}

void BM_ProfileSave(benchmark::State& state) {
    BenchDir dir("save");
    auto opened = engine::PreferenceStore::Open(dir.path.string());
    if (!opened.ok()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    std::int64_t gold = 0;
    std::size_t allocations = 0;
    // Read after Open, so transactions committed while opening the store are not charged to the
    // saves.
    const std::uint64_t before = (*opened)->committedTransactions();
    for (auto _ : state) {
        // The text is built before the allocation scope begins, so its heap use stays out of
        // allocations_per_save, though its time is part of the measured iteration. The raw upsert
        // below builds the same text inside its loop, which keeps the two times comparable.
        const std::string json = ProfileJson(++gold);
        bench::AllocationScope scope;
        (*opened)->SetString("user", json);
        if (!(*opened)->Flush()) state.SkipWithError("flush failed");
        allocations += scope.Count();
    }
    state.counters["transactions_per_save"] =
        static_cast<double>((*opened)->committedTransactions() - before) /
        static_cast<double>(state.iterations());
    // The sum of the per-iteration scopes is spread over the iterations: 30 allocations in 10
    // saves would show as 3.
    state.counters["allocations_per_save"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetLabel("json " + std::to_string(ProfileJson(gold).size()) + " B");
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

void BM_RawSqliteUpsertCommit(benchmark::State& state) {
    BenchDir dir("raw");
    fs::create_directories(dir.path);
    bench::RawSqliteUpsert raw((dir.path / "raw.db").string());
    std::int64_t gold = 0;
    for (auto _ : state) {
        const std::string json = ProfileJson(++gold);
        // The chain stops at the first step that fails, so error() still describes that step and
        // no later call has replaced its message.
        if (!raw.Begin() || !raw.Upsert("user", json) || !raw.Commit()) state.SkipWithError(raw.error());
    }
}
BENCHMARK(BM_RawSqliteUpsertCommit)->Unit(benchmark::kMicrosecond);

void BM_ReadProfileText(benchmark::State& state) {
    BenchDir dir("read");
    auto opened = engine::PreferenceStore::Open(dir.path.string());
    if (!opened.ok()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    (*opened)->SetString("user", ProfileJson(1));
    (*opened)->SetFloat("sfx_volume", 1.0f);
    (*opened)->Flush();
    // The key was stored above, so this measures a hit and not the "{}" fallback.
    for (auto _ : state)
        benchmark::DoNotOptimize((*opened)->GetString("user", "{}"));
}
BENCHMARK(BM_ReadProfileText);

void BM_ReadFloat(benchmark::State& state) {
    BenchDir dir("readfloat");
    auto opened = engine::PreferenceStore::Open(dir.path.string());
    if (!opened.ok()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    // Ten other keys surround the one being read, so the lookup is not made in a store with a
    // single entry.
    for (int i = 0; i < 10; ++i)
        (*opened)->SetInt("key" + std::to_string(i), i);
    (*opened)->SetFloat("sfx_volume", 1.0f);
    (*opened)->Flush();
    for (auto _ : state)
        benchmark::DoNotOptimize((*opened)->GetFloat("sfx_volume", 1.0f));
}
BENCHMARK(BM_ReadFloat);

// What a read would cost if the store went to SQLite for it instead of its in-memory copy.
void BM_RawSqliteSelect(benchmark::State& state) {
    BenchDir dir("rawread");
    fs::create_directories(dir.path);
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir.path / "raw.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // WITHOUT ROWID keeps the value in the primary key's own tree, so the select below needs one
    // search and not a second one by row number.
    sqlite3_exec(db, "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr,
                 nullptr, nullptr);
    const std::string json = ProfileJson(1);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO preferences VALUES('user', ?1)", -1, &stmt, nullptr);
    // SQLITE_STATIC makes SQLite read the bytes in place, so json has to stay unchanged until the
    // insert has been stepped.
    sqlite3_bind_text(stmt, 1, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // Prepared once outside the loop, so parsing and planning the SQL are not part of the read
    // cost.
    sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, "user", 4, SQLITE_STATIC);
        // The column pointer is valid only until the statement is stepped, reset or finalized, so
        // the text is copied into a string before the reset.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                                 sqlite3_column_bytes(stmt, 0)));
        // Without the reset the next bind would be refused, because a statement that has returned
        // a row is still running.
        sqlite3_reset(stmt);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSelect);

}  // namespace

BENCHMARK_MAIN();
