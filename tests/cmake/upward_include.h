// A core header that reaches up into the layouts: the include check must refuse it.
#pragma once

#include <string>

#include "core/statement.h"
#include "layouts/registry.h"
