// The label may use the platform layer.
#include "label/ASLink.h"
#include "platform/WinUser.h"
