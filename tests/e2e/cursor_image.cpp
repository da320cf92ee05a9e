// Prints a fingerprint of the pointer's cursor as the X server shows it
// now: size, hot spot and a checksum of its pixels. The end-to-end stories
// compare fingerprints to tell a hand from an arrow.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("cursor_image: cannot open the display\n", stderr);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fputs("cursor_image: no cursor image\n", stderr);
        XCloseDisplay(display);
        return 1;
    }
    std::uint64_t checksum = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        checksum = checksum * 31 + (image->pixels[i] & 0xFFFFFFFFu);
    std::printf("%dx%d+%d+%d %016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(checksum));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
