// The flat controls know nothing of the platform layer.
#include "platform/TextFile.h"
