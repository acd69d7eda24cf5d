/*
 * Supplies the single compiled copy of the food catalogue's template members that the header
 * declares extern.
 */
#include "game/framework/FoodCollection.h"

namespace game {

template class IModelCollection<FoodModel>;

}  // namespace game
