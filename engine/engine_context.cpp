#include "engine/engine_context.h"

#include "engine/state_changes.h"

void CEngineContext::CountRunning(int delta) {
    running_.fetch_add(delta);
    CountDownloadStateChange();
}

CEngineContext& ProgramEngine() {
    static CEngineContext engine(ProgramTraffic());
    return engine;
}
