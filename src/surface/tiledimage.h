#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <cstddef>

// An 8-bit indexed picture that takes memory only where something has been drawn.
//
// The pixels lie in tiles of 64 x 64, each one page of memory, laid out band by band: a band is
// 64 pixels wide and as tall as the picture rounded up to whole tiles, its rows 64 bytes apart, so
// that the pixel below another is always 64 bytes further on. The memory comes zero-filled from
// the system a page at a time, on the first write into it, and index 0 is the background: a
// maximized plot whose curves cross a quarter of the tiles holds a quarter of the picture.
class TiledImage {
public:
    static constexpr int kTile = 64;
    static constexpr uchar kBackground = 0;

    TiledImage() = default;
    TiledImage(int width, int height);
    ~TiledImage();
    TiledImage(TiledImage &&other) noexcept;
    TiledImage &operator=(TiledImage &&other) noexcept;
    TiledImage(const TiledImage &) = delete;
    TiledImage &operator=(const TiledImage &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // The pixel at (x, y), which must lie inside the picture.
    uchar *at(int x, int y) {
        const auto ux = static_cast<unsigned>(x);
        return data_ + static_cast<std::ptrdiff_t>(ux / kTile) * bandBytes_ +
               static_cast<std::ptrdiff_t>(y) * kTile + ux % kTile;
    }
    uchar get(int x, int y) const { return const_cast<TiledImage *>(this)->at(x, y)[0]; }
    // Writes only where the value changes, so that painting background over an empty part takes
    // no memory.
    void set(int x, int y, uchar value) {
        uchar *p = at(x, y);
        if (*p != value)
            *p = value;
    }
    void fill(const QRect &rect, uchar value);

    // Everything background again; the memory goes back to the system.
    void clear();
    // The part both pictures share, copied from the other one.
    void copyFrom(const TiledImage &other);

    // Draws the given part with the colour table through the painter, band by band, straight
    // from the tiles.
    void draw(class QPainter &painter, const QRect &rect, const QList<QRgb> &table) const;
    // The whole picture as one image.
    QImage toImage(const QList<QRgb> &table) const;

private:
    void release();
    bool tileIsEmpty(int band, int row) const;

    uchar *data_ = nullptr;
    std::size_t bytes_ = 0;
    std::ptrdiff_t bandBytes_ = 0;
    int width_ = 0, height_ = 0;
};
