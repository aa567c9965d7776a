#pragma once
// The FTP wildcard and folder expansion of one worker run: one child download
// per matching file of the listing and, when asked, one wildcard child per
// subdirectory.

#include <string>

#include "engine/ftp_steps.h"

class IDownloadDocument;

class CFtpExpansion : private CFtpSteps {
public:
    explicit CFtpExpansion(CWorker& run);

    // Lists the run's folder and adds its children to the queue; the
    // expanding download ends Ok.
    void ExpandFtp();

private:
    Outcome Attempt();
    // Adds the children of listing that the queue lacks.
    void AddChildren(IDownloadDocument& doc, const std::string& listing);

    std::string pattern_;
    std::string directory_;
    std::string base_;  // the listed folder's address
};
