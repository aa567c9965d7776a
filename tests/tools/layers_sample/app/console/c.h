#include "net/n.h"
#include "ui/logic/l.h"
