/*
 * Defines the one shared state object and turns its stored window slots into kernel windows on
 * each call.
 */
#include "drivers_utility/utility_state.h"

#include "windows/slots.h"

namespace drivers_utility {

UtilityState utility;

int main_window() { return windows::slot_window(utility.main_window_slot); }
int escape_window() { return windows::slot_window(utility.escape_window_slot); }
int redefinition_window() { return windows::slot_window(utility.redefinition_window_slot); }

}  // namespace drivers_utility
