#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace game {

/// A fixed catalogue of records (kinds of Model) in catalogue order, plus an id index once initialised.
/// The collection owns its records; readers hold pointers into it, which stay valid as long as the
/// array is not replaced (a second Init keeps them, InitCollection with another array does not).
template <typename T>
class IModelCollection {
  public:
    IModelCollection() = default;
    /// Edit-time catalogue; no index yet.
    explicit IModelCollection(std::vector<T> array) : array_(std::move(array)) {}
    virtual ~IModelCollection() = default;
    IModelCollection(const IModelCollection&) = delete;
    IModelCollection& operator=(const IModelCollection&) = delete;

    /// Id → record; absent until InitCollection builds it.
    std::optional<std::unordered_map<std::int64_t, T*>> collection;

    /// Indexes the edit-time array. Returns false (logged) when an id repeats.
    virtual bool Init() { return InitCollection(array_); }

    /// Makes `arr` the catalogue and indexes it. On a repeated id it stops at that record: isInit is
    /// already true, the array is set, and only the records before the duplicate are indexed.
    virtual bool InitCollection(const std::vector<T>& arr) {
        isInit_ = true;
        if (&arr != &array_) array_ = arr;
        collection.emplace();
        collection->reserve(array_.size());
        for (T& record : array_) {
            if (!collection->emplace(record.id, &record).second) {
                engine::Log::Error("Duplicate id in model collection: " + std::to_string(record.id));
                return false;
            }
        }
        return true;
    }

    /// The record with that id; nullptr before the index exists or when the id is unknown.
    const T* Get(std::int64_t id) const { return Find(id); }
    T* Get(std::int64_t id) { return Find(id); }

    /// The records in catalogue order (available before Init too).
    const std::vector<T>& Array() const { return array_; }
    /// Mutable access for the scene assembly, which attaches templates and pictures to the records.
    std::vector<T>& Array() { return array_; }

    /// Replaces the edit-time catalogue. Drops the index, whose pointers would dangle otherwise.
    void SetArray(std::vector<T> array) {
        array_ = std::move(array);
        collection.reset();
    }

    bool isInit() const { return isInit_; }
    void SetIsInit(bool value) { isInit_ = value; }

    /// Start-up reset: only the flag; the array and the index stay.
    void ResetState() { isInit_ = false; }

  private:
    T* Find(std::int64_t id) const {
        if (!collection) return nullptr;
        auto it = collection->find(id);
        return it == collection->end() ? nullptr : it->second;
    }

    std::vector<T> array_;
    bool isInit_ = false;
};

}  // namespace game
