#pragma once
// Reads the CLIPBOARD selection for a paste: a URL format first, else text.

#include <string>

// False when the clipboard cannot be opened; text is empty when it holds
// nothing that reads as text.
bool ReadClipboardUrl(std::string& text);
