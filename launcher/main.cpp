// qpstart: the program the user types to start the suite. It takes no arguments.
#include "launcher/launcher.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::ProgramSession session(argc, argv);
    launcher::LaunchState state;
    launcher::ProgramRunner runner;
    return launcher::launch_loop(state, runner);
}
