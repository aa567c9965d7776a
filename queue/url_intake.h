#pragma once
// The clipboard and drops as sources of new downloads: which texts offer one,
// and how a pasted one is added. The window reads the clipboard, shows the
// property sheet when an offer asks to be confirmed, and adds what it keeps.

#include <optional>
#include <string>

#include "engine/download_record.h"

class CHalvoDoc;

class CUrlIntake {
public:
    explicit CUrlIntake(CHalvoDoc& doc) : doc_(doc) {}
    CUrlIntake(const CUrlIntake&) = delete;
    CUrlIntake& operator=(const CUrlIntake&) = delete;

    // A new download that a text offers, and whether the user is to confirm
    // it on its property sheet first (PasteConfirm).
    struct Offer {
        DownloadSettingsBlock settings;
        bool confirm = false;
    };
    // The text of the clipboard (null: it could not be opened) for Paste URL
    // and the clipboard monitor (checkExtensions): an offer when it passed
    // every test.
    std::optional<Offer> Paste(const std::string* clipboard, bool checkExtensions) const;
    // A dropped text: an offer when it is the address of a file.
    std::optional<Offer> Drop(const std::string& text) const;
    // Adds the download of a pasted offer, with the clipboard's sound.
    void AddPasted(const DownloadSettingsBlock& settings);

private:
    CHalvoDoc& doc_;
};
