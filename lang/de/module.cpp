// DozevIr: the user interface in German, data only, under the English numbers.

#include "lang/module_exports.h"
#include "resources/command_ids.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "lang/de/strings.inc"
};

#include "lang/de/menus.inc"
#include "lang/de/dialogs.inc"

}  // namespace

HALVO_LANGUAGE_MODULE_EXPORTS
