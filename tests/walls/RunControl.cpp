// The conversion run may use Qt Core and the core.
#include "LineTransformer.h"
#include "run/ConversionRun.h"

#include <QString>
