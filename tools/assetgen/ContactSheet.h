// One labelled picture of every generated mesh and texture, plus scenes at the game's own
// cameras, for reviewing the content at a glance.
#pragma once

#include <vector>

#include "Assets.h"

namespace assetgen {

Image RenderContactSheet(const std::vector<NamedModel>& models, const std::vector<NamedImage>& textures);

}  // namespace assetgen
