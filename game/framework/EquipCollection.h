#pragma once

#include "game/framework/EquipModel.h"
#include "game/framework/IModelCollection.h"

namespace game {

/// Every cosmetic item of the gacha, in the order the inventory lists them.
class EquipCollection : public IModelCollection<EquipModel> {
  public:
    using IModelCollection::IModelCollection;
};

extern template class IModelCollection<EquipModel>;

}  // namespace game
