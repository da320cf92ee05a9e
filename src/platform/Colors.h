#pragma once

#include <QColor>

#include <cstdint>

// Colours as the classic controls give them: red in the low byte, then
// green, then blue; or, with the top bit set, a system colour by index,
// resolved from Qt's palette only when drawing.
using TColor = std::uint32_t;
using COLORREF = std::uint32_t; // always plain RGB

constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clGrayText = 0x80000011;
constexpr TColor clBtnHighlight = 0x80000014;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}

COLORREF ColorToRGB(TColor color);
QColor toQColor(COLORREF rgb);
COLORREF fromQColor(const QColor& color);
