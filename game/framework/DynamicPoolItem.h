#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

/// Marks a scene object as a copy handed out by the pool, and names the pool it goes back to.
class DynamicPoolItem : public engine::Component {
public:
    void Init(std::string id) { poolID_ = std::move(id); }
    const std::string& poolID() const { return poolID_; }
    void setPoolID(std::string id) { poolID_ = std::move(id); }

private:
    std::string poolID_;
};

}  // namespace game
