#pragma once

#include <QColor>

// The creation colours the flat controls share: the classic button face
// and the navy outline.
inline const QColor FlatDefaultFace(0xD4, 0xD0, 0xC8);
inline const QColor FlatDefaultBorder(0x00, 0x00, 0x80);
