// Whether a user can see what this process shows.
#ifndef TERAZI_PLATFORM_WIN32_WINDOW_STATION_H_
#define TERAZI_PLATFORM_WIN32_WINDOW_STATION_H_

namespace terazi {

// BoxCanBeSeen (platform/ui.h) of the process's window station's flags.
bool ProcessStationCanBeSeen();

}  // namespace terazi

#endif  // TERAZI_PLATFORM_WIN32_WINDOW_STATION_H_
