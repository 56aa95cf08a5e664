// Where the click-to-game benchmark's game stand-in leaves the clock reading
// of its first instruction: a named shared slot and an event, both created
// by zorth_click_to_game before each timed launch.
#pragma once

namespace zorth::bench {

inline constexpr wchar_t ClockMappingName[] = L"Local\\ZorthClickToGameClock";
inline constexpr wchar_t ClockEventName[] = L"Local\\ZorthClickToGameStarted";

}  // namespace zorth::bench
