// Marks at the ends of the launcher's start-up steps, for the benchmark's
// step-timing build of the launcher (bench/win32/startup_steps.cpp installs a
// recorder there). In the launcher itself no recorder is installed and a mark
// is one test of a null pointer.
#pragma once

namespace zorth {

using StartupStepRecorder = void (*)(const char* step);
inline StartupStepRecorder startupStepRecorder = nullptr;

// The step `step` (a fixed text) has just ended.
inline void StartupStepDone(const char* step) {
    if (startupStepRecorder) startupStepRecorder(step);
}

}  // namespace zorth
