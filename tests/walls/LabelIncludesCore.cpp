// The label knows nothing of the conversion core.
#include "LineTransformer.h"
