// The conversion run rests on Qt Core: no widget.
#include <QWidget>
