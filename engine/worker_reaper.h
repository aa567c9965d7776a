#pragma once
// Killed workers are not waited for when they are killed, but their threads
// are still joined: each once it has ended, and all of them when the document
// goes, so that no worker thread outlives the program.

#include <chrono>
#include <memory>

class CWorker;

namespace worker_reaper {

// Takes a killed worker whose thread may still be running; joins the threads
// of those taken before that have ended since.
void Adopt(std::shared_ptr<CWorker> worker);
// Joins every thread taken, waiting at most limit for those still running; a
// thread still running then is left detached. True when all were joined.
bool JoinAll(std::chrono::milliseconds limit);
// Called by a worker thread as its very last step.
void ThreadEnded();

}  // namespace worker_reaper
