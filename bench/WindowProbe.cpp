/*
 * Finds and captures windows on an X server through one xcb connection opened in the constructor,
 * which also reads the first screen's root and interns the two atoms that titles are read by.
 * findWindow walks the window tree from that root, reading each window's title through titleOf.
 * capture first checks that the window is viewable and asks its geometry, then fetches its pixels
 * in one image request. Every xcb reply is held by owned, so each return path frees it. When
 * connecting fails, the root and atoms stay 0 and findWindow returns none.
 */
#include "bench/WindowProbe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Replies and errors of xcb are malloc'd and freed by the caller.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null reply gives an empty pointer, so callers test the result as a bool before reading it.
template <typename T> Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

WindowProbe::WindowProbe(const QString& display)
{
    // On failure the connection reports an error; the constructor then stops here and leaves the
    // root and the two atoms at 0.
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    // Only the first screen's root is searched.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_netWmName = atom("_NET_WM_NAME");
    m_utf8String = atom("UTF8_STRING");
}

WindowProbe::~WindowProbe()
{
    xcb_disconnect(m_connection);
}

bool WindowProbe::isConnected() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

std::uint32_t WindowProbe::atom(const char* name) const
{
    // With only_if_exists 0 the server creates the atom when it is missing; no reply gives
    // XCB_ATOM_NONE.
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

std::optional<WindowProbe::Window> WindowProbe::findWindow(const QString& title) const
{
    if (!isConnected())
        return std::nullopt;
    return findBelow(m_root, title);
}

std::optional<WindowProbe::Window> WindowProbe::findBelow(Window parent, const QString& title) const
{
    // A window that is gone or cannot be queried gives no reply and ends the search along this
    // branch.
    const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All direct children are compared before any subtree is entered, so a match one level down
    // beats a deeper one under an earlier sibling.
    for (int index = 0; index < count; ++index) {
        if (titleOf(children[index]) == title)
            return children[index];
    }
    for (int index = 0; index < count; ++index) {
        if (const std::optional<Window> found = findBelow(children[index], title))
            return found;
    }
    return std::nullopt;
}

QString WindowProbe::titleOf(Window window) const
{
    // _NET_WM_NAME as UTF8_STRING is tried first, then WM_NAME as STRING; a length of 1024 asks
    // for up to 1024 32-bit units, 4096 bytes of title.
    for (const auto& [property, type] : {std::pair{m_netWmName, m_utf8String},
             std::pair{std::uint32_t(XCB_ATOM_WM_NAME), std::uint32_t(XCB_ATOM_STRING)}}) {
        const auto reply = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
        // A type of XCB_ATOM_NONE means the window has no such property, and the next pair is
        // tried.
        if (reply && reply->type != XCB_ATOM_NONE) {
            const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            return type == m_utf8String ? QString::fromUtf8(text, length) : QString::fromLatin1(text, length);
        }
    }
    return {};
}

bool WindowProbe::Frame::isPainted() const
{
    // Every pixel is compared with the first, so an empty or one-pixel frame never counts as
    // painted.
    return !pixels.empty()
        && std::ranges::any_of(pixels, [this](std::uint32_t pixel) { return pixel != pixels.front(); });
}

bool WindowProbe::Frame::containsRows(const Frame& rows) const
{
    // Equal widths let a run of rows compare as one contiguous span of pixels.
    if (rows.width != width || rows.height > height || rows.pixels.empty())
        return false;
    const auto rowAt
        = [](const Frame& frame, int row) { return frame.pixels.begin() + std::ptrdiff_t(row) * frame.width; };
    // Each possible top is tried: a frame 10 rows high and a run of 3 rows gives tops 0 to 7.
    for (int top = 0; top + rows.height <= height; ++top) {
        if (std::equal(rowAt(rows, 0), rowAt(rows, rows.height), rowAt(*this, top)))
            return true;
    }
    return false;
}

bool WindowProbe::isViewable(Window window) const
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // A window that is unmapped, inside an unmapped parent, or gone is not viewable.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<WindowProbe::Area> WindowProbe::geometryOf(Window window) const
{
    const auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Only depths 24 and 32 are accepted, where a ZPixmap stores each pixel in 4 bytes, as capture
    // reads them.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return std::nullopt;
    // x and y stay 0, so the area is the whole window.
    return Area{.width = geometry->width, .height = geometry->height};
}

std::optional<WindowProbe::Frame> WindowProbe::capture(Window window) const
{
    if (!isViewable(window))
        return std::nullopt;
    const std::optional<Area> whole = geometryOf(window);
    return whole ? capture(window, *whole) : std::nullopt;
}

std::optional<WindowProbe::Frame> WindowProbe::capture(Window window, Area area) const
{
    xcb_generic_error_t* error = nullptr;
    const auto image = owned(xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(area.x), std::int16_t(area.y),
            std::uint16_t(area.width), std::uint16_t(area.height), ~std::uint32_t(0)),
        &error));
    // The error is only freed, never read; a missing image is caught below.
    std::free(error);
    // A ZPixmap of depth 24 or 32 holds 32-bit pixels; the padding or alpha byte is left out.
    const int count = area.width * area.height;
    // The data must hold 4 bytes per pixel: an area of 100 by 50 needs at least 20,000 bytes.
    if (!image || count <= 0 || xcb_get_image_data_length(image.get()) < count * 4)
        return std::nullopt;
    Frame frame{.width = area.width, .height = area.height, .pixels = std::vector<std::uint32_t>(count)};
    std::memcpy(frame.pixels.data(), xcb_get_image_data(image.get()), std::size_t(count) * 4);
    for (std::uint32_t& pixel : frame.pixels)
        pixel &= 0x00FFFFFF;
    return frame;
}
