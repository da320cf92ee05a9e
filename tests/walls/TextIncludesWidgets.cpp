// The text engine rests on Qt Core: no widget.
#include <QWidget>
