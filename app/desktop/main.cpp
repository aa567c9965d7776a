#include "app/desktop/halvo_app.h"

wxIMPLEMENT_APP(CHalvoApp);
