// The text engine may use Qt Core.
#include "text/TextBuffer.h"

#include <QString>
