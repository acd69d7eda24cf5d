#include "game/framework/DynamicPoolType.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace game {

DynamicPoolType::DynamicPoolType(engine::GameObject& templateObject, int countLimitation)
    : templateObject_(templateObject), countLimitation_(countLimitation < 1 ? 1 : countLimitation) {
    inUsePool_.reserve(static_cast<std::size_t>(std::min(countLimitation_, 128)));
    idlePool_.reserve(static_cast<std::size_t>(std::min(countLimitation_, 128)));
}

engine::GameObject& DynamicPoolType::GetFromPool(engine::Transform* parentTransform) {
    engine::GameObject* parent = parentTransform ? &parentTransform->gameObject() : nullptr;
    engine::GameObject* copy;
    if (IdleCount() > 0) {
        copy = &PopIdle();
        copy->SetParent(parent);
    } else if (static_cast<int>(inUsePool_.size()) < countLimitation_) {
        copy = &templateObject_.scene().Instantiate(templateObject_, parent);
    } else {
        // At the limit: the copy in use longest is handed out again as it is; its previous user is not told.
        copy = inUsePool_.front();
        inUsePool_.erase(inUsePool_.begin());
    }
    inUsePool_.push_back(copy);
    copy->transform().SetPosition({PARK_POSITION, PARK_POSITION, 0.0f});
    copy->SetActive(true);
    return *copy;
}

void DynamicPoolType::ReturnObjectToPool(engine::GameObject& copy) {
    // An idle copy returned again would sit twice in the queue and later go to two users: ignore it.
    if (IsIdle(copy)) return;
    if (auto it = std::find(inUsePool_.begin(), inUsePool_.end(), &copy); it != inUsePool_.end())
        inUsePool_.erase(it);
    PushIdle(copy);
    copy.transform().SetPosition({PARK_POSITION, PARK_POSITION, 0.0f});
    copy.SetActive(false);
}

void DynamicPoolType::ReturnAllObjectsToPool() {
    // Last handed out goes back first, so it is also the next one handed out.
    while (!inUsePool_.empty())
        ReturnObjectToPool(*inUsePool_.back());
}

void DynamicPoolType::PushIdle(engine::GameObject& copy) {
    if (idleHead_ > 0 && idleHead_ == idlePool_.size()) {
        idlePool_.clear();
        idleHead_ = 0;
    } else if (idleHead_ >= 32 && idleHead_ * 2 >= idlePool_.size()) {
        idlePool_.erase(idlePool_.begin(), idlePool_.begin() + static_cast<std::ptrdiff_t>(idleHead_));
        idleHead_ = 0;
    }
    idlePool_.push_back(&copy);
}

engine::GameObject& DynamicPoolType::PopIdle() {
    return *idlePool_[idleHead_++];
}

bool DynamicPoolType::IsIdle(const engine::GameObject& copy) const {
    return std::find(idlePool_.begin() + static_cast<std::ptrdiff_t>(idleHead_), idlePool_.end(), &copy) !=
           idlePool_.end();
}

}  // namespace game
