#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/GameObject.h"
#include "game/framework/DynamicPoolType.h"

namespace game {

/// The registry of all pools, one per template. Hands out active copies parked at (9999, 9999, 0) and takes
/// them back; copies are never destroyed.
class DynamicPoolSO {
  public:
    /// Forgets all pools.
    void ResetState();

    /// A copy of `t`'s object under `parentTransform`. `countLimitation` counts only when this call creates
    /// the template's pool (values below 1 count as 1). T is engine::GameObject or a component type.
    template <typename T>
    T& GetObjectFromPool(T& t, engine::Transform* parentTransform, int countLimitation) {
        engine::GameObject& copy = GetCopy(ObjectOf(t), parentTransform, countLimitation);
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return copy;
        } else {
            return *copy.GetComponent<T>();
        }
    }

    /// Takes one copy back. An object that did not come from a pool is refused with an error log.
    template <typename T>
    void ReturnObjectToPool(T& t) {
        ReturnCopy(ObjectOf(t));
    }

    /// Takes back every copy of template `t` that is in use, the last handed out first.
    template <typename T>
    void ReturnAllObjectsToPool(T& t) {
        ReturnAll(ObjectOf(t));
    }

    /// The pool of a template, or nullptr before its first request.
    const DynamicPoolType* FindPool(const engine::GameObject& templateObject) const;

    /// How many pools exist and how many copies they hold in all (for soak runs and diagnostics).
    struct Totals {
        std::size_t pools = 0;
        std::size_t copies = 0;
        std::size_t inUse = 0;
    };
    Totals GetTotals() const;

  private:
    static engine::GameObject& ObjectOf(engine::GameObject& o) { return o; }
    static engine::GameObject& ObjectOf(engine::Component& c) { return c.gameObject(); }

    engine::GameObject& GetCopy(engine::GameObject& templateObject, engine::Transform* parent,
                                int countLimitation);
    engine::GameObject& HandOut(DynamicPoolType& pool, const std::string& poolID, engine::Transform* parent);
    void ReturnCopy(engine::GameObject& copy);
    void ReturnAll(engine::GameObject& templateObject);

    std::map<std::string, std::unique_ptr<DynamicPoolType>> allPools;
    std::map<std::uint32_t, std::string> templateInstanceIDToPoolID;

    // Hot-path shortcuts over the two maps above; ResetState clears them and moves to a new generation.
    std::unordered_map<std::uint32_t, std::pair<DynamicPoolType*, const std::string*>> poolByTemplate_;
    std::uint64_t generation_ = 1;
};

}  // namespace game
