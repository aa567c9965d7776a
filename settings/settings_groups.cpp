/*
 * Passes Load and Save on to each of the ten groups, so a group added to the struct needs a line
 * in both.
 */
#include "settings/settings_groups.h"

void ProgramWideSettings::Load() {
    general.Load();
    url.Load();
    ftp.Load();
    proxy.Load();
    program.Load();
    log.Load();
    limits.Load();
    monitor.Load();
    http.Load();
    columns.Load();
}

void ProgramWideSettings::Save() const {
    general.Save();
    url.Save();
    ftp.Save();
    proxy.Save();
    program.Save();
    log.Save();
    limits.Save();
    monitor.Save();
    http.Save();
    columns.Save();
}
