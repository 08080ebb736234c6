/*
 * Keeps an indexed picture in one anonymous memory mapping, whose layout the constructor fixes and
 * the tile test, the copying and the drawing rely on. A fresh page reads as zero, which is also
 * the background index, so a new picture is already blank and clearing it only means giving pages
 * back. The mapping has one owner: a move hands it over, and release() unmaps it.
 */
#include "surface/tiledimage.h"

#include <QPainter>

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

TiledImage::TiledImage(int width, int height) : width_(width), height_(height) {
    // Both sizes round up to whole tiles: 100 x 70 pixels make 2 bands of 128 rows, 8192 bytes a
    // band and 16384 in all.
    const int bands = (width + kTile - 1) / kTile;
    const int rows = (height + kTile - 1) / kTile * kTile;
    bandBytes_ = static_cast<std::ptrdiff_t>(rows) * kTile;
    bytes_ = static_cast<std::size_t>(bands) * static_cast<std::size_t>(bandBytes_);
    // mmap refuses a length of zero, so an empty picture keeps a null data_, which release() and
    // clear() check for.
    if (bytes_ == 0)
        return;
    void *memory =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages would take two megabytes for the first dot.
    madvise(memory, bytes_, MADV_NOHUGEPAGE);
    data_ = static_cast<uchar *>(memory);
}

TiledImage::~TiledImage() {
    release();
}

TiledImage::TiledImage(TiledImage &&other) noexcept {
    *this = std::move(other);
}

TiledImage &TiledImage::operator=(TiledImage &&other) noexcept {
    if (this != &other) {
        release();
        // The source is left with a null pointer, so its destructor does not unmap the memory now
        // held here.
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        bandBytes_ = std::exchange(other.bandBytes_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

void TiledImage::release() {
    if (data_ != nullptr)
        munmap(data_, bytes_);
    data_ = nullptr;
}

void TiledImage::clear() {
    // Private anonymous pages given back read as zeros again.
    if (data_ != nullptr)
        madvise(data_, bytes_, MADV_DONTNEED);
}

void TiledImage::fill(const QRect &rect, uchar value) {
    const QRect part = rect & QRect(0, 0, width_, height_);
    for (int x = part.left(); x <= part.right(); ++x)
        for (int y = part.top(); y <= part.bottom(); ++y)
            set(x, y, value);
}

bool TiledImage::tileIsEmpty(int band, int row) const {
    const uchar *tile =
        data_ + band * bandBytes_ + static_cast<std::ptrdiff_t>(row) * kTile * kTile;
    return std::all_of(tile, tile + kTile * kTile, [](uchar v) { return v == kBackground; });
}

void TiledImage::copyFrom(const TiledImage &other) {
    const int w = std::min(width_, other.width_), h = std::min(height_, other.height_);
    for (int band = 0; band * kTile < w; ++band) {
        for (int row = 0; row * kTile < h; ++row) {
            // A skipped tile leaves this picture's own pixels as they are, so the result matches
            // the other picture there only if this one was blank.
            if (other.tileIsEmpty(band, row))
                continue;
            const int x1 = std::min(w, (band + 1) * kTile), y1 = std::min(h, (row + 1) * kTile);
            for (int x = band * kTile; x < x1; ++x)
                for (int y = row * kTile; y < y1; ++y)
                    set(x, y, other.get(x, y));
        }
    }
}

void TiledImage::draw(QPainter &painter, const QRect &rect, const QList<QRgb> &table) const {
    const QRect part = rect & QRect(0, 0, width_, height_);
    if (part.isEmpty())
        return;
    for (int band = part.left() / kTile; band <= part.right() / kTile; ++band) {
        const int left = band * kTile;
        QImage view(static_cast<const uchar *>(data_ + band * bandBytes_),
                    std::min(kTile, width_ - left), height_, kTile, QImage::Format_Indexed8);
        view.setColorTable(table);
        // The source is shifted into the band's own columns while the target stays in picture
        // coordinates: for x from 50 to 149, band 1 draws its columns 0 to 63 at x = 64.
        const QRect source = part & QRect(left, 0, kTile, height_);
        painter.drawImage(source.topLeft(), view, source.translated(-left, 0));
    }
}

QImage TiledImage::toImage(const QList<QRgb> &table) const {
    // A QImage without width or height would be null, so an empty picture yields one pixel, which
    // only the fill below writes.
    QImage image(std::max(1, width_), std::max(1, height_), QImage::Format_Indexed8);
    image.setColorTable(table);
    image.fill(kBackground);
    for (int y = 0; y < height_; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width_; ++x)
            row[x] = get(x, y);
    }
    return image;
}
