#include <wx/app.h>
#include "ui/w.h"
#include "app/console/c.h"
