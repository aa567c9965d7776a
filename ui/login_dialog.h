#pragma once
// The server login a worker asks for ("Access denied"): shown on the
// user-interface thread, answered once; it closes by itself when the worker
// stops waiting.

#include <memory>

class LoginQuestion;
class wxWindow;

void ShowLoginDialog(wxWindow* owner, const std::shared_ptr<LoginQuestion>& question);
