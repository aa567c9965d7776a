#include "ui/w.h"
#include "app/console/c.h"
