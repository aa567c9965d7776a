#pragma once
#include "platform/p.h"
#include "n_inner.h"
