// SPDX-License-Identifier: MIT
// An include that climbs out of its folder: the build refuses it.
#include "../elsewhere.h"
