#include "net/n.h"
