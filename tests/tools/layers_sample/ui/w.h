#include <wx/frame.h>
#include "app/desktop/d.h"
#include "ui/logic/l.h"
