#pragma once
// The toolkit's own texts (stock buttons, standard dialogs) follow the
// language of the module in force: wx's through its catalogs, GTK's through
// LANGUAGE, which its message look-ups read each time. The first call must
// come before any other thread runs (it may add LANGUAGE to the environment);
// later ones only replace its value.

#include <string>

// code: "en", "ru", "de" ... of the module in force.
void ApplyToolkitLanguage(const std::string& code);
