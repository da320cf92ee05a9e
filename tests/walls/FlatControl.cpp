// The flat controls may use Qt and the support headers.
#include "ChangeValue.h"
#include "flat/TFlatMemo.h"
