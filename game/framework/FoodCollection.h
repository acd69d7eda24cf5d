#pragma once

#include "game/framework/FoodModel.h"
#include "game/framework/IModelCollection.h"

namespace game {

/// Every food that can fall, in the order stages unlock them (a stage uses the first N).
class FoodCollection : public IModelCollection<FoodModel> {
  public:
    using IModelCollection::IModelCollection;
};

extern template class IModelCollection<FoodModel>;

}  // namespace game
