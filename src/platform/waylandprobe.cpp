// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/waylandprobe.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace {

// Opens a short-lived connection to a compositor, lets its registry announce the globals into a
// record on the stack, and reports whether the wanted interface was among them.
struct Search {
    const char *interface;
    bool found = false;
};

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
    auto *search = static_cast<Search *>(data);
    if (std::strcmp(interface, search->interface) == 0)
        search->found = true;
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kListener = {global, globalRemove};

} // namespace

bool waylandOffers(const QByteArray &display, const char *interface) {
    if (display.isEmpty() || std::getenv("WAYLAND_SOCKET") != nullptr)
        return false;
    wl_display *d = wl_display_connect(display.constData());
    if (d == nullptr)
        return false;
    Search search{interface};
    wl_registry *registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &kListener, &search);
    // The round trip returns once the globals have been announced. A failed one makes the answer
    // false, even if the name had already been seen.
    const bool answered = wl_display_roundtrip(d) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(d);
    return answered && search.found;
}
