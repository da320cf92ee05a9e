// The text pane stands below the flat controls.
#include "flat/TFlatMemo.h"
