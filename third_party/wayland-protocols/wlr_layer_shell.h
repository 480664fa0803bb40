// The layer-shell protocol's client header for C++: wayland-scanner names one of its
// parameters `namespace`, which C++ reserves.
#pragma once

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
