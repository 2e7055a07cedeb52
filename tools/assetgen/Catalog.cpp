#include "Assets.h"

namespace assetgen {

std::vector<NamedModel> BuildAllModels() {
  std::vector<NamedModel> all;
  for (auto* build : {&BuildShipModels, &BuildEnemyModels, &BuildItemModels, &BuildBossModels})
    for (NamedModel& m : build()) all.push_back(std::move(m));
  return all;
}

}  // namespace assetgen
