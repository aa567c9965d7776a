// HalvoRu: the user interface in Russian, data only, under the English numbers.

#include "lang/module_exports.h"
#include "resources/command_ids.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "lang/ru/strings.inc"
};

#include "lang/ru/menus.inc"
#include "lang/ru/dialogs.inc"

}  // namespace

HALVO_LANGUAGE_MODULE_EXPORTS
