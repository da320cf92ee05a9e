#pragma once

// The part of a kernel's file compiled for an instruction set past the
// build's baseline: every function defined between
// QUORBIT_TARGET_REGION_BEGIN("name") and QUORBIT_TARGET_REGION_END may use
// it, those of the headers included in between too. Headers included
// before the region keep the baseline, so that no inline function they
// share with other files is ever compiled for more than every processor
// has.
#define QUORBIT_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define QUORBIT_TARGET_REGION_BEGIN(isa)                                                                       \
    QUORBIT_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define QUORBIT_TARGET_REGION_END QUORBIT_PRAGMA(clang attribute pop)
#else
#define QUORBIT_TARGET_REGION_BEGIN(isa) QUORBIT_PRAGMA(GCC push_options) QUORBIT_PRAGMA(GCC target(isa))
#define QUORBIT_TARGET_REGION_END QUORBIT_PRAGMA(GCC pop_options)
#endif
