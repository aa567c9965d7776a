#pragma once
// The application's help commands: the About box, the user manual that ships
// with the program, the home page and a mail to the author, opened with the
// desktop's default handlers.

#include <string>

class wxWindow;

void ShowAboutBox(wxWindow* owner);
// The manual (share/halvo/help/index.html beside the program's folder, or the
// index.LANG.html of the language in force) in the desktop's browser; without it the page "DocPage" names, else a message.
void OpenManual(wxWindow* owner);
void OpenHomePage();
void MailAuthor();
// The home page and the mail need their addresses: without one the command is off.
bool IsHelpCommandEnabled(unsigned command);

// The addresses, settings in "Settings" ("HomePage", "DocPage", "SupportMail"), empty unless set.
std::string HomePageAddress();
std::string DocumentationAddress();
std::string MailAddress();
// The manual's file in the language in force (index.LANG.html), the English
// one when that language has none; "" when neither is installed.
std::string ManualPath();
