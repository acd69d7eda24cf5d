/*
 * Holds the one explicit instantiation that the header's extern template declaration relies on.
 */
#include "game/framework/EquipCollection.h"

namespace game {

template class IModelCollection<EquipModel>;

}  // namespace game
