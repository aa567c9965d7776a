#include "engine/engine_context.h"

#include "engine/state_changes.h"

void CEngineContext::CountRunning(int delta) {
    running_.fetch_add(delta);
    if (delta > 0) started_.fetch_add(1);
    CountDownloadStateChange();
}

CEngineContext& ProgramEngine() {
    static CEngineContext engine(ProgramTraffic());
    return engine;
}
