// Times what a person sees on an X display by waiting for the server's own events, so that the
// figures hold no process start and no polling (bench/run-gui.sh):
//   pelivar_bench_x_events icon RUNS PROGRAM [ARG...]
//       starts the program RUNS times; each time, milliseconds from the start to its icon
//       viewable inside the tray host (a window of the root reparented into another); then ends it
//   pelivar_bench_x_events click RUNS X Y
//       RUNS left clicks (XTest) at X,Y, 600 ms apart (longer than a double click); each,
//       milliseconds from the click to the next top-level window mapped
//   pelivar_bench_x_events bare-popup X Y
//       the reference: a bare Xlib program whose 22x22 window at X,Y maps a pop-up at a press
// Each figure goes on a line of its own.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The next event, or false once the timeout has passed.
bool NextEvent(Display* display, XEvent& event, Clock::time_point deadline)
{
    while (XPending(display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left));
    }
    XNextEvent(display, &event);
    return true;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

int TimeIcon(Display* display, int runs, char** program)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    for (int run = 0; run < runs; ++run) {
        XSync(display, True);  // drop what earlier runs left
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execvp(program[0], program);
            _exit(127);
        }
        Window docked = 0;
        bool shown = false;
        XEvent event;
        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (!shown && NextEvent(display, event, deadline)) {
            if (event.type == ReparentNotify && event.xreparent.parent != root) {
                docked = event.xreparent.window;
                XSelectInput(display, docked, StructureNotifyMask);
                shown = Viewable(display, docked);  // mapped before the selection took hold
            } else if (event.type == MapNotify && docked != 0 && event.xmap.window == docked) {
                shown = Viewable(display, docked);
            }
        }
        const double milliseconds = MillisecondsSince(start);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        if (!shown) {
            std::fprintf(stderr, "x-events: no icon docked within 20 s\n");
            return 1;
        }
        std::printf("%.2f\n", milliseconds);
        std::fflush(stdout);
        usleep(300 * 1000);  // the tray host lets the icon go
    }
    return 0;
}

int TimeClick(Display* display, int runs, int x, int y)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    usleep(200 * 1000);
    for (int run = 0; run < runs; ++run) {
        XSync(display, True);
        const Clock::time_point start = Clock::now();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        XEvent event;
        bool mapped = false;
        const Clock::time_point deadline = start + std::chrono::seconds(10);
        while (!mapped && NextEvent(display, event, deadline))
            mapped = event.type == MapNotify;
        const double milliseconds = MillisecondsSince(start);
        if (!mapped) {
            std::fprintf(stderr, "x-events: no window mapped within 10 s of a click\n");
            return 1;
        }
        std::printf("%.2f\n", milliseconds);
        std::fflush(stdout);
        usleep(600 * 1000);  // two clicks within Qt's double-click interval are one double click
    }
    return 0;
}

// What a tray program must do at the least: a window to click, a pop-up mapped at the press.
int BarePopup(Display* display, int x, int y)
{
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ButtonPressMask | ExposureMask;
    const unsigned long mask = CWOverrideRedirect | CWBackPixel | CWEventMask;
    const Window icon =
        XCreateWindow(display, root, x, y, 22, 22, 0, CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
    const Window popup = XCreateWindow(display, root, x - 200, y - 120, 220, 110, 1, CopyFromParent, InputOutput,
                                       CopyFromParent, mask, &attributes);
    const GC gc = XCreateGC(display, popup, 0, nullptr);
    XMapWindow(display, icon);
    XFlush(display);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress && event.xbutton.window == icon) {
            XUnmapWindow(display, popup);
            XMapRaised(display, popup);
        } else if (event.type == Expose && event.xexpose.window == popup) {
            static const char text[] = "1 EUR= 5.0912";
            XDrawString(display, popup, gc, 10, 20, text, static_cast<int>(std::strlen(text)));
        }
        XFlush(display);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x-events: no X display\n");
        return 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "icon") == 0)
        return TimeIcon(display, std::atoi(argv[2]), argv + 3);
    if (argc == 5 && std::strcmp(argv[1], "click") == 0)
        return TimeClick(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "bare-popup") == 0)
        return BarePopup(display, std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: pelivar_bench_x_events icon RUNS PROGRAM [ARG...] | click RUNS X Y | bare-popup X Y\n");
    return 2;
}
