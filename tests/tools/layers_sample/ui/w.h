#include <wx/frame.h>
#include "desktop/d.h"
#include "ui/logic/l.h"
