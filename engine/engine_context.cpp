/*
 * Sets up what an engine's downloads share and counts its workers: running_ moves both ways,
 * started_ only up.
 */
#include "engine/engine_context.h"

#include "engine/download_settings.h"
#include "engine/state_changes.h"

CEngineContext::CEngineContext(CTrafficLimiter& traffic)
    : traffic_(traffic), groups_(std::make_unique<CSharedGroups>()) {}

// Defined here because deleting groups_ needs the complete CSharedGroups.
CEngineContext::~CEngineContext() = default;

void CEngineContext::CountRunning(int delta) {
    running_.fetch_add(delta);
    if (delta > 0) started_.fetch_add(1);
    CountDownloadStateChange();
}

CEngineContext& ProgramEngine() {
    static CEngineContext engine(ProgramTraffic());
    return engine;
}
