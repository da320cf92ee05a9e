/*
 * Resolves system colours through the application's palette as it stands at each call, and
 * converts between packed colours and QColor, dropping alpha.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

constexpr TColor SystemColorFlag = 0x80000000;

QColor systemColor(TColor color)
{
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case clWindow: return palette.color(QPalette::Base);
    case clBtnFace: return palette.color(QPalette::Button);
    case clBtnShadow: return palette.color(QPalette::Dark);
    case clGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    case clBtnHighlight: return palette.color(QPalette::Light);
    // A flagged colour without a case above gets the window text colour.
    default: return palette.color(QPalette::WindowText);
    }
}

} // namespace

COLORREF ColorToRGB(TColor color)
{
    return (color & SystemColorFlag) ? fromQColor(systemColor(color)) : color;
}

QColor toQColor(COLORREF rgb)
{
    // Red is the low byte: clBlue, 0xFF0000, gives red 0, green 0, blue 255.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

COLORREF fromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}
