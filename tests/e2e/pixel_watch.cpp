// Watches points of the screen, one above another, as often as the X
// server shows them: prints their colours (#RRGGBB, top first) each time
// they change, for the time asked. A screenshot tool takes a tenth of a
// second or more; this sees what a person would see in a run that is over
// in a few frames.
//
// Usage: pixel_watch X TOP_Y BOTTOM_Y STEP SECONDS

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Between two looks: far more often than a screen's frames.
constexpr auto LookInterval = std::chrono::milliseconds(2);

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: pixel_watch X TOP_Y BOTTOM_Y STEP SECONDS\n", stderr);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int top = std::atoi(argv[2]);
    const int bottom = std::atoi(argv[3]);
    const int step = std::atoi(argv[4]);
    const auto watching = std::chrono::duration<double>(std::atof(argv[5]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("pixel_watch: cannot open the display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const auto end = std::chrono::steady_clock::now() + watching;
    std::string last;
    while (std::chrono::steady_clock::now() < end) {
        XImage* column = XGetImage(display, root, x, top, 1, bottom - top + 1, AllPlanes, ZPixmap);
        if (column == nullptr) {
            std::fputs("pixel_watch: cannot read the screen\n", stderr);
            XCloseDisplay(display);
            return 1;
        }
        std::string colours;
        for (int y = 0; y <= bottom - top; y += step) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%06lX ", XGetPixel(column, 0, y) & 0xFFFFFFUL);
            colours += colour;
        }
        XDestroyImage(column);
        if (colours != last) {
            std::printf("%s\n", colours.c_str());
            std::fflush(stdout);
            last = colours;
        }
        std::this_thread::sleep_for(LookInterval);
    }
    XCloseDisplay(display);
    return 0;
}
