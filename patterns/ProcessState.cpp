#include "patterns/ProcessState.h"

#include "patterns/PatternState.h"
#include "platform/graphics/TextureLoader.h"
#include "platform/xfile/DocumentCache.h"
#include "scene/SceneState.h"

// Calls each layer's own reset in turn, patterns first, so no state is touched directly here.
void ProcessState::Reset() {
    PatternState::Reset();
    SceneState::Reset();
    xfile::DocumentCache::Process().Clear();
    gfx::DropImagesDecodedAhead();
}
