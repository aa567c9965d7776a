/*
 * Turns a save's duration into a pause: 200 ms delays the next save by 2 s, and 6 s or more by the
 * full minute.
 */
#include "queue/save_schedule.h"

#include <algorithm>

void CSaveSchedule::Saved(std::int64_t startMs, std::int64_t endMs) {
    const std::int64_t took = std::max<std::int64_t>(0, endMs - startMs);
    notBeforeMs_ = endMs + std::min(10 * took, kMaxPauseMs);
    ++count_;
}
