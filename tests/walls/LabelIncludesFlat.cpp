// The label knows nothing of the flat controls.
#include "flat/TFlatMemo.h"
