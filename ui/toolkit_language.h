#pragma once
// The toolkit's own texts (stock buttons, standard dialogs) follow the
// language of the module in force, through wx's catalogs.

#include <string>

// code: "en", "ru", "de" ... of the module in force.
void ApplyToolkitLanguage(const std::string& code);
