// The platform layer knows nothing of the window above it.
#include "window/ZibblyUnit.h"
