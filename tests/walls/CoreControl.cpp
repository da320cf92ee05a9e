// The core may use the standard library and itself.
#include "LineTransformer.h"

#include <string>
