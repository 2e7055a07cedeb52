#include "patterns/PatternFactory.h"

// No pattern class exists yet: every id yields none, which the driver handles.
CPattern* CreatePattern(int32_t) { return nullptr; }
