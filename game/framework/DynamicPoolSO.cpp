/*
 * Maps each template's instance id to a random pool id and that id to the pool owning its copies.
 * GetCopy creates both entries on a template's first request, then HandOut takes a copy from the
 * pool and tags it with a DynamicPoolItem. ReturnCopy reads that tag to find the way back, so a
 * copy can be returned without its template.
 */
#include "game/framework/DynamicPoolSO.h"

#include "engine/Log.h"
#include "game/framework/DynamicPoolItem.h"
#include "game/framework/GameUtil.h"

namespace game {

void DynamicPoolSO::ResetState() {
    allPools.clear();
    templateInstanceIDToPoolID.clear();
    poolByTemplate_.clear();
    // Clearing allPools destroyed the pools that surviving items may still point to. An item
    // cached in generation 1 no longer matches generation 2, so ReturnCopy won't follow its old
    // pointer.
    ++generation_;
}

engine::GameObject& DynamicPoolSO::GetCopy(engine::GameObject& templateObject, engine::Transform* parent,
                                           int countLimitation) {
    const std::uint32_t key = templateObject.GetInstanceID();
    if (auto hit = poolByTemplate_.find(key); hit != poolByTemplate_.end()) {
        return HandOut(*hit->second.first, *hit->second.second, parent);
    }
    auto idIt = templateInstanceIDToPoolID.find(key);
    if (idIt == templateInstanceIDToPoolID.end())
        idIt = templateInstanceIDToPoolID.emplace(key, GameUtil::RandomString(16)).first;
    const std::string& poolID = idIt->second;

    auto poolIt = allPools.find(poolID);
    if (poolIt == allPools.end())
        poolIt = allPools.emplace(poolID, std::make_unique<DynamicPoolType>(templateObject, countLimitation))
                     .first;

    // Both pointers stay valid as other pools are added, because std::map never moves its nodes
    // and the pool itself sits behind a unique_ptr.
    poolByTemplate_[key] = {poolIt->second.get(), &poolIt->first};
    return HandOut(*poolIt->second, poolIt->first, parent);
}

engine::GameObject& DynamicPoolSO::HandOut(DynamicPoolType& pool, const std::string& poolID,
                                           engine::Transform* parent) {
    engine::GameObject& copy = pool.GetFromPool(parent);
    DynamicPoolItem* item = copy.GetComponent<DynamicPoolItem>();
    if (!item) {
        item = &copy.AddComponent<DynamicPoolItem>();
        // Runs only for a copy without a tag; a reused copy keeps the id it got here.
        item->Init(poolID);
    }
    // A copy already known to this pool in this generation needs no comparison of pool ids.
    if ((item->cachedPool != &pool || item->cachedGeneration != generation_) && item->poolID() == poolID) {
        item->cachedPool = &pool;
        item->cachedGeneration = generation_;
    }
    return copy;
}

void DynamicPoolSO::ReturnCopy(engine::GameObject& copy) {
    DynamicPoolItem* item = copy.GetComponent<DynamicPoolItem>();
    if (!item) {
        engine::Log::Error("Not pool object, unable to return to pool: " + copy.name);
        return;
    }
    // The generation must match before cachedPool is dereferenced, since ResetState frees the
    // pools.
    if (item->cachedPool && item->cachedGeneration == generation_) {
        item->cachedPool->ReturnObjectToPool(copy);
        return;
    }
    // An id that is no longer registered, such as one from before a reset, leaves the copy
    // untouched.
    if (auto it = allPools.find(item->poolID()); it != allPools.end()) it->second->ReturnObjectToPool(copy);
}

void DynamicPoolSO::ReturnAll(engine::GameObject& templateObject) {
    const auto idIt = templateInstanceIDToPoolID.find(templateObject.GetInstanceID());
    // A template that was never requested has no id, so this does nothing and logs nothing.
    if (idIt == templateInstanceIDToPoolID.end()) return;
    if (auto it = allPools.find(idIt->second); it != allPools.end()) it->second->ReturnAllObjectsToPool();
}

DynamicPoolSO::Totals DynamicPoolSO::GetTotals() const {
    Totals totals;
    for (const auto& [id, pool] : allPools) {
        ++totals.pools;
        totals.copies += pool->CopyCount();
        totals.inUse += pool->InUseCount();
    }
    return totals;
}

const DynamicPoolType* DynamicPoolSO::FindPool(const engine::GameObject& templateObject) const {
    const auto idIt = templateInstanceIDToPoolID.find(templateObject.GetInstanceID());
    if (idIt == templateInstanceIDToPoolID.end()) return nullptr;
    const auto it = allPools.find(idIt->second);
    return it == allPools.end() ? nullptr : it->second.get();
}

}  // namespace game
