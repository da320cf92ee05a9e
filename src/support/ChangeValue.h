#pragma once

#include <utility>

// The property-setter rule of every control: a value is stored only when
// it differs from the present one, and only then does the control repaint
// or measure itself again. True when it was stored.
template <typename T, typename Value>
bool changeValue(T& member, Value&& value)
{
    if (member == value)
        return false;
    member = std::forward<Value>(value);
    return true;
}
