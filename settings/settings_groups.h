#pragma once
// The ten settings groups.

#include "settings/column_settings.h"
#include "settings/ftp_settings.h"
#include "settings/general_settings.h"
#include "settings/http_settings.h"
#include "settings/limit_settings.h"
#include "settings/log_settings.h"
#include "settings/monitor_settings.h"
#include "settings/program_settings.h"
#include "settings/proxy_settings.h"
#include "settings/url_settings.h"
