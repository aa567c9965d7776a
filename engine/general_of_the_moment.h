#pragma once
// The effective general settings of a download as a worker reads them for
// every block: read again only once the settings changed (SettingsGeneration),
// so a block costs no look-up of the document.

#include <cstdint>

#include "engine/download_document.h"
#include "engine/download_settings.h"
#include "settings/general_settings.h"

class CGeneralOfTheMoment {
public:
    const GeneralSettings& Of(const CDownloadSettings& settings) {
        // The generation first: a change made after it was read moves it again.
        const std::uint64_t generation = SettingsGeneration();
        if (!read_ || generation != generation_) {
            general_ = settings.GetGeneral();
            generation_ = generation;
            read_ = true;
        }
        return general_;
    }

private:
    GeneralSettings general_;
    std::uint64_t generation_ = 0;
    bool read_ = false;
};
