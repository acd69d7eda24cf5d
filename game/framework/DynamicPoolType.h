#pragma once

#include <cstddef>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

/// The copies of one template: an idle first-in first-out queue and the in-use list in hand-out order.
/// Copies are never destroyed; at the limit the copy in use longest is handed out again.
class DynamicPoolType {
  public:
    DynamicPoolType(engine::GameObject& templateObject, int countLimitation);

    engine::GameObject& GetFromPool(engine::Transform* parentTransform);
    void ReturnObjectToPool(engine::GameObject& copy);
    void ReturnAllObjectsToPool();

    engine::GameObject& templateObject() const { return templateObject_; }
    int countLimitation() const { return countLimitation_; }
    std::size_t IdleCount() const { return idlePool_.size() - idleHead_; }
    std::size_t InUseCount() const { return inUsePool_.size(); }
    std::size_t CopyCount() const { return IdleCount() + InUseCount(); }

    /// Where idle and freshly handed-out copies wait until their user places them.
    static constexpr float PARK_POSITION = 9999.0f;

  private:
    void PushIdle(engine::GameObject& copy);
    engine::GameObject& PopIdle();
    bool IsIdle(const engine::GameObject& copy) const;

    engine::GameObject& templateObject_;
    // A vector with a moving head instead of a deque: once warm, hand-outs and returns never allocate.
    std::vector<engine::GameObject*> idlePool_;
    std::size_t idleHead_ = 0;
    std::vector<engine::GameObject*> inUsePool_;
    int countLimitation_;
};

}  // namespace game
