/*
 * Arms a one-shot wall-clock timer whose signal handler removes the temporary file, prints a line
 * prepared beforehand and ends the process.
 */
#include "app/picture/time_limit.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace picture {

namespace {

// Made before the timer starts: the handler may only write and unlink.
std::string line;
std::string temporaryPath;

void onTimeUp(int) {
    unlink(temporaryPath.c_str());
    const char* text = line.c_str();
    std::size_t left = line.size();
    // write may take only part of the line, so the rest is sent again; an error or a zero ends the
    // loop, and the exit is still reached.
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, left);
        if (written <= 0) break;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
    // Runs no destructors or atexit handlers, which could touch state the signal interrupted.
    _exit(kTimeLimitStatus);
}

}  // namespace

std::string timeLimitLine(double seconds, const std::string& output) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", seconds);
    return "[OUTPUT] ERROR: No picture after " + std::string(number) + " seconds: '" + output + "' not written";
}

void startTimeLimit(double seconds, const std::string& output, const std::string& temporary) {
    line = timeLimitLine(seconds, output) + "\n";
    temporaryPath = temporary;
    struct sigaction action {};
    action.sa_handler = onTimeUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    const double whole = std::floor(seconds);
    timer.it_value.tv_sec = static_cast<time_t>(whole);
    // The fraction becomes microseconds: 2.5 seconds gives 2 and 500000.
    timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6);
    // A zero it_value would disarm the timer, so a limit below one microsecond is raised to one.
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace picture
