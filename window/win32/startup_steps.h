// Marks at the ends of the launcher's start-up steps. In the launcher a mark
// is nothing; the benchmark's step-timing build of it (ZORTH_STARTUP_STEPS)
// records when each step ended (bench/win32/startup_steps.cpp).
#pragma once

namespace zorth {

#ifdef ZORTH_STARTUP_STEPS
// The step `step` (a fixed text) has just ended.
void StartupStepDone(const char* step);
#else
inline void StartupStepDone(const char*) {}
#endif

}  // namespace zorth
