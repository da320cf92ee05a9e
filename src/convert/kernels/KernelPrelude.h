#pragma once

// What every kernel's file includes before it opens its set's namespace:
// the standard library and the core's shared headers, compiled for the
// build's baseline. The kernel headers themselves include nothing.
#include "KernelEntries.h"
#include "GraphemeTable.h"
#include "ReversedWordCache.h"
#include "Utf8.h"
#include "Utf8Rules.h"
#include "ZibblyRandom.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
