// The text pane may use Qt Widgets and the text engine.
#include "pane/TextPane.h"
#include "text/TextBuffer.h"

#include <QWidget>
