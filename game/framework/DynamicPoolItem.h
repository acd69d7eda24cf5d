#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace game {

/// Marks a scene object as a copy handed out by the pool, and names the pool it goes back to.
class DynamicPoolItem final : public engine::Component {
  public:
    void Init(std::string id) { poolID_ = std::move(id); }
    const std::string& poolID() const { return poolID_; }
    void setPoolID(std::string id) {
        poolID_ = std::move(id);
        cachedPool = nullptr;
    }

  private:
    friend class DynamicPoolSO;
    std::string poolID_;
    // The registry's shortcut to this copy's pool, valid while `cachedGeneration` matches the registry's.
    class DynamicPoolType* cachedPool = nullptr;
    std::uint64_t cachedGeneration = 0;
};

}  // namespace game
