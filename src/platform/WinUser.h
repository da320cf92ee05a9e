#pragma once

// Text drawing and rectangle helpers under the Windows names and flag
// values, over QPainter and QFontMetrics. Text is UTF-8.

#include "Colors.h"

#include <QFont>

class QPainter;

struct RECT
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const RECT&) const = default;
};

constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// A device context: the font and text colour to draw with, and the painter
// to draw on. A screen context (GetDC) has no painter: it only measures.
struct DeviceContext
{
    QPainter* painter = nullptr;
    QFont font;
    COLORREF textColor = 0;
};
using HDC = DeviceContext*;

// The text as DrawTextA shows it: without DT_NOPREFIX, "&&" is one "&" and
// a single "&" only marks the next character.
QString shownText(const QString& text, unsigned format);

// Measures (DT_CALCRECT: only right and bottom change) or draws `text` in
// `rect`; returns the height of the text.
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format);
// Returns the colour it replaces.
COLORREF SetTextColor(HDC dc, COLORREF color);

bool OffsetRect(RECT* rect, int dx, int dy);
bool InflateRect(RECT* rect, int dx, int dy);
bool UnionRect(RECT* destination, const RECT* first, const RECT* second);

HDC GetDC(void* window);
int ReleaseDC(void* window, HDC dc);
