#pragma once
// The application's help commands: the About box, the home page, the
// documentation page and a mail to the author, opened with the desktop's
// default handlers.

#include <string>

class wxWindow;

void ShowAboutBox(wxWindow* owner);
void OpenHomePage();
void OpenDocumentation();
void MailAuthor();

// The addresses (settings in "Settings", with defaults on a reserved domain).
std::string HomePageAddress();
std::string DocumentationAddress();
std::string MailAddress();
