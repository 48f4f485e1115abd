// Times one launch of a program to the first top-level window it maps on
// the X server named by DISPLAY, and prints the time in microseconds.
// Usage: launch_to_map <program> [arguments...]
// The program is ended as soon as its window is mapped.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

long long NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch_to_map <program> [arguments...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "launch_to_map: cannot connect to the X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Without a window manager, every top-level window is a child of the
    // root, so the root's substructure events report its mapping.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // Wait until the server has taken the mask before the clock starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const long long started = NowMicroseconds();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("launch_to_map: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("launch_to_map: exec");
        _exit(127);
    }

    long long mapped = -1;
    const int fd = xcb_get_file_descriptor(connection);
    const long long deadline = started + 30 * 1000000LL;
    while (mapped < 0 && NowMicroseconds() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (isMap) {
                mapped = NowMicroseconds();
                break;
            }
        }
        if (mapped >= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "launch_to_map: %s ended before it mapped a window\n", argv[1]);
            return 1;
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 50);
    }

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(connection);
    if (mapped < 0) {
        std::fprintf(stderr, "launch_to_map: no window within 30 s\n");
        return 1;
    }
    std::printf("%lld\n", mapped - started);
    return 0;
}
